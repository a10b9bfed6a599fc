#pragma once
// Direct packing fed by the PLC ("Inline"): the PLC announces each job, reports the time code
// of the package to mark, counts the packed packages and those on each stack, says when a
// pallet is full and hands over batch numbers. This turns its notifications into production
// steps: the job's data from the database, the package code built from the time code, the
// inkjet kept supplied, the stack lists kept in step with the PLC's counts, the pallet ticket
// printed when the PLC says the pallet is full, and the announced job taken into production
// at the right moment (announced → in production → finished).
#include <QString>

#include <cstdint>

class BatchNumbers;
class IntakeQueue;
class StationView;
struct BarcodeFields;
struct StationServices;

class PlcJobIntake {
public:
    // Counts the PLC reports above this are taken as 1 (packages made) or 0 (stack counts).
    static constexpr int kCountLimit = 200;
    // The intake list may hold at most this many entries when the PLC hands the pending job over.
    static constexpr int kTakeOverEntries = 4;

    PlcJobIntake(const StationServices& services, StationView& view, BatchNumbers& batches, IntakeQueue& queue);

    // Notification 1: a new job.
    void OnNewJobSimaticwctrl(int32_t jobNumber);
    // Notification 11: the pending job goes into production while the stack is nearly empty.
    void TakePendingJob();
    // The job `jobNumber` goes into production.
    void NewInlineJob(long jobNumber);
    // Notification 3: the package to mark next.
    void OnPlcMarkData(int16_t quarterHour, int32_t timeCode);
    // Notification 2: that many packages of the current job have been made.
    void OnPlcPackagesDone(int16_t quarterHour, int32_t timeCode, int16_t count);
    // Notifications 4 (Ablage 1) and 5 (Ablage 2).
    void OnPlcPalletFull(int stack, int16_t count);
    // Done copies of the current package up to `count`, then the ticket at once.
    void CompletePallet(int count);
    // Notifications 6 (Ablage 1) and 7 (Ablage 2): the stack holds `count` packages.
    void SyncStackCount(int stack, long count);
    // Notification 10: a batch number (null: no text).
    void OnPlcBatch(const QString& batch);
    // Notification 12: the batch announced meanwhile is applied.
    void ApplyPlcBatch();

    // The test key on a station fed by the PLC: one package more on Ablage 1, as if the PLC
    // had counted it.
    void SimulatePackage();

    // "Auftragsdaten von Simatic &neu": the PLC sends its job data again.
    void RequestJobData();

private:
    bool FromPlc() const;
    // The announced job, if one waits, goes into production.
    void StartWaitingJob();
    // The package fields from the PLC's quarter hour and eight-digit time code.
    void Decode(BarcodeFields& fields, int quarterHour, int32_t timeCode) const;
    // The job's data into `record` from the database; otherwise told, and why not.
    enum class Found { Yes, NoDatabase, Unknown };
    Found FindJob(struct ProductionRecord& record, const QString& caption);
    // The batch number in the package's code text too, as the inkjet prints it.
    void TakeBatchIntoPackage(BarcodeFields& fields) const;
    void ShowBarcodeText();
    // One more package of the current job on the intake list, marked at once; withRow:
    // through the queue, as a package taken in.
    void AddMarkedPackage(bool withRow);

    const StationServices& s;
    StationView& view;
    BatchNumbers& batches;
    IntakeQueue& queue;
};

#pragma once
// The road from a barcode to a queued package: scanner codes and no-reads, hand entry,
// the check of each code, the first package that fixes the job, the halt on a new product
// or producing machine, and the bridging of misreads with copies of the last package.
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class BatchNumbers;
class IntakeQueue;
class StationView;
struct BarcodeFields;
struct StationServices;

class BarcodeIntake {
public:
    // Results of OnNewBarcode besides 0 (accepted) and the codec's check result.
    enum Result : int {
        Accepted = 0,
        Refused = -1,         // no job number, unknown job, new product, list refused it
        NewMachine = -2,      // another producing machine
        NoBatchAtStart = -3,  // no batch number for the first package of a job
        NoBatch = -5,         // no batch number for a further package
        ConnectionLost = -6,  // the database went away while the package was looked up
    };
    // Longer scanner texts cannot be package codes; they are cut before they are kept.
    static constexpr int kMaxTextLength = 64;
    // The scanner is re-opened this long after hand entry, and once more after the second.
    static constexpr int kReopenMs = 500;
    static constexpr int kSecondReopenMs = 1000;

    BarcodeIntake(const StationServices& services, StationView& view, BatchNumbers& batches, IntakeQueue& queue);
    ~BarcodeIntake();

    // Scanner notification 1.
    void OnScannerBarcode(const QString& text, int16_t flag);
    // Scanner notification 3; a non-zero flag counts toward the misread limit.
    void OnScannerMisread(int16_t flag);
    // Opens the line scanner on "ScannerPort"; a port that does not open is shown in the
    // status bar. False when it is not open.
    bool OpenLineScanner();
    // "&Barcode eingeben": hand entry with the line scanner paused.
    void EnterBarcodeCommand();
    // The hand entry dialog: 1 when a barcode was entered and accepted, else 0.
    int EnterBarcodeByHand();
    // Processes barcodeText; 0 accepted, non-zero refused (see Result).
    int OnNewBarcode();
    // Appends one package to the intake list and the queue; 0, or Refused when the list
    // did not take it.
    int AddToQueue(const BarcodeFields& fields);
    // The new job's header goes into the intake list.
    void TakeJobIntoList(const BarcodeFields& fields);
    // Machine name and article text, or the emergency-mode mark.
    void ShowWindowTitle();

    // Runs `call` now, or after the events that wait for an open question of the intake.
    void WhenIdle(std::function<void()> call);
    // Events that arrived while a question was open and wait to be taken.
    std::size_t WaitingEvents() const { return waiting.size(); }
    // More waiting events than this are line noise: they are counted as misreads.
    static constexpr std::size_t kMaxWaiting = 1000;

    // Hand-typed and hand-scanned codes have 16 or 18 characters.
    static bool IsHandEntryLength(const QString& text);

private:
    class Busy;
    struct Waiting {
        enum Kind { Barcode, Misread, Call } kind;
        QString text;
        int16_t flag = 0;
        std::function<void()> call;
    };
    bool MustWait() const;
    void Wait(Waiting event);
    void Drain();
    void ProcessBarcode(const QString& text);
    void ProcessMisread(int16_t flag);

    int TakeBarcode();
    // The package taken or refused, with why, into the shift's journal.
    void Journal(int result) const;
    int StartJob(BarcodeFields& fields);
    int TryStartJob(BarcodeFields& fields);
    int ChangeJob(const BarcodeFields& fields);
    int ChangeMachine();
    int ContinueJob(BarcodeFields& fields);
    void SendJobIfDue();
    void CountMisread();
    void ShowMisreadAlarm();
    void ShowMisreadCalm();
    void ReopenScanner(bool again);
    bool BulkPacking() const;
    bool FromPlc() const;

    const StationServices& s;
    StationView& view;
    BatchNumbers& batches;
    IntakeQueue& queue;
    QString refusal;  // why the last package was refused
    std::deque<Waiting> waiting;
    int busy = 0;             // handlers of the intake under way (one waits for a question)
    bool draining = false;
    bool drainPosted = false;
    // Delayed scanner re-opens must not reach a destroyed intake.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

#pragma once
// The direct-packing line as its PLC reports it, one pace at a time. Each pace the package
// at the inkjet is announced for marking (notification 3, with 8 on scanner-fed stations)
// and the package `packagesInTransit` ahead of it is stacked: packed (2, with the count on
// its stack) and counted (6 or 7); the package that fills its pallet is followed by the
// pallet's count (4 on stacker 1, 5 on stacker 2).
//
// Jobs run whole pallets, 1..maxPalletsPerJob each. A job is announced (1) with its code
// and batch number (10) when its first package reaches the inkjet; from then on the
// station marks the new job while its stack still holds the old one. When the first
// package of the new job is stacked the PLC tells the station to take over the pending job
// (11, which does nothing if the full pallet already took it) and to apply the new batch
// (12) before that package is counted. The very first job of a run comes with its batch
// before the job, so that the station, which takes it over at once, finds the batch.
//
// Deterministic: the same jobs and options give the same events.
#include "DirectLineOptions.h"
#include "LineSimulatorOptions.h"
#include "PlcEvent.h"
#include "SimRandom.h"

#include <array>
#include <deque>
#include <vector>

class DirectLine {
public:
    DirectLine(const std::vector<LineJob>& jobs, const DirectLineOptions& options);

    // False when no job can run (job number 1..99999, machine 0..99, 1..32767 per pallet).
    bool usable() const { return !jobs.empty(); }
    bool finished() const { return !usable() || (feedingDone && transit.empty()); }

    // The events of the next pace; empty once finished.
    std::vector<PlcEvent> step();
    // The PLC's answer to "send the job data again": the batch and the job it announced
    // last. Nothing before the first announcement.
    std::vector<PlcEvent> jobDataAgain() const;

    // The code of the job announced last (0, 0 before the first).
    int16_t jobQuarterHour() const { return announced.quarterHour; }
    int32_t jobTimeCode() const { return announced.timeCode; }
    int32_t jobNumber() const { return announced.jobNumber; }

    int packagesMarked() const { return marked; }
    int packagesStacked() const { return stacked; }
    int palletsFull() const { return fullPallets; }
    const DirectLineOptions& options() const { return opts; }

    // The time code YYMMDDNN of a day and producing machine.
    static int32_t timeCode(QDate date, int machineNo);

private:
    struct Pallet {
        LineJob job;
        int jobSerial = 0;  // counts the jobs of the run, from 1
        int stacker = 1;
        bool firstOfJob = false;
    };
    struct Package {
        int stacker = 1;
        int16_t quarterHour = 0;
        int32_t timeCode = 0;
        int countOnStack = 0;
        bool firstOfJob = false;  // first package of its job, not the run's first
        bool lastOfPallet = false;
    };
    struct Announcement {
        int32_t jobNumber = 0;
        int jobSerial = 0;
        int16_t quarterHour = 0;
        int32_t timeCode = 0;
        QString batch;
    };

    const Pallet& pallet(int index);
    void markNext(std::vector<PlcEvent>& out);
    void stackNext(std::vector<PlcEvent>& out);

    std::vector<LineJob> jobs;
    DirectLineOptions opts;
    SimRandom random;
    std::vector<Pallet> plan;
    int currentJob = -1;       // index into jobs of the last planned pallet
    int palletsLeftOfJob = 0;
    int jobSerial = 0;
    int palletIndex = 0;       // pallet of the next package to mark
    int indexInPallet = 0;
    int marked = 0;
    int stacked = 0;
    int fullPallets = 0;
    std::array<int, 3> onStack{};  // by stacker 1 and 2
    std::deque<Package> transit;
    Announcement announced;
    bool feedingDone = false;
};

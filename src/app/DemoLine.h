#pragma once
// The demonstration run: once the station is connected to its database, the simulated line
// feeds it one pallet after another, each of one job of the demo database, and acts as the
// operator at the end of each pallet (the pallet ticket with the correction list confirmed,
// or the pallet change where the station cannot print). A bounded run saves a picture of
// the window and ends the program.
#include "CommandLine.h"
#include "Commands.h"
#include "DemoCodeClock.h"
#include "DemoFolder.h"
#include "LineSimulatorOptions.h"
#include "QtTimerPort.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class CTessanoView;
class ClockPort;
class LineSimulator;
class QWidget;

class DemoLine final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(CommandId)> execute;      // a command as the operator gives it
        std::function<QWidget*()> window;            // the main window, for the picture
        std::function<void()> quit;                  // ends the program
    };

    static constexpr int kDefaultPaceMs = 2000;
    static constexpr double kMisreadRate = 0.03;

    DemoLine(CTessanoView& view, DemoFolder folder, CommandLine::Demo options, const ClockPort& clock,
             Hooks hooks, QObject* parent = nullptr);
    ~DemoLine() override;

    // Reads the jobs and waits for the station to be ready. False (with the reason in the
    // error output) when the demo cannot run: devices not simulated or no job.
    bool start();

    int palletsStarted() const { return pallet; }

    // The options of the simulator for pallet `index` of `job`; the code of its first
    // package is read, so the station always starts a job with a readable code.
    static LineSimulatorOptions palletOptions(int index, int paceMs, QDate productionDate, int firstQuarterHour);
    // The quarter hours whose codes a pallet of `packages` packages uses.
    static int quartersOf(int packages);

private:
    bool readJobs();
    void waitForStation();
    // The direct-packing line: the PLC plays every job, package, stack and pallet itself.
    void startDirectLine();
    bool directLine() const { return options.line == CommandLine::DemoLineKind::Direct; }
    void startPallet();
    void continueRestoredStack();
    void onPalletPassed();
    void endPallet();
    void confirmCorrectionList();
    void tryToConfirm(int triesLeft);
    void finishBoundedRun(int waitsLeft);
    bool prepareBatches(const LineJob& job, const LineSimulatorOptions& options);

    CTessanoView& view;
    DemoFolder folder;
    CommandLine::Demo options;
    const ClockPort& clock;
    Hooks hooks;
    QtTimerPort timers;
    std::vector<LineJob> jobs;
    std::unique_ptr<LineSimulator> line;
    int pallet = 0;
    int fedBefore = 0;  // packages of the pallets before the current one
    std::unique_ptr<DemoCodeClock> codeClock;  // set with the first pallet
    int jobOffset = 0;         // the job of the first pallet
    int restoredPackages = 0;  // already on the stack the state file brought back
    bool stopped = false;
};

#pragma once
// Runs the simulated components as a packing line fed by the scanner. Each pace, while the
// machine runs (relay card or I/O board state; always when neither is there), one package
// of the current pallet's job passes the scanner, which reads its code or, at the set
// rate, misreads it; a package that has gone `packagesInMachine` packages further has been
// marked and is reported finished; after the last package of a pallet the PLC reports the
// pallet change. Pallets take the jobs in turn. The same options give the same sequence of
// notifications.
//
// With directPacking the simulated PLC plays a direct-packing line instead (see
// SimSimatic::startLine), held while the machine stands; the counts then tell the packages
// marked and stacked.
#include "LineSimulatorOptions.h"
#include "SimRandom.h"

#include <QObject>

#include <deque>
#include <vector>

class SimApci;
class SimRelais;
class SimScanner;
class SimSimatic;
class TimerPort;

struct LineDevices {
    SimScanner* scanner = nullptr;  // required
    SimRelais* relais = nullptr;
    SimApci* apci = nullptr;
    SimSimatic* simatic = nullptr;
};

class LineSimulator final : public QObject {
    Q_OBJECT
public:
    LineSimulator(LineDevices devices, TimerPort& timers, const std::vector<LineJob>& jobs,
                  const LineSimulatorOptions& options, QObject* parent = nullptr);

    // False when there is nothing to run: no scanner (no PLC for direct packing), or no
    // usable job.
    bool start();
    void stop();
    bool isActive() const { return active; }

    int packagesFed() const;
    int packagesMisread() const { return misread; }
    int packagesFinished() const;

signals:
    // Every package has passed and been reported (never with pallets 0).
    void finished();

private:
    struct Package {
        bool lastOfPallet = false;
    };

    bool startDirect();
    void schedule();
    void tick();
    bool machineRunning() const;
    void feedOne();
    void finishOldest();
    QString codeFor(const LineJob& job) const;

    LineDevices devices;
    TimerPort& timers;
    std::vector<LineJob> jobs;
    LineSimulatorOptions options;
    SimRandom random;
    std::deque<Package> inMachine;
    QMetaObject::Connection directDone;
    unsigned generation = 0;
    int pallet = 0;
    int packageInPallet = 0;
    int fed = 0;
    int misread = 0;
    int done = 0;
    bool active = false;
    bool feedingDone = false;
    bool inTick = false;
    bool tickPending = false;
};

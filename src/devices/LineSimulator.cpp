/*
 * Drives a simulated packing line on a timer, passing packages through the simulated devices at a
 * fixed pace. In the default mode each tick presents one package's barcode, or a no-read, to the
 * scanner. The same tick finishes the oldest package in the machine by emitting I/O channel or PLC
 * signals. In direct-packing mode the run is handed to the simulated PLC's line and only its end
 * is relayed. Packages move only while the relay card or I/O board reports the machine running,
 * and a generation counter voids ticks left over from a stop.
 */
#include "LineSimulator.h"

#include "BarcodeCodec.h"
#include "DirectLine.h"
#include "SimApci.h"
#include "SimRelais.h"
#include "SimScanner.h"
#include "SimSimatic.h"
#include "TimerPort.h"

#include <QPointer>

#include <algorithm>

namespace {

bool usable(const LineJob& job)
{
    // Jobs failing these ranges are dropped in the constructor; an empty list makes start return
    // false.
    return job.jobNumber >= 1 && job.jobNumber <= 99999 && job.machineNo >= 0 && job.machineNo <= 99
        && job.packagesPerPallet >= 1;
}

LineSimulatorOptions sanitized(LineSimulatorOptions o)
{
    o.paceMs = std::max(o.paceMs, 1);  // a zero pace would never let time pass
    o.misreadRate = std::clamp(o.misreadRate, 0.0, 1.0);
    o.pallets = std::max(o.pallets, 0);
    // A fed package waits behind packagesInMachine others before it is finished; with 0, each is
    // finished on the tick after it was fed.
    o.packagesInMachine = std::clamp(o.packagesInMachine, 0, 1000);
    o.firstQuarterHour = std::clamp(o.firstQuarterHour, 0, 95);
    o.packagesPerQuarterHour = std::max(o.packagesPerQuarterHour, 1);
    if (o.doneChannel == o.m600Channel)
        o.doneChannel = static_cast<int16_t>(o.m600Channel + 1);  // else done would read as trigger
    if (!o.productionDate.isValid())
        o.productionDate = QDate(2024, 1, 1);
    return o;
}

} // namespace

LineSimulator::LineSimulator(LineDevices devs, TimerPort& timerPort, const std::vector<LineJob>& list,
                             const LineSimulatorOptions& opts, QObject* parent)
    : QObject(parent), devices(devs), timers(timerPort), options(sanitized(opts)), random(opts.seed)
{
    std::copy_if(list.begin(), list.end(), std::back_inserter(jobs), usable);
}

bool LineSimulator::start()
{
    // Direct packing needs only the PLC simulator, the scanner mode needs the scanner, and both
    // need at least one usable job.
    if (options.directPacking)
        return startDirect();
    if (!devices.scanner || jobs.empty())
        return false;
    // A second start while running, or after the run has finished, returns true without scheduling
    // another tick.
    if (!active && !feedingDone) {
        active = true;
        schedule();
    }
    return true;
}

bool LineSimulator::startDirect()
{
    if (!devices.simatic || jobs.empty())
        return false;
    if (active || feedingDone)
        return true;
    // Only these options are carried over; maxPalletsPerJob, reportMarked and stackCounts keep
    // their DirectLineOptions defaults.
    DirectLineOptions o;
    o.paceMs = options.paceMs;
    o.seed = options.seed;
    o.pallets = options.pallets;
    o.packagesInTransit = options.packagesInMachine;
    o.secondStacker = options.secondStacker;
    o.productionDate = options.productionDate;
    o.firstQuarterHour = options.firstQuarterHour;
    o.packagesPerQuarterHour = options.packagesPerQuarterHour;
    // Dropping the earlier connection keeps a repeated start from emitting finished twice for one
    // run.
    disconnect(directDone);
    directDone = connect(devices.simatic, &SimSimatic::lineFinished, this, [this] {
        active = false;
        feedingDone = true;
        emit finished();
    });
    // The line runs on the same timer port and receives machineRunning as a callback; active
    // records whether the PLC simulator accepted the line.
    active = devices.simatic->startLine(timers, jobs, o, [this] { return machineRunning(); });
    return active;
}

int LineSimulator::packagesFed() const
{
    // In direct mode the counts come from the PLC simulator's line, or 0 when it has none.
    if (options.directPacking)
        return devices.simatic && devices.simatic->line() ? devices.simatic->line()->packagesMarked() : 0;
    return fed;
}

int LineSimulator::packagesFinished() const
{
    if (options.directPacking)
        return devices.simatic && devices.simatic->line() ? devices.simatic->line()->packagesStacked() : 0;
    return done;
}

void LineSimulator::stop()
{
    if (options.directPacking && devices.simatic && active)
        devices.simatic->stopLine();
    active = false;
    tickPending = false;
    ++generation;  // the pending tick, if any, finds itself outdated
}

void LineSimulator::schedule()
{
    if (tickPending)
        return;  // one tick at a time keeps the pace
    tickPending = true;
    QPointer<LineSimulator> self(this);
    const unsigned current = generation;
    // The QPointer makes a tick that fires after the simulator is destroyed do nothing.
    timers.after(options.paceMs, [self, current] {
        if (!self || self->generation != current)
            return;
        self->tickPending = false;
        if (self->active)
            self->tick();
    });
}

bool LineSimulator::machineRunning() const
{
    if (devices.relais)
        return devices.relais->running();
    if (devices.apci)
        return devices.apci->running();
    return true;
}

void LineSimulator::tick()
{
    // A receiver may spin an event loop (a modal box); a tick that comes due meanwhile
    // waits for the next pace instead of interleaving with this one.
    if (inTick) {
        schedule();
        return;
    }
    inTick = true;
    // While the machine is stopped a tick neither feeds nor finishes, but it still reschedules, so
    // the line resumes at the next pace after the machine runs again.
    if (machineRunning()) {
        // Finishing comes before feeding, so the package just fed is never finished in the same
        // tick; once feeding is done, the remaining packages drain one per tick.
        if (!inMachine.empty() && (static_cast<int>(inMachine.size()) > options.packagesInMachine || feedingDone))
            finishOldest();
        if (!feedingDone)
            feedOne();
    }
    inTick = false;
    // Checked after the work, so the tick that finishes the last package also ends the run and
    // emits finished once.
    if (feedingDone && inMachine.empty()) {
        active = false;
        emit finished();
        return;
    }
    if (active)
        schedule();
}

void LineSimulator::feedOne()
{
    // Pallets cycle through the jobs in list order: pallet 0 runs job 0, pallet 1 runs job 1, and
    // after the last job the cycle starts again at job 0.
    const LineJob& job = jobs[static_cast<std::size_t>(pallet) % jobs.size()];
    // The code is built before fed is incremented, so it uses this package's zero-based position
    // in the run.
    const QString code = codeFor(job);
    // The misread draw is taken for every package, so the random sequence does not depend on which
    // packages get read.
    const bool unread = random.chance(options.misreadRate);
    ++packageInPallet;
    const bool last = packageInPallet >= job.packagesPerPallet;
    if (last) {
        packageInPallet = 0;
        ++pallet;
        feedingDone = options.pallets > 0 && pallet >= options.pallets;
    }
    inMachine.push_back(Package{last});
    ++fed;
    if (unread) {
        ++misread;
        devices.scanner->presentNoRead();
    } else {
        devices.scanner->present(code);
    }
}

void LineSimulator::finishOldest()
{
    const Package package = inMachine.front();
    inMachine.pop_front();
    ++done;
    if (options.triggerM600 && devices.apci)
        emit devices.apci->ChannelChanged(options.m600Channel, 1);
    switch (options.doneReport) {
    case LineSimulatorOptions::DoneReport::IoBoard:
        if (devices.apci)
            emit devices.apci->ChannelChanged(options.doneChannel, 1);
        break;
    case LineSimulatorOptions::DoneReport::Plc:
        if (devices.simatic)
            emit devices.simatic->PackageMarked();
        break;
    case LineSimulatorOptions::DoneReport::None:
        break;
    }
    // Only the package that filled its pallet signals the pallet change, and only when the option
    // asks for it and a PLC simulator is bound.
    if (package.lastOfPallet && options.plcPalletChange && devices.simatic)
        emit devices.simatic->PalletChange();
}

QString LineSimulator::codeFor(const LineJob& job) const
{
    const int n = fed;
    BarcodeFields fields;
    fields.year = options.productionDate.year() % 100;
    fields.month = options.productionDate.month();
    fields.day = options.productionDate.day();
    // With firstQuarterHour 24 and 4 packages per quarter hour, package 9 gets quarter hour 24 +
    // 9/4 = 26 and code digit 9 % 4 = 1. The extra modulo 10 keeps the digit single when more than
    // ten packages share a quarter hour.
    fields.quarterHour = (options.firstQuarterHour + n / options.packagesPerQuarterHour) % 96;
    fields.machineNo = job.machineNo;
    fields.codeDigit = (n % options.packagesPerQuarterHour) % 10;
    fields.jobNumber = job.jobNumber;
    fields.codeKind = options.longCodes ? 3 : 1;
    // The buffer has the size of the code text field and starts zeroed; fromLatin1 reads it up to
    // its first zero byte.
    char text[sizeof(BarcodeFields::codeText)] = {};
    Struct2String(text, fields);
    return QString::fromLatin1(text);
}

/*
 * Generates the PLC notification sequence of a direct-packing line, one pace per step call. The
 * constructor copies only the valid jobs. pallet plans pallets lazily, choosing each job and its
 * run length with the seeded random source. markNext turns the package at the inkjet into events
 * and queues it in transit, and stackNext pops the oldest queued package and emits its stacking
 * and pallet events. The last announcement is kept so jobDataAgain can repeat it.
 */
#include "DirectLine.h"

#include "SimaticComponent.h"

#include <algorithm>

namespace {

using N = SimaticNotification;
constexpr int kCode(N n) { return static_cast<int>(n); }

bool usableJob(const LineJob& job)
{
    return job.jobNumber >= 1 && job.jobNumber <= 99999 && job.machineNo >= 0 && job.machineNo <= 99
        && job.packagesPerPallet >= 1 && job.packagesPerPallet <= 32767;
}

DirectLineOptions sanitized(DirectLineOptions o)
{
    // These clamps keep the later arithmetic valid: packagesPerQuarterHour is a divisor,
    // maxPalletsPerJob is passed to random.below, and firstQuarterHour stays inside the 96 quarter
    // hours of a day.
    o.paceMs = std::max(o.paceMs, 1);
    o.pallets = std::max(o.pallets, 0);
    o.maxPalletsPerJob = std::max(o.maxPalletsPerJob, 1);
    o.packagesInTransit = std::clamp(o.packagesInTransit, 0, 1000);
    o.firstQuarterHour = std::clamp(o.firstQuarterHour, 0, 95);
    o.packagesPerQuarterHour = std::max(o.packagesPerQuarterHour, 1);
    if (!o.productionDate.isValid())
        o.productionDate = QDate(2024, 1, 1);
    return o;
}

} // namespace

DirectLine::DirectLine(const std::vector<LineJob>& list, const DirectLineOptions& options)
    : opts(sanitized(options)), random(options.seed)
{
    // Jobs out of range are dropped silently; with none left, usable() is false and step returns
    // nothing.
    std::copy_if(list.begin(), list.end(), std::back_inserter(jobs), usableJob);
}

int32_t DirectLine::timeCode(QDate date, int machineNo)
{
    // For 2024-03-05 and machine 7: 24*1000000 + 3*10000 + 5*100 + 7 = 24030507. The machine
    // number has only two decimal places, which usableJob ensures by limiting it to 0..99.
    return (date.year() % 100) * 1000000 + date.month() * 10000 + date.day() * 100 + machineNo;
}

const DirectLine::Pallet& DirectLine::pallet(int index)
{
    // Plans on demand up to index, so asking for a pallet far ahead also plans every pallet before
    // it in order, keeping the random draws in one fixed sequence.
    while (static_cast<int>(plan.size()) <= index) {
        Pallet p;
        const bool newJob = palletsLeftOfJob == 0;
        if (newJob) {
            const int n = static_cast<int>(jobs.size());
            // Another job than the one before, where there is another.
            currentJob = currentJob < 0 || n == 1
                ? std::max(currentJob, 0)
                : (currentJob + 1 + static_cast<int>(random.below(static_cast<uint32_t>(n - 1)))) % n;
            palletsLeftOfJob = 1 + static_cast<int>(random.below(static_cast<uint32_t>(opts.maxPalletsPerJob)));
            // One job repeated is one long job: it is announced once.
            if (plan.empty() || plan.back().job.jobNumber != jobs[static_cast<std::size_t>(currentJob)].jobNumber)
                ++jobSerial;
        }
        --palletsLeftOfJob;
        p.job = jobs[static_cast<std::size_t>(currentJob)];
        p.jobSerial = jobSerial;
        // True only on the first planned pallet of each job serial, so later pallets of the same
        // serial are not treated as job starts.
        p.firstOfJob = plan.empty() || plan.back().jobSerial != jobSerial;
        // With a second stacker, planned pallets alternate 1, 2, 1, 2 by their position in the
        // plan.
        p.stacker = opts.secondStacker ? 1 + static_cast<int>(plan.size() % 2) : 1;
        plan.push_back(p);
    }
    return plan[static_cast<std::size_t>(index)];
}

std::vector<PlcEvent> DirectLine::step()
{
    std::vector<PlcEvent> out;
    if (finished())
        return out;
    if (!feedingDone)
        markNext(out);
    // A package is stacked once more than packagesInTransit are queued. With 2, paces one and two
    // only mark, and pace three also stacks the first package. After feeding ends, the queue
    // drains one package per pace.
    if (!transit.empty() && (feedingDone || static_cast<int>(transit.size()) > opts.packagesInTransit))
        stackNext(out);
    return out;
}

void DirectLine::markNext(std::vector<PlcEvent>& out)
{
    const Pallet p = pallet(palletIndex);  // a copy: planning may grow the list
    // With firstQuarterHour 24 and 4 per quarter hour, the eleventh package (marked 10) gets 24 +
    // 10/4 = 26. Past 95 the quarter hour wraps and the day in the time code advances by
    // absolute/96.
    const int absolute = opts.firstQuarterHour + marked / opts.packagesPerQuarterHour;
    Package package;
    package.stacker = p.stacker;
    package.quarterHour = static_cast<int16_t>(absolute % 96);
    package.timeCode = timeCode(opts.productionDate.addDays(absolute / 96), p.job.machineNo);
    package.firstOfJob = p.firstOfJob && indexInPallet == 0 && marked > 0;

    if (announced.jobSerial != p.jobSerial) {
        const bool first = announced.jobSerial == 0;
        announced.jobNumber = p.job.jobNumber;
        announced.jobSerial = p.jobSerial;
        announced.quarterHour = package.quarterHour;
        announced.timeCode = package.timeCode;
        // The batch is "D", then the time code without its machine digits padded to six, then the
        // job serial modulo 1000 padded to three: time code 24030507 with serial 2 gives
        // D240305002.
        announced.batch = QStringLiteral("D%1%2")
                              .arg(package.timeCode / 100, 6, 10, QLatin1Char('0'))
                              .arg(p.jobSerial % 1000, 3, 10, QLatin1Char('0'));
        const PlcEvent job = PlcEvent::newJob(announced.jobNumber, announced.quarterHour, announced.timeCode);
        const PlcEvent batch = PlcEvent::batchNumber(announced.batch);
        // The run's first job is taken over at once and needs its batch then; a later one
        // must reach the inkjet before its batch does.
        if (first)
            out.insert(out.end(), {batch, job});
        else
            out.insert(out.end(), {job, batch});
    }
    out.push_back(PlcEvent::timed(kCode(N::MarkData), package.quarterHour, package.timeCode));
    if (opts.reportMarked)
        out.push_back(PlcEvent::plain(kCode(N::PackageMarked)));

    ++marked;
    ++indexInPallet;
    if (indexInPallet >= p.job.packagesPerPallet) {
        package.lastOfPallet = true;
        indexInPallet = 0;
        ++palletIndex;
        // With pallets 0, feedingDone never becomes true and the line runs without end.
        feedingDone = opts.pallets > 0 && palletIndex >= opts.pallets;
    }
    transit.push_back(package);
}

void DirectLine::stackNext(std::vector<PlcEvent>& out)
{
    Package package = transit.front();
    transit.pop_front();
    if (package.firstOfJob) {
        out.push_back(PlcEvent::plain(kCode(N::TakePendingJob)));
        out.push_back(PlcEvent::plain(kCode(N::ApplyBatch)));
    }
    // The count is kept on this package's own stacker; the result is the package's position on
    // that stack, from 1.
    const int count = ++onStack[static_cast<std::size_t>(package.stacker)];
    const PlcEvent packed = PlcEvent::timed(kCode(N::PackagesDone), package.quarterHour, package.timeCode, count);
    if (opts.secondStacker) {
        // The stack count first: it tells the station which stack the package goes to.
        out.push_back(PlcEvent::counted(kCode(package.stacker == 1 ? N::StackCount1 : N::StackCount2), count));
        out.push_back(packed);
    } else {
        out.push_back(packed);
        if (opts.stackCounts)
            out.push_back(PlcEvent::counted(kCode(N::StackCount1), count));
    }
    ++stacked;
    if (package.lastOfPallet) {
        out.push_back(PlcEvent::counted(kCode(package.stacker == 1 ? N::PalletFull1 : N::PalletFull2), count));
        // The pallet count carries the final stack count; only then is the stack reset to zero for
        // the next pallet.
        onStack[static_cast<std::size_t>(package.stacker)] = 0;
        ++fullPallets;
    }
}

std::vector<PlcEvent> DirectLine::jobDataAgain() const
{
    if (announced.jobSerial == 0)
        return {};
    // Same order as the run's first announcement: batch before job.
    return {PlcEvent::batchNumber(announced.batch),
            PlcEvent::newJob(announced.jobNumber, announced.quarterHour, announced.timeCode)};
}

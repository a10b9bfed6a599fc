/*
 * Simulates the PLC link. Interface calls are logged and answered from settable values, and
 * startLine plays a DirectLine one pace at a time on the timer port. Each tick takes the line's
 * next events while the machine runs, emits them through deliver, and schedules the next pace
 * until the line is finished. A generation counter, raised by stopLine and so by every startLine,
 * makes pending paces and RequestJobData answers of an earlier line do nothing. deliver also
 * records each new job's code for ReadJobCode.
 */
#include "SimSimatic.h"

#include "DirectLine.h"
#include "TimerPort.h"

#include <QPointer>

SimSimatic::SimSimatic(QObject* parent) : SimaticComponent(parent) {}

SimSimatic::~SimSimatic() = default;

int16_t SimSimatic::OpenPlc(const std::array<int32_t, 2>* ports)
{
    QVariantList args;
    // A null pointer is logged as the text "null", so the log still shows an argument.
    if (ports)
        args = {(*ports)[0], (*ports)[1]};
    else
        args = {QStringLiteral("null")};
    calls.add(SimaticOp::OpenPlc, "OpenPlc", args);
    return openResult;
}

void SimSimatic::SetScannerInput(int32_t flag)
{
    calls.add(SimaticOp::SetScannerInput, "SetScannerInput", {flag});
    scannerIsSource = flag != 0;
}

int16_t SimSimatic::SetPiecesPerPackage(int16_t count)
{
    calls.add(SimaticOp::SetPiecesPerPackage, "SetPiecesPerPackage", {count});
    pieces = count;
    return 0;
}

int16_t SimSimatic::ReadJobCode(int16_t& quarterHour, int32_t& timeCode)
{
    calls.add(SimaticOp::ReadJobCode, "ReadJobCode");
    quarterHour = jobQuarterHour;
    timeCode = jobTimeCode;
    return 0;
}

int16_t SimSimatic::SetApplicationMode(int16_t mode)
{
    calls.add(SimaticOp::SetApplicationMode, "SetApplicationMode", {mode});
    return 0;
}

int16_t SimSimatic::RequestJobData()
{
    calls.add(SimaticOp::RequestJobData, "RequestJobData");
    // Without a running line, no answer is scheduled and the call only returns 0.
    if (!lineRunning || !timers)
        return 0;
    // The PLC answers on its own time, never inside the caller's handler.
    QPointer<SimSimatic> self(this);
    const unsigned current = generation;
    timers->after(0, [self, current] {
        if (self && self->generation == current && self->directLine)
            self->deliver(self->directLine->jobDataAgain());
    });
    return 0;
}

QString SimSimatic::AboutBox() const
{
    return QStringLiteral("SPS-Anbindung (Simulation)\nTessano-Gerätekomponente");
}

void SimSimatic::setJobCode(int16_t quarterHour, int32_t timeCode)
{
    jobQuarterHour = quarterHour;
    jobTimeCode = timeCode;
}

bool SimSimatic::startLine(TimerPort& timerPort, const std::vector<LineJob>& jobs, const DirectLineOptions& options,
                           std::function<bool()> running)
{
    stopLine();
    auto line = std::make_unique<DirectLine>(jobs, options);
    // When the line is unusable, the previous line stays stopped (stopLine ran first), but its
    // DirectLine remains available through line().
    if (!line->usable())
        return false;
    directLine = std::move(line);
    timers = &timerPort;
    machineRunning = std::move(running);
    lineRunning = true;
    schedule();
    return true;
}

void SimSimatic::stopLine()
{
    lineRunning = false;
    ++generation;  // a pending pace finds itself outdated
}

void SimSimatic::schedule()
{
    QPointer<SimSimatic> self(this);
    const unsigned current = generation;
    timers->after(directLine->options().paceMs, [self, current] {
        if (self && self->generation == current && self->lineRunning)
            self->tick();
    });
}

void SimSimatic::tick()
{
    const unsigned current = generation;
    // Without a predicate every pace steps. While the machine stands, the pace passes without
    // events but is still rescheduled.
    if (!machineRunning || machineRunning())
        deliver(directLine->step());
    // A receiver may have stopped or replaced the line meanwhile.
    if (current != generation)
        return;
    if (directLine->finished()) {
        lineRunning = false;
        emit lineFinished();
        return;
    }
    schedule();
}

void SimSimatic::deliver(const std::vector<PlcEvent>& events)
{
    for (const PlcEvent& e : events) {
        if (e.code == static_cast<int>(SimaticNotification::NewJob))
            setJobCode(e.quarterHour, e.timeCode);
        e.emitOn(*this);
    }
}

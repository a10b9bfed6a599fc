/*
 * Simulates the M600 inkjet. Each call is logged; most answer 0, while OpenInkjet and
 * SendPrintData answer settable results. OpenInkjet schedules the whole initialisation as separate
 * timer-port callbacks tagged with a generation number. report drops a callback whose object is
 * gone or whose generation a later open has replaced. SendPrintData, SetPrintDelay and
 * PrintTrigger only store what tests read back.
 */
#include "SimM600.h"

#include "Latin1.h"
#include "TimerPort.h"

#include <QPointer>

#include <algorithm>

SimM600::SimM600(TimerPort& timers, QObject* parent) : M600Component(parent), timers(timers) {}

int16_t SimM600::OpenInkjet(const MachineRecord& machine)
{
    calls.add(M600Op::OpenInkjet, "OpenInkjet", {machine.machineNumber, fromFixed(machine.name)});
    if (openResult != 0)
        return openResult;
    // ready stays false from here until the last report of this generation runs.
    ready = false;
    // Every report is scheduled now, at its own time from the open.
    const unsigned generation = ++initGeneration;
    // With initSteps 3 and stepMs 500, the reports at 500, 1000 and 1500 ms give InitProgress 100,
    // and the fourth at 2000 ms is the last one.
    for (int i = 1; i <= initSteps + 1; ++i)
        report(generation, i * stepMs, i > initSteps);
    return 0;
}

void SimM600::report(unsigned generation, int delayMs, bool last)
{
    QPointer<SimM600> self(this);
    timers.after(delayMs, [self, generation, last] {
        if (!self || self->initGeneration != generation)
            return;  // destroyed, or a newer initialisation took over
        if (!last) {
            emit self->InitProgress(100);
            return;
        }
        self->ready = true;
        emit self->InitProgress(101);
        emit self->PrinterState(0);
    });
}

int16_t SimM600::SetPiecesPerPackage(int16_t count)
{
    calls.add(M600Op::SetPiecesPerPackage, "SetPiecesPerPackage", {count});
    return 0;
}

int16_t SimM600::SendPrintData(const ProductionRecord& record)
{
    calls.add(M600Op::SendPrintData, "SendPrintData",
              {record.jobNumber, fromFixed(record.barcode.codeText), fromFixed(record.barcode.batch)});
    // A failing send keeps the print data stored before.
    if (sendResult == 0)
        printData = record;
    return sendResult;
}

int16_t SimM600::SetPrintDelay(int32_t value)
{
    calls.add(M600Op::SetPrintDelay, "SetPrintDelay", {value});
    delay = value;
    return 0;
}

int16_t SimM600::ResetMessages(int32_t reserved)
{
    calls.add(M600Op::ResetMessages, "ResetMessages", {reserved});
    // The printer answers a reset by reporting its state again, after the call returns.
    QPointer<SimM600> self(this);
    // Even a delay of 0 defers the signals until ResetMessages has returned. PrinterState is 0
    // once initialised, else 1.
    timers.after(0, [self] {
        if (!self)
            return;
        emit self->PrinterError(0);
        emit self->PrinterState(self->ready ? 0 : 1);
    });
    return 0;
}

int16_t SimM600::PrintTrigger()
{
    calls.add(M600Op::PrintTrigger, "PrintTrigger");
    ++prints;
    return 0;
}

int16_t SimM600::LabelSettings(int32_t reserved)
{
    calls.add(M600Op::LabelSettings, "LabelSettings", {reserved});
    return 0;
}

int16_t SimM600::InitSettings(int32_t reserved)
{
    calls.add(M600Op::InitSettings, "InitSettings", {reserved});
    return 0;
}

int16_t SimM600::InterfaceSettings(int32_t reserved)
{
    calls.add(M600Op::InterfaceSettings, "InterfaceSettings", {reserved});
    return 0;
}

int16_t SimM600::ServiceFunction(int32_t reserved)
{
    calls.add(M600Op::ServiceFunction, "ServiceFunction", {reserved});
    return 0;
}

QString SimM600::AboutBox() const
{
    return QStringLiteral("M600 Inkjet (Simulation)\nTessano-Gerätekomponente");
}

void SimM600::setInitSequence(int steps, int ms)
{
    // With steps 0 the sequence is a single final report after stepMs.
    initSteps = std::clamp(steps, 0, kMaxInitSteps);
    stepMs = std::max(ms, 0);
}

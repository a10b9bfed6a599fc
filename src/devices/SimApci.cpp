/*
 * Simulates the I/O board with in-memory state and records each call in the call log before acting
 * on it.
 */
#include "SimApci.h"

#include "TimerPort.h"

#include <QPointer>

SimApci::SimApci(TimerPort& timers, QObject* parent) : ApciComponent(parent), timers(timers) {}

bool SimApci::ReadChannel(int16_t channel)
{
    calls.add(ApciOp::ReadChannel, "ReadChannel", {channel});
    // Channel 1 always mirrors the running state; inputs never set read false.
    return channel == 1 ? isRunning : inputs.value(channel, false);
}

int16_t SimApci::Start()
{
    calls.add(ApciOp::Start, "Start");
    isRunning = true;
    return 0;
}

bool SimApci::Stop()
{
    calls.add(ApciOp::Stop, "Stop");
    isRunning = false;
    return true;
}

bool SimApci::Halt()
{
    calls.add(ApciOp::Halt, "Halt");
    isRunning = false;
    return true;
}

void SimApci::SetChannel(int16_t channel, int16_t value)
{
    calls.add(ApciOp::SetChannel, "SetChannel", {channel, value});
    // Bounded by the 16-bit channel number.
    outputs[channel] = value;
    if (!loopback)
        return;
    QPointer<SimApci> self(this);
    // The zero delay defers ChannelChanged until after SetChannel returns, and the QPointer drops
    // the emission if the board has been destroyed.
    timers.after(0, [self, channel, value] {
        if (self)
            emit self->ChannelChanged(channel, value);
    });
}

QString SimApci::AboutBox() const
{
    return QStringLiteral("Digitale Ein-/Ausgabekarte (Simulation)\nTessano-Gerätekomponente");
}

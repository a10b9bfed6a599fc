#pragma once
// Simulated digital I/O board: input channel 1 is the machine's running state (Start runs,
// Stop and Halt do not); outputs set with SetChannel are kept and, with loopback on, come
// back as ChannelChanged on the same channel after the call returns (the demo rig wires
// the inkjet trigger output to its input).
#include "ApciComponent.h"
#include "CallLog.h"

#include <QMap>

class TimerPort;

class SimApci final : public ApciComponent {
    Q_OBJECT
public:
    explicit SimApci(TimerPort& timers, QObject* parent = nullptr);

    bool ReadChannel(int16_t channel) override;
    int16_t Start() override;
    bool Stop() override;
    bool Halt() override;
    void SetChannel(int16_t channel, int16_t value) override;
    QString AboutBox() const override;

    void setLoopback(bool on) { loopback = on; }
    // Sets an input other than channel 1.
    void setInput(int16_t channel, bool on) { inputs[channel] = on; }
    int16_t output(int16_t channel) const { return outputs.value(channel, 0); }
    bool running() const { return isRunning; }
    const CallLog& log() const { return calls; }

private:
    TimerPort& timers;
    CallLog calls;
    QMap<int16_t, bool> inputs;
    QMap<int16_t, int16_t> outputs;
    bool isRunning = false;
    bool loopback = false;
};

#pragma once
// Simulated relay card: keeps the machine's running state (Start runs, Stop and Halt
// do not).
#include "CallLog.h"
#include "RelaisComponent.h"

class SimRelais final : public RelaisComponent {
    Q_OBJECT
public:
    explicit SimRelais(QObject* parent = nullptr);

    bool IsRunning() override;
    bool Start() override;
    bool Stop() override;
    bool Halt() override;
    QString AboutBox() const override;

    // The state without a logged call, for the line simulator.
    bool running() const { return isRunning; }
    const CallLog& log() const { return calls; }

private:
    CallLog calls;
    bool isRunning = false;
};

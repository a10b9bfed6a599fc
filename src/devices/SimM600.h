#pragma once
// Simulated M600. OpenInkjet answers 0 and then, through the timer port, reports
// InitProgress 100 `initSteps` times and 101, followed by PrinterState 0, one report per
// `stepMs`. A new OpenInkjet restarts the sequence; the old one stops.
#include "CallLog.h"
#include "M600Component.h"

class TimerPort;

class SimM600 final : public M600Component {
    Q_OBJECT
public:
    explicit SimM600(TimerPort& timers, QObject* parent = nullptr);

    int16_t OpenInkjet(const MachineRecord& machine) override;
    int16_t SetPiecesPerPackage(int16_t count) override;
    int16_t SendPrintData(const ProductionRecord& record) override;
    int16_t SetPrintDelay(int32_t delay) override;
    int16_t ResetMessages(int32_t reserved) override;
    int16_t PrintTrigger() override;
    int16_t LabelSettings(int32_t reserved) override;
    int16_t InitSettings(int32_t reserved) override;
    int16_t InterfaceSettings(int32_t reserved) override;
    int16_t ServiceFunction(int32_t reserved) override;
    QString AboutBox() const override;

    void setInitSequence(int steps, int stepMs);  // at most kMaxInitSteps waiting reports
    void setOpenResult(int16_t result) { openResult = result; }
    void setSendResult(int16_t result) { sendResult = result; }

    const CallLog& log() const { return calls; }
    const ProductionRecord& lastPrintData() const { return printData; }
    int printCount() const { return prints; }
    int32_t printDelay() const { return delay; }
    bool initialised() const { return ready; }

private:
    static constexpr int kMaxInitSteps = 100;

    void report(unsigned generation, int delayMs, bool last);

    TimerPort& timers;
    CallLog calls;
    ProductionRecord printData;
    int16_t openResult = 0;
    int16_t sendResult = 0;
    int initSteps = 3;
    int stepMs = 500;
    unsigned initGeneration = 0;
    int prints = 0;
    int32_t delay = 0;
    bool ready = false;
};

#pragma once
// Simulated PLC link. ReadJobCode answers the job code set with setJobCode or, while a line
// runs, the code of the job the line announced last. Tests raise its notifications by
// emitting the interface's signals; startLine plays a direct-packing line (DirectLine)
// through them, one pace at a time on the timer port, while the machine runs.
#include "CallLog.h"
#include "DirectLineOptions.h"
#include "LineSimulatorOptions.h"
#include "PlcEvent.h"
#include "SimaticComponent.h"

#include <functional>
#include <memory>
#include <vector>

class DirectLine;
class TimerPort;

class SimSimatic final : public SimaticComponent {
    Q_OBJECT
public:
    explicit SimSimatic(QObject* parent = nullptr);
    ~SimSimatic() override;

    int16_t OpenPlc(const std::array<int32_t, 2>* ports) override;
    void SetScannerInput(int32_t flag) override;
    int16_t SetPiecesPerPackage(int16_t count) override;
    int16_t ReadJobCode(int16_t& quarterHour, int32_t& timeCode) override;
    int16_t SetApplicationMode(int16_t mode) override;
    // While a line runs, its answer follows after the call has returned.
    int16_t RequestJobData() override;
    QString AboutBox() const override;

    void setJobCode(int16_t quarterHour, int32_t timeCode);
    void setOpenResult(int16_t result) { openResult = result; }
    bool scannerInput() const { return scannerIsSource; }
    int16_t piecesPerPackage() const { return pieces; }
    const CallLog& log() const { return calls; }

    // Plays the line until it is finished or stopped; `running` (none: always) holds it
    // while the machine stands. False when no job can run. A line already running is
    // replaced.
    bool startLine(TimerPort& timers, const std::vector<LineJob>& jobs, const DirectLineOptions& options,
                   std::function<bool()> running = {});
    void stopLine();
    bool lineActive() const { return lineRunning; }
    // The line played last, or null.
    const DirectLine* line() const { return directLine.get(); }

signals:
    // The line has produced everything it was asked for.
    void lineFinished();

private:
    void schedule();
    void tick();
    void deliver(const std::vector<PlcEvent>& events);

    CallLog calls;
    int16_t openResult = 0;
    int16_t jobQuarterHour = 0;
    int32_t jobTimeCode = 0;
    int16_t pieces = 0;
    bool scannerIsSource = false;

    TimerPort* timers = nullptr;
    std::unique_ptr<DirectLine> directLine;
    std::function<bool()> machineRunning;
    unsigned generation = 0;
    bool lineRunning = false;
};

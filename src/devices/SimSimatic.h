#pragma once
// Simulated PLC link. ReadJobCode answers the job code set with setJobCode. Tests and the
// line simulator raise its notifications by emitting the interface's signals.
#include "CallLog.h"
#include "SimaticComponent.h"

class SimSimatic final : public SimaticComponent {
    Q_OBJECT
public:
    explicit SimSimatic(QObject* parent = nullptr);

    int16_t OpenPlc(const std::array<int32_t, 2>* ports) override;
    void SetScannerInput(int32_t flag) override;
    int16_t SetPiecesPerPackage(int16_t count) override;
    int16_t ReadJobCode(int16_t& quarterHour, int32_t& timeCode) override;
    int16_t SetApplicationMode(int16_t mode) override;
    QString AboutBox() const override;

    void setJobCode(int16_t quarterHour, int32_t timeCode);
    void setOpenResult(int16_t result) { openResult = result; }
    bool scannerInput() const { return scannerIsSource; }
    int16_t piecesPerPackage() const { return pieces; }
    const CallLog& log() const { return calls; }

private:
    CallLog calls;
    int16_t openResult = 0;
    int16_t jobQuarterHour = 0;
    int32_t jobTimeCode = 0;
    int16_t pieces = 0;
    bool scannerIsSource = false;
};

#pragma once
// Proxy of the PLC link. Absent: every short result is -1, ReadJobCode sets both values to
// 0 (a time code of 0 is ignored by every user), SetScannerInput does nothing.
#include "ComponentProxy.h"
#include "SimaticComponent.h"

class CSimaticW final : public ComponentProxy<SimaticComponent> {
    Q_OBJECT
public:
    explicit CSimaticW(QObject* parent = nullptr);

    int16_t OpenPlc(const std::array<int32_t, 2>* ports) override;
    void SetScannerInput(int32_t flag) override;
    int16_t SetPiecesPerPackage(int16_t count) override;
    int16_t ReadJobCode(int16_t& quarterHour, int32_t& timeCode) override;
    int16_t SetApplicationMode(int16_t mode) override;
    int16_t RequestJobData() override;
};

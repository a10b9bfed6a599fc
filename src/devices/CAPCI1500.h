#pragma once
// Proxy of the digital I/O board. Absent: ReadChannel, Stop and Halt give false, Start
// gives -1, SetChannel does nothing.
#include "ApciComponent.h"
#include "ComponentProxy.h"

class CAPCI1500 final : public ComponentProxy<ApciComponent> {
    Q_OBJECT
public:
    explicit CAPCI1500(QObject* parent = nullptr);

    bool ReadChannel(int16_t channel) override;
    int16_t Start() override;
    bool Stop() override;
    bool Halt() override;
    void SetChannel(int16_t channel, int16_t value) override;
};

#pragma once
// The I/O board's role over an I/O module on Modbus TCP (registry name "modbus"): machine
// control as ModbusRelais, channel 1 reads the machine-running input, and the inkjet
// trigger stands for channel `m600Channel` (M600ApciPort) both ways: SetChannel on it
// pulses the trigger coil, and a rising edge of the trigger input is reported as
// ChannelChanged(m600Channel, 1). Falling edges are not reported, because the station
// acts on every ChannelChanged whatever its value. Other channels have no coil or input.
#include "ApciComponent.h"
#include "ModbusIoClient.h"

class ModbusApci final : public ApciComponent {
    Q_OBJECT
public:
    explicit ModbusApci(const ModbusConfig& config, QObject* parent = nullptr);

    bool ReadChannel(int16_t channel) override;
    // 0 released, 1 not: the link is down.
    int16_t Start() override;
    bool Stop() override;
    bool Halt() override;
    void SetChannel(int16_t channel, int16_t value) override;
    QString AboutBox() const override;

private:
    ModbusIoClient io;
};

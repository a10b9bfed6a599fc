#pragma once
// The relay card's role over an I/O module on Modbus TCP (registry name "modbus"): Start
// releases production (halt coil off, run coil on), Stop switches the run coil off, Halt
// switches it off and the halt coil on; IsRunning is the machine-running input as last
// read. Start is refused (false) while the link is down; Stop and Halt then give false but
// are written as soon as the link is back. See ModbusIoClient.
#include "ModbusIoClient.h"
#include "RelaisComponent.h"

class ModbusRelais final : public RelaisComponent {
    Q_OBJECT
public:
    explicit ModbusRelais(const ModbusConfig& config, QObject* parent = nullptr);

    bool IsRunning() override;
    bool Start() override;
    bool Stop() override;
    bool Halt() override;
    QString AboutBox() const override;

private:
    ModbusIoClient io;
};

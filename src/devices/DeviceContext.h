#pragma once
// What a component implementation may need from the station when it is created: the timer
// port for anything that happens later, the serial device behind a port number and the
// scanner's line settings, the Modbus addresses of the PLC and the I/O module. Handed to
// built-in implementations and to plugin factories.
#include "ModbusConfig.h"
#include "SerialScannerConfig.h"

#include <QString>

#include <functional>

class TimerPort;

struct DeviceContext {
    TimerPort* timers = nullptr;                        // never null when set by the registry
    std::function<QString(int port)> serialDevice;      // port n -> device path, empty if none
    SerialScannerConfig scanner;
    int ipConnectTimeoutMs = 3000;                      // how long Connect may wait
    QString simServerDbName = QStringLiteral("BARCODE");// the database the simulated server names
    ModbusConfig modbus;                                // the "modbus" PLC link and I/O roles
};

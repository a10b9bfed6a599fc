#pragma once
// What a component implementation may need from the station when it is created: the timer
// port for anything that happens later, the serial device behind a port number and the
// scanner's line settings. Handed to built-in implementations and to plugin factories.
#include "SerialScannerConfig.h"

#include <QString>

#include <functional>

class TimerPort;

struct DeviceContext {
    TimerPort* timers = nullptr;                        // never null when set by the registry
    std::function<QString(int port)> serialDevice;      // port n -> device path, empty if none
    SerialScannerConfig scanner;
    int ipConnectTimeoutMs = 3000;                      // how long a connection attempt may take
    QString simServerDbName = QStringLiteral("BARCODE");// the database the simulated server names
};

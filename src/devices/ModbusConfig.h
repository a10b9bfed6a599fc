#pragma once
// Where the PLC and the I/O module are reached over Modbus TCP and which of the I/O
// module's coils and inputs play which role. Filled from the settings section "Modbus".
#include <QString>

class CSettings;

struct ModbusEndpoint {
    QString host;
    int port = 502;
    int unit = 1;  // Modbus unit identifier
};

struct ModbusConfig {
    // The PLC polls its event ring at this period: a package to mark reaches the station
    // at most one period after the PLC wrote it (see docs/plc-register-map.md).
    static constexpr int kDefaultPollMs = 20;
    static constexpr int kDefaultTimeoutMs = 500;

    ModbusEndpoint plc{QStringLiteral("192.168.10.30"), 502, 1};
    ModbusEndpoint io{QStringLiteral("192.168.10.31"), 502, 1};
    int pollMs = kDefaultPollMs;
    int timeoutMs = kDefaultTimeoutMs;  // for each request and for connecting
    // Reconnecting waits reconnectMinMs after a failure, doubling up to reconnectMaxMs.
    int reconnectMinMs = 500;
    int reconnectMaxMs = 8000;

    // I/O module, 0-based coil and discrete input addresses.
    int runCoil = 0;          // production released
    int haltCoil = 1;         // machine held
    int m600TriggerCoil = 2;  // print trigger of the inkjet (pulsed)
    int runningInput = 0;     // machine running
    int triggerInput = 1;     // trigger input: marks a package or triggers the inkjet
    int m600Channel = 1;      // the board channel the trigger stands for (M600ApciPort)
    int triggerPulseMs = 100; // how long the trigger coil stays on

    static ModbusConfig fromSettings(const CSettings& settings);
};

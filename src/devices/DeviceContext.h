#pragma once
// What a component implementation may need from the station when it is created: the timer
// port for anything that happens later, the serial device behind a port number, the
// scanner's line settings, the label printer's label and the Modbus addresses of the PLC
// and the I/O module. Handed to built-in implementations and to plugin factories.
#include "ModbusConfig.h"
#include "SerialScannerConfig.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

struct MachineRecord;
struct ProductionRecord;
class TimerPort;

struct DeviceContext {
    TimerPort* timers = nullptr;                        // never null when set by the registry
    std::function<QString(int port)> serialDevice;      // port n -> device path, empty if none
    SerialScannerConfig scanner;
    int ipConnectTimeoutMs = 3000;                      // how long a connection attempt may take
    QString simServerDbName = QStringLiteral("BARCODE");// the database the simulated server names

    // The label of a package for the label printer: its ZPL II with `count` copies and the
    // layout of `typeCode`. The devices do not draw labels themselves; the application fills
    // this in from the label layout. The real label printers cannot be bound without it.
    std::function<QByteArray(const MachineRecord&, const ProductionRecord&, int16_t count, int16_t typeCode)> labelZpl;
    // The same label as a PNG picture, for the simulated label printer.
    std::function<QByteArray(const MachineRecord&, const ProductionRecord&, int16_t typeCode)> labelPng;
    QString labelHost;       // the network label printer ("zpl-tcp")
    int labelPort = 9100;    // its raw printing port
    QString labelPngFolder;  // where the simulated label printer puts its pictures; empty: nowhere

    ModbusConfig modbus;     // the "modbus" PLC link and I/O roles
};

#pragma once
// The line or hand scanner on a serial port: one code per text line (see
// ScannerLineFramer). A code gives BarcodeRead with flag 0, a no-read Misread with flag 1.
// Opening discards what the port received while closed. OpenScanner results: 0 open, 1 no device for that port number, 2 the device did not open.
#include "ScannerComponent.h"
#include "ScannerLineFramer.h"
#include "SerialScannerConfig.h"

#include <QSerialPort>

#include <functional>

class SerialScanner final : public ScannerComponent {
    Q_OBJECT
public:
    using DeviceLookup = std::function<QString(int port)>;

    SerialScanner(DeviceLookup deviceForPort, const SerialScannerConfig& config, QObject* parent = nullptr);

    int16_t OpenScanner(int16_t port, int16_t mode) override;
    void CloseScanner() override;
    QString AboutBox() const override;

private:
    void readAvailable();
    bool configure();

    DeviceLookup deviceForPort;
    SerialScannerConfig config;
    QSerialPort serial;
    QString openedDevice;
    ScannerLineFramer framer;
};

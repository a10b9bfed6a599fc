#pragma once
// A scanner plugin for the registry tests.
#include "ScannerComponent.h"

#include <QObject>

class EchoScannerPlugin final : public QObject, public ScannerFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qorm.Tessano.ScannerComponent/1.0")
    Q_INTERFACES(ScannerFactory)
public:
    ScannerComponent* create(const QString& name, const DeviceContext& context) override;
};

/*
 * Factory that returns a new EchoScanner for any non-empty name, else null.
 */
#include "EchoScannerPlugin.h"

#include "EchoScanner.h"

ScannerComponent* EchoScannerPlugin::create(const QString& name, const DeviceContext& context)
{
    Q_UNUSED(context);
    return name.isEmpty() ? nullptr : new EchoScanner;
}

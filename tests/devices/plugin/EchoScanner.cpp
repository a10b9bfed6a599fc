/*
 * Answers each scanner call with a fixed signal or value, emitted from inside the plugin so the
 * proxy's relay can be checked.
 */
#include "EchoScanner.h"

int16_t EchoScanner::OpenScanner(int16_t port, int16_t mode)
{
    emit BarcodeRead(QStringLiteral("plugin:%1").arg(port), mode);
    return static_cast<int16_t>(40 + port);
}

void EchoScanner::CloseScanner()
{
    emit Misread(1);
}

QString EchoScanner::AboutBox() const
{
    return QStringLiteral("Echo-Scanner");
}

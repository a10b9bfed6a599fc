#pragma once
// Scanner of the test plugin: its notifications are emitted by code inside the plugin, so
// the proxy's relay is exercised across the plugin boundary.
#include "ScannerComponent.h"

class EchoScanner final : public ScannerComponent {
    Q_OBJECT
public:
    using ScannerComponent::ScannerComponent;

    // Reports "plugin:<port>" with the mode as flag, then returns 40 + port.
    int16_t OpenScanner(int16_t port, int16_t mode) override;
    // Reports a misread with flag 1.
    void CloseScanner() override;
    QString AboutBox() const override;
};

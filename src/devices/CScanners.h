#pragma once
// Proxy of the scanner component. Absent: OpenScanner gives -1, CloseScanner does nothing.
#include "ComponentProxy.h"
#include "ScannerComponent.h"

class CScanners final : public ComponentProxy<ScannerComponent> {
    Q_OBJECT
public:
    explicit CScanners(QObject* parent = nullptr);

    int16_t OpenScanner(int16_t port, int16_t mode) override;
    void CloseScanner() override;
};

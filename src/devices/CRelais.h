#pragma once
// Proxy of the relay card. Absent: every result is false; IsRunning false means the
// start/stop command offers "start", which then does nothing.
#include "ComponentProxy.h"
#include "RelaisComponent.h"

class CRelais final : public ComponentProxy<RelaisComponent> {
    Q_OBJECT
public:
    explicit CRelais(QObject* parent = nullptr);

    bool IsRunning() override;
    bool Start() override;
    bool Stop() override;
    bool Halt() override;
};

#pragma once
// Proxy of the label printer. Absent: OpenPort, PrintLabel and PalletChange give -1 (the
// port counts as not open), ClosePort does nothing.
#include "ComponentProxy.h"
#include "ZebraComponent.h"

class CZebra105 final : public ComponentProxy<ZebraComponent> {
    Q_OBJECT
public:
    explicit CZebra105(QObject* parent = nullptr);

    int16_t OpenPort(const int32_t& port, int16_t baudRate, int16_t stopBits, int16_t dataBits) override;
    int16_t PrintLabel(const MachineRecord& machine, const ProductionRecord& record, int16_t count,
                       int16_t typeCode) override;
    void ClosePort() override;
    int16_t PalletChange() override;
};

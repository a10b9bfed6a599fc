#pragma once
// Proxy of the M600 inkjet. Absent: every result is -1, which the users read as "port did
// not open" or "not sent", never as success.
#include "ComponentProxy.h"
#include "M600Component.h"

class CM600 final : public ComponentProxy<M600Component> {
    Q_OBJECT
public:
    explicit CM600(QObject* parent = nullptr);

    int16_t OpenInkjet(const MachineRecord& machine) override;
    int16_t SetPiecesPerPackage(int16_t count) override;
    int16_t SendPrintData(const ProductionRecord& record) override;
    int16_t SetPrintDelay(int32_t delay) override;
    int16_t ResetMessages(int32_t reserved) override;
    int16_t PrintTrigger() override;
    int16_t LabelSettings(int32_t reserved) override;
    int16_t InitSettings(int32_t reserved) override;
    int16_t InterfaceSettings(int32_t reserved) override;
    int16_t ServiceFunction(int32_t reserved) override;
};

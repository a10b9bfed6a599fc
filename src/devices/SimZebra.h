#pragma once
// Simulated label printer: OpenPort answers 0 (or the set result); labels are counted
// while the port is open.
#include "CallLog.h"
#include "ZebraComponent.h"

class SimZebra final : public ZebraComponent {
    Q_OBJECT
public:
    explicit SimZebra(QObject* parent = nullptr);

    int16_t OpenPort(const int32_t& port, int16_t baudRate, int16_t stopBits, int16_t dataBits) override;
    int16_t PrintLabel(const MachineRecord& machine, const ProductionRecord& record, int16_t count,
                       int16_t typeCode) override;
    void ClosePort() override;
    int16_t PalletChange() override;
    QString AboutBox() const override;

    void setOpenResult(int16_t result) { openResult = result; }
    bool isOpen() const { return open; }
    int labelCount() const { return labels; }
    const CallLog& log() const { return calls; }

private:
    CallLog calls;
    int16_t openResult = 0;
    bool open = false;
    int labels = 0;
};

#include "SimZebra.h"

#include "Latin1.h"

SimZebra::SimZebra(QObject* parent) : ZebraComponent(parent) {}

int16_t SimZebra::OpenPort(const int32_t& port, int16_t baudRate, int16_t stopBits, int16_t dataBits)
{
    calls.add(ZebraOp::OpenPort, "OpenPort", {port, baudRate, stopBits, dataBits});
    open = openResult == 0;
    return openResult;
}

int16_t SimZebra::PrintLabel(const MachineRecord& machine, const ProductionRecord& record, int16_t count,
                             int16_t typeCode)
{
    calls.add(ZebraOp::PrintLabel, "PrintLabel",
              {fromFixed(machine.name), fromFixed(record.barcode.codeText), count, typeCode});
    if (!open)
        return 1;
    labels += count > 0 ? count : 0;
    return 0;
}

void SimZebra::ClosePort()
{
    calls.add(ZebraOp::ClosePort, "ClosePort");
    open = false;
}

int16_t SimZebra::PalletChange()
{
    calls.add(ZebraOp::PalletChange, "PalletChange");
    return 0;
}

QString SimZebra::AboutBox() const
{
    return QStringLiteral("Etikettendrucker (Simulation)\nTessano-Gerätekomponente");
}

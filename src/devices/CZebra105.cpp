/*
 * Forwards label-printer calls to the bound implementation; unbound, every int16_t call returns
 * kAbsent (-1) and ClosePort does nothing.
 */
#include "CZebra105.h"

CZebra105::CZebra105(QObject* parent) : ComponentProxy(parent) {}

int16_t CZebra105::OpenPort(const int32_t& port, int16_t baudRate, int16_t stopBits, int16_t dataBits)
{
    // port arrives by const reference and is captured by reference; the lambda runs before
    // OpenPort returns.
    return forward(kAbsent,
                   [&](ZebraComponent& c) { return c.OpenPort(port, baudRate, stopBits, dataBits); });
}

int16_t CZebra105::PrintLabel(const MachineRecord& machine, const ProductionRecord& record, int16_t count,
                              int16_t typeCode)
{
    return forward(kAbsent,
                   [&](ZebraComponent& c) { return c.PrintLabel(machine, record, count, typeCode); });
}

void CZebra105::ClosePort()
{
    forward([](ZebraComponent& c) { c.ClosePort(); });
}

int16_t CZebra105::PalletChange()
{
    return forward(kAbsent, [](ZebraComponent& c) { return c.PalletChange(); });
}

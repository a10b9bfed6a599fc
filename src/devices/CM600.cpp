/*
 * Passes every inkjet call with its arguments unchanged to the bound implementation. While none is
 * bound, each returns kAbsent (-1) and nothing is called.
 */
#include "CM600.h"

CM600::CM600(QObject* parent) : ComponentProxy(parent) {}

int16_t CM600::OpenInkjet(const MachineRecord& machine)
{
    // machine is captured by reference; the lambda runs synchronously inside forward, so the
    // reference stays valid.
    return forward(kAbsent, [&](M600Component& c) { return c.OpenInkjet(machine); });
}

int16_t CM600::SetPiecesPerPackage(int16_t count)
{
    return forward(kAbsent, [&](M600Component& c) { return c.SetPiecesPerPackage(count); });
}

int16_t CM600::SendPrintData(const ProductionRecord& record)
{
    return forward(kAbsent, [&](M600Component& c) { return c.SendPrintData(record); });
}

int16_t CM600::SetPrintDelay(int32_t delay)
{
    return forward(kAbsent, [&](M600Component& c) { return c.SetPrintDelay(delay); });
}

// reserved is handed through unchanged; the proxy gives it no meaning.
int16_t CM600::ResetMessages(int32_t reserved)
{
    return forward(kAbsent, [&](M600Component& c) { return c.ResetMessages(reserved); });
}

int16_t CM600::PrintTrigger()
{
    return forward(kAbsent, [](M600Component& c) { return c.PrintTrigger(); });
}

int16_t CM600::LabelSettings(int32_t reserved)
{
    return forward(kAbsent, [&](M600Component& c) { return c.LabelSettings(reserved); });
}

int16_t CM600::InitSettings(int32_t reserved)
{
    return forward(kAbsent, [&](M600Component& c) { return c.InitSettings(reserved); });
}

int16_t CM600::InterfaceSettings(int32_t reserved)
{
    return forward(kAbsent, [&](M600Component& c) { return c.InterfaceSettings(reserved); });
}

int16_t CM600::ServiceFunction(int32_t reserved)
{
    return forward(kAbsent, [&](M600Component& c) { return c.ServiceFunction(reserved); });
}

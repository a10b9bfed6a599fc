/*
 * Forwards each I/O-board call to the bound implementation; with none bound, the absent value is
 * returned without any call.
 */
#include "CAPCI1500.h"

CAPCI1500::CAPCI1500(QObject* parent) : ComponentProxy(parent) {}

bool CAPCI1500::ReadChannel(int16_t channel)
{
    return forward(false, [&](ApciComponent& c) { return c.ReadChannel(channel); });
}

int16_t CAPCI1500::Start()
{
    // While no board is bound, Start gives kAbsent, which is -1.
    return forward(kAbsent, [](ApciComponent& c) { return c.Start(); });
}

bool CAPCI1500::Stop()
{
    return forward(false, [](ApciComponent& c) { return c.Stop(); });
}

bool CAPCI1500::Halt()
{
    return forward(false, [](ApciComponent& c) { return c.Halt(); });
}

void CAPCI1500::SetChannel(int16_t channel, int16_t value)
{
    forward([&](ApciComponent& c) { c.SetChannel(channel, value); });
}

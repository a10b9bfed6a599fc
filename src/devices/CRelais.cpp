/*
 * Forwards each relay call to the bound implementation; with none bound, all four return false
 * without calling anything.
 */
#include "CRelais.h"

CRelais::CRelais(QObject* parent) : ComponentProxy(parent) {}

bool CRelais::IsRunning()
{
    return forward(false, [](RelaisComponent& c) { return c.IsRunning(); });
}

bool CRelais::Start()
{
    return forward(false, [](RelaisComponent& c) { return c.Start(); });
}

bool CRelais::Stop()
{
    return forward(false, [](RelaisComponent& c) { return c.Stop(); });
}

bool CRelais::Halt()
{
    return forward(false, [](RelaisComponent& c) { return c.Halt(); });
}

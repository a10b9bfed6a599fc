/*
 * Forwards each PLC call to the bound implementation; while none is bound, it returns kAbsent (-1)
 * or does nothing.
 */
#include "CSimaticW.h"

CSimaticW::CSimaticW(QObject* parent) : ComponentProxy(parent) {}

int16_t CSimaticW::OpenPlc(const std::array<int32_t, 2>* ports)
{
    // The ports pointer is passed on as it is; the proxy itself never reads it.
    return forward(kAbsent, [&](SimaticComponent& c) { return c.OpenPlc(ports); });
}

void CSimaticW::SetScannerInput(int32_t flag)
{
    // The void overload of forward simply skips the call while the component is absent.
    forward([&](SimaticComponent& c) { c.SetScannerInput(flag); });
}

int16_t CSimaticW::SetPiecesPerPackage(int16_t count)
{
    return forward(kAbsent, [&](SimaticComponent& c) { return c.SetPiecesPerPackage(count); });
}

int16_t CSimaticW::ReadJobCode(int16_t& quarterHour, int32_t& timeCode)
{
    // Out-values stay 0 unless the component fills them.
    quarterHour = 0;
    timeCode = 0;
    return forward(kAbsent, [&](SimaticComponent& c) { return c.ReadJobCode(quarterHour, timeCode); });
}

int16_t CSimaticW::SetApplicationMode(int16_t mode)
{
    return forward(kAbsent, [&](SimaticComponent& c) { return c.SetApplicationMode(mode); });
}

int16_t CSimaticW::RequestJobData()
{
    return forward(kAbsent, [](SimaticComponent& c) { return c.RequestJobData(); });
}

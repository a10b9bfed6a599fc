#include "SimSimatic.h"

SimSimatic::SimSimatic(QObject* parent) : SimaticComponent(parent) {}

int16_t SimSimatic::OpenPlc(const std::array<int32_t, 2>* ports)
{
    QVariantList args;
    if (ports)
        args = {(*ports)[0], (*ports)[1]};
    else
        args = {QStringLiteral("null")};
    calls.add(SimaticOp::OpenPlc, "OpenPlc", args);
    return openResult;
}

void SimSimatic::SetScannerInput(int32_t flag)
{
    calls.add(SimaticOp::SetScannerInput, "SetScannerInput", {flag});
    scannerIsSource = flag != 0;
}

int16_t SimSimatic::SetPiecesPerPackage(int16_t count)
{
    calls.add(SimaticOp::SetPiecesPerPackage, "SetPiecesPerPackage", {count});
    pieces = count;
    return 0;
}

int16_t SimSimatic::ReadJobCode(int16_t& quarterHour, int32_t& timeCode)
{
    calls.add(SimaticOp::ReadJobCode, "ReadJobCode");
    quarterHour = jobQuarterHour;
    timeCode = jobTimeCode;
    return 0;
}

int16_t SimSimatic::SetApplicationMode(int16_t mode)
{
    calls.add(SimaticOp::SetApplicationMode, "SetApplicationMode", {mode});
    return 0;
}

QString SimSimatic::AboutBox() const
{
    return QStringLiteral("SPS-Anbindung (Simulation)\nTessano-Gerätekomponente");
}

void SimSimatic::setJobCode(int16_t quarterHour, int32_t timeCode)
{
    jobQuarterHour = quarterHour;
    jobTimeCode = timeCode;
}

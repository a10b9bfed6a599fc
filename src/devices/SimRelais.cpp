/*
 * Simulates the relay card: every call is logged, Start sets the running flag, Stop and Halt clear
 * it, and all three answer true.
 */
#include "SimRelais.h"

SimRelais::SimRelais(QObject* parent) : RelaisComponent(parent) {}

bool SimRelais::IsRunning()
{
    calls.add(RelaisOp::IsRunning, "IsRunning");
    return isRunning;
}

bool SimRelais::Start()
{
    calls.add(RelaisOp::Start, "Start");
    isRunning = true;
    return true;
}

bool SimRelais::Stop()
{
    calls.add(RelaisOp::Stop, "Stop");
    isRunning = false;
    return true;
}

bool SimRelais::Halt()
{
    calls.add(RelaisOp::Halt, "Halt");
    isRunning = false;
    return true;
}

QString SimRelais::AboutBox() const
{
    return QStringLiteral("Relaiskarte (Simulation)\nTessano-Gerätekomponente");
}

/*
 * Copies the Modbus settings into a ModbusConfig; the reconnect pauses and the trigger pulse
 * length are not read from the settings and keep their defaults.
 */
#include "ModbusConfig.h"

#include "CSettings.h"

ModbusConfig ModbusConfig::fromSettings(const CSettings& s)
{
    ModbusConfig c;
    c.plc = {QString::fromStdString(s.PlcHost), s.PlcPort, s.PlcUnit};
    c.io = {QString::fromStdString(s.IoHost), s.IoPort, s.IoUnit};
    c.pollMs = s.PollMs;
    c.timeoutMs = s.TimeoutMs;
    c.runCoil = s.RunCoil;
    c.haltCoil = s.HaltCoil;
    c.m600TriggerCoil = s.M600TriggerCoil;
    c.runningInput = s.RunningInput;
    c.triggerInput = s.TriggerInput;
    c.m600Channel = s.M600ApciPort;
    return c;
}

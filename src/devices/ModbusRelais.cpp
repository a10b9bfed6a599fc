/*
 * Implements the relay card role by passing each call on to a ModbusIoClient; only the link state
 * is reported back, and trigger edges have no callback.
 */
#include "ModbusRelais.h"

ModbusRelais::ModbusRelais(const ModbusConfig& config, QObject* parent)
    : RelaisComponent(parent),
      io(config, QStringLiteral("Relais"), *this, {[this](int state, const QString& text) { emit LinkStateChanged(state, text); }, {}})
{
}

// Returns the cached input, the last value the worker read, even while the link is down.
bool ModbusRelais::IsRunning() { return io.running(); }

bool ModbusRelais::Start() { return io.start(); }

bool ModbusRelais::Stop() { return io.stop(); }

bool ModbusRelais::Halt() { return io.halt(); }

QString ModbusRelais::AboutBox() const
{
    return QStringLiteral("Maschinensteuerung über E/A-Modul (Modbus TCP)\nTessano-Gerätekomponente\n%1:%2, Einheit %3")
        .arg(io.config().io.host)
        .arg(io.config().io.port)
        .arg(io.config().io.unit);
}

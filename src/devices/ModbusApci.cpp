/*
 * Implements the I/O board role on a ModbusIoClient: the link state is passed on as
 * LinkStateChanged, and each rising edge of the trigger input is reported as ChannelChanged on the
 * configured M600 channel with value 1.
 */
#include "ModbusApci.h"

#include "LogCategories.h"

ModbusApci::ModbusApci(const ModbusConfig& config, QObject* parent)
    : ApciComponent(parent),
      io(config, QStringLiteral("Apci"), *this,
         {[this](int state, const QString& text) { emit LinkStateChanged(state, text); },
          [this] { emit ChannelChanged(static_cast<int16_t>(io.config().m600Channel), 1); }})
{
}

bool ModbusApci::ReadChannel(int16_t channel)
{
    // Channel 1 is checked first, so if m600Channel is also 1, reading it returns the running
    // input and never the trigger input.
    if (channel == 1)
        return io.running();
    if (channel == io.config().m600Channel)
        return io.triggerInput();
    return false;
}

// Turns the client's bool into the component's status: 0 when the release was posted, 1 when the
// link is down and nothing was sent.
int16_t ModbusApci::Start() { return io.start() ? 0 : 1; }

bool ModbusApci::Stop() { return io.stop(); }

bool ModbusApci::Halt() { return io.halt(); }

void ModbusApci::SetChannel(int16_t channel, int16_t value)
{
    if (channel != io.config().m600Channel) {
        qCWarning(lcMachine) << "Kanal" << channel << "hat keinen Ausgang am E/A-Modul";
        return;
    }
    io.setTrigger(value != 0);
}

QString ModbusApci::AboutBox() const
{
    return QStringLiteral("Digitale Ein-/Ausgabe über E/A-Modul (Modbus TCP)\nTessano-Gerätekomponente\n%1:%2, Einheit %3")
        .arg(io.config().io.host)
        .arg(io.config().io.port)
        .arg(io.config().io.unit);
}

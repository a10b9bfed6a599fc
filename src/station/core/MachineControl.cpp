/*
 * Sends each machine request to the device that the relay type selects, and writes journal entries
 * for halts, stops and starts from standstill. Every public call goes through driver(), which
 * works out the device again each time from the settings and from whether that device is present.
 * Nothing is cached between calls, so a device that goes away is simply skipped from the next call
 * on.
 */
#include "MachineControl.h"

#include "CAPCI1500.h"
#include "CRelais.h"
#include "CSettings.h"
#include "JournalEvent.h"
#include "LogCategories.h"
#include "StationTypes.h"

namespace {
constexpr int16_t kRunningChannel = 1;
}

MachineControl::MachineControl(const CSettings& s, CRelais& r, CAPCI1500& io)
    : settings(s), relais(r), ioBoard(io)
{
}

MachineControl::Driver MachineControl::driver() const
{
    // RelaisType is cast straight to the enum; a value outside the three cases falls through the
    // switch and gives None.
    switch (static_cast<RelaisType>(settings.RelaisType)) {
    case RelaisType::OutputOnly: return relais.isPresent() ? Driver::Relais : Driver::None;
    case RelaisType::OutputAndInput: return ioBoard.isPresent() ? Driver::IoBoard : Driver::None;
    case RelaisType::None: break;
    }
    return Driver::None;
}

void MachineControl::HaltMachine()
{
    // driver() is asked twice, once for the journal entry and once for the switch.
    if (driver() != Driver::None)
        JournalEvent(lcMachine()).info(QStringLiteral("Maschine angehalten"));
    switch (driver()) {
    case Driver::Relais: relais.Halt(); break;
    case Driver::IoBoard: ioBoard.Halt(); break;
    case Driver::None: break;
    }
}

void MachineControl::StopProduction()
{
    if (driver() != Driver::None)
        JournalEvent(lcMachine()).info(QStringLiteral("Produktion gestoppt"));
    switch (driver()) {
    case Driver::Relais: relais.Stop(); break;
    case Driver::IoBoard: ioBoard.Stop(); break;
    case Driver::None: break;
    }
}

void MachineControl::StartProduction()
{
    // Released after every package: the journal notes only a start from standstill.
    if (driver() != Driver::None && !IsRunning())
        JournalEvent(lcMachine()).info(QStringLiteral("Produktion gestartet"));
    switch (driver()) {
    case Driver::Relais: relais.Start(); break;
    case Driver::IoBoard: ioBoard.Start(); break;
    case Driver::None: break;
    }
}

bool MachineControl::IsRunning() const
{
    switch (driver()) {
    case Driver::Relais: return relais.IsRunning();
    // On the I/O board the run state is read back from input channel 1.
    case Driver::IoBoard: return ioBoard.ReadChannel(kRunningChannel);
    case Driver::None: break;
    }
    return false;
}

void MachineControl::ToggleProduction()
{
    // The choice follows the state read now, not the menu text shown when the menu was opened.
    if (IsRunning())
        StopProduction();
    else
        StartProduction();
}

CommandState MachineControl::ToggleCommandState() const
{
    // A relay type below 1 disables the entry without asking driver(). Otherwise the text follows
    // IsRunning, which is false when no device is bound, so the entry then offers a start.
    if (settings.RelaisType < 1)
        return {false, QString()};
    return {true, IsRunning() ? QStringLiteral("&Produktion anhalten\tF8")
                              : QStringLiteral("&Produktion starten\tF8")};
}

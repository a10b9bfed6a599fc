/*
 * Constructs the settings with every non-inkjet table entry at its default, and looks up serial
 * device paths and component bindings, giving empty strings for anything unknown.
 */
#include "CSettings.h"

#include "InkJetParams.h"
#include "SettingsTable.h"

CSettings::CSettings()
{
    InkJetParams unused; // the table binds both records; only ours takes defaults here
    for (const SettingsEntry& e : settingsTable(*this, unused))
        if (e.group != SettingsEntry::Group::InkJet)
            e.applyDefault();
}

std::string CSettings::serialDevice(int port) const
{
    // Port 0 returns empty; port 3 reads SerialDevices[2].
    if (port < 1 || port > static_cast<int>(SerialDevices.size()))
        return {};
    return SerialDevices[static_cast<std::size_t>(port - 1)];
}

std::string CSettings::component(std::string_view name) const
{
    const auto it = Components.find(name);
    return it == Components.end() ? std::string() : it->second;
}

#include "AdminConfiguration.h"

#include "CSettings.h"
#include "DatabaseConnection.h"
#include "OperatorUi.h"
#include "PasswordCheck.h"
#include "StationTypes.h"

#include <optional>

AdminConfiguration::AdminConfiguration(Station station, Actions a) : s(std::move(station)), actions(std::move(a)) {}

bool AdminConfiguration::Enabled() const
{
    return s.emergencyMode || s.database.MayConfigure();
}

bool AdminConfiguration::Run()
{
    if (!PasswordCheck::Run(s.ui, PasswordCheck::AdminPrompt(), s.settings.AdminPassword))
        return false;

    // A type chosen in the form, even in a pass through the M600 page, counts as changed.
    const int previousInkjetType = s.settings.InkjetType;
    AdminFormContext context;
    context.settings = &s.settings;
    context.inkJetParams = &s.inkJetParams;
    context.machineTable = &s.machineTable;
    context.sendPlcMode = [this](int mode) {
        if (actions.sendPlcMode)
            actions.sendPlcMode(mode);
    };

    for (;;) {
        const std::optional<AdminResult> result = s.ui.adminForm(context);
        if (!result) {
            // Selections applied at once stay; the form shows them.
            if (actions.refreshControls)
                actions.refreshControls();
            return true;
        }
        switch (*result) {
        case AdminResult::Save:
            AfterSave(previousInkjetType);
            return true;
        case AdminResult::LabelSettings:
        case AdminResult::InitSettings:
        case AdminResult::InterfaceSettings:
        case AdminResult::InitInkjet:
            if (actions.runM600Code)
                actions.runM600Code(*result);
            break;
        }
        // The form opens again, loaded afresh from the settings in memory.
    }
}

void AdminConfiguration::AfterSave(int previousInkjetType)
{
    if (s.saveAllSettings)
        s.saveAllSettings();
    if (actions.afterSave)
        actions.afterSave(previousInkjetType);
    if (actions.enableHandInput)
        actions.enableHandInput(s.settings.InputFromScanner != 0);
    if (actions.showMisreadGroup)
        actions.showMisreadGroup(s.settings.AppType != static_cast<int>(AppType::BulkPacking));
    if (actions.refreshControls)
        actions.refreshControls();
}

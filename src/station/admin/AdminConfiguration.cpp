/*
 * Runs the administrator configuration behind the password check. It shows the form again and
 * again with a context that points at the live settings, ink-jet parameters and machine table.
 * Codes from the M600 page are handed to M600Control, and the form then reopens. Saving writes the
 * settings and brings the main form's controls in line.
 */
#include "AdminConfiguration.h"

#include "CSettings.h"
#include "DatabaseConnection.h"
#include "FormPresenter.h"
#include "M600Control.h"
#include "OperatorUi.h"
#include "PasswordCheck.h"
#include "ProductionState.h"
#include "StationComponents.h"
#include "StationServices.h"
#include "StationTypes.h"
#include "StationView.h"

#include <optional>

AdminConfiguration::AdminConfiguration(const StationServices& services, StationView& v,
                                       const DatabaseConnection& db, M600Control& m)
    : s(services), view(v), database(db), m600(m)
{
}

bool AdminConfiguration::Enabled() const
{
    // Emergency mode opens configuration without asking the database.
    return s.emergencyMode || database.MayConfigure();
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
    context.machineTable = &s.state.machineTable;
    StationComponents& components = s.components;
    // Lets the form send a mode to the PLC while it is open; the lambda holds a reference to the
    // components, narrowed to int16_t.
    context.sendPlcMode = [&components](int mode) { components.plc.SetApplicationMode(static_cast<int16_t>(mode)); };

    for (;;) {
        const std::optional<AdminResult> result = s.ui.adminForm(context);
        // No result means the form was cancelled.
        if (!result) {
            // Selections applied at once stay; the form shows them.
            view.RefreshControls();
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
            m600.RunAdminCode(*result);
            break;
        }
        // The form opens again, loaded afresh from the settings in memory.
    }
}

void AdminConfiguration::AfterSave(int previousInkjetType)
{
    // The save callback may be unset; then nothing is written, but the main form is still updated.
    if (s.saveAllSettings)
        s.saveAllSettings();
    // Gets the ink-jet type from before the first form pass, not the type from the last reopened
    // pass.
    m600.AfterAdminSave(previousInkjetType);
    s.presenter.EnableHandInput(s.settings.InputFromScanner != 0);
    // The misread group is shown in every mode except bulk packing.
    s.presenter.ShowMisreadGroup(s.settings.AppType != static_cast<int>(AppType::BulkPacking));
    view.RefreshControls();
}

#include "FormInput.h"

#include "CSettings.h"
#include "OperatorUi.h"
#include "ProductionState.h"
#include "StationComponents.h"

#include <algorithm>

namespace {

// The field takes digits only; anything else counts as 0 and is corrected on leaving.
int fieldValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

FormInput::FormInput(ProductionState& s, CSettings& cfg, FormModel& f, OperatorUi& u,
                     StationComponents& c, Actions a)
    : state(s), settings(cfg), form(f), ui(u), components(c), actions(std::move(a))
{
}

void FormInput::OnMaxMisreadsEdited(const QString& text)
{
    const int value = fieldValue(text);
    state.maxMisreads = static_cast<unsigned>(std::max(value, 0));
    settings.MaxErrors = value;
}

void FormInput::OnMaxMisreadsLeft()
{
    const int typed = fieldValue(form.state(Control::MaxMisreadsEdit).text);
    const int value = std::clamp(typed, kMinMisreads, kMaxMisreads);
    if (value != typed) {
        ui.sound(msgbox::Stop);
        form.setText(Control::MaxMisreadsEdit, QString::number(value));
        form.requestFocus(Control::MaxMisreadsEdit);
    }
    state.maxMisreads = static_cast<unsigned>(value);
    settings.MaxErrors = value;
}

void FormInput::OnBarcodeSourceSelected(int index)
{
    settings.InputFromScanner = index == 1 ? 1 : 0;
    if (state.plcMode)
        components.plc.SetScannerInput(settings.InputFromScanner);
    actions.refreshControls();
    actions.enableHandInput(settings.InputFromScanner != 0);
    if (settings.InputFromScanner && settings.ScannerPort != 0)
        components.scanner.OpenScanner(static_cast<int16_t>(settings.ScannerPort), state.scannerMode);
    if (actions.saveSettings)
        actions.saveSettings();
}

void FormInput::OnFocusEntered(Control c)
{
    switch (c) {
    case Control::PrintedCountField:
        form.requestFocus(Control::QueueView);
        break;
    case Control::PackUnitEdit:
        // Only while the operator may not type in it: on a scanner-fed station it is an
        // input field of its own.
        if (!settings.InputFromScanner)
            form.requestFocus(Control::QueueView);
        break;
    case Control::ActualMisreadsField:
        form.requestFocus(Control::MaxMisreadsEdit);
        break;
    default:
        break;
    }
}

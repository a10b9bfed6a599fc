#include "FormInput.h"

#include "CSettings.h"
#include "FormPresenter.h"
#include "OperatorUi.h"
#include "ProductionState.h"
#include "StationComponents.h"
#include "StationServices.h"
#include "StationView.h"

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

FormInput::FormInput(const StationServices& services, StationView& v) : s(services), view(v)
{
}

void FormInput::OnMaxMisreadsEdited(const QString& text)
{
    const int value = fieldValue(text);
    s.state.maxMisreads = static_cast<unsigned>(std::max(value, 0));
    s.settings.MaxErrors = value;
}

void FormInput::OnMaxMisreadsLeft()
{
    const int typed = fieldValue(s.form.state(Control::MaxMisreadsEdit).text);
    const int value = std::clamp(typed, kMinMisreads, kMaxMisreads);
    if (value != typed) {
        s.ui.sound(msgbox::Stop);
        s.form.setText(Control::MaxMisreadsEdit, QString::number(value));
        s.form.requestFocus(Control::MaxMisreadsEdit);
    }
    s.state.maxMisreads = static_cast<unsigned>(value);
    s.settings.MaxErrors = value;
}

void FormInput::OnBarcodeSourceSelected(int index)
{
    s.settings.InputFromScanner = index == 1 ? 1 : 0;
    if (s.state.plcMode)
        s.components.plc.SetScannerInput(s.settings.InputFromScanner);
    view.RefreshControls();
    s.presenter.EnableHandInput(s.settings.InputFromScanner != 0);
    if (s.settings.InputFromScanner && s.settings.ScannerPort != 0)
        s.components.scanner.OpenScanner(static_cast<int16_t>(s.settings.ScannerPort), s.state.scannerMode);
    // The barcode source is kept across a restart.
    if (s.saveSettings)
        s.saveSettings();
}

void FormInput::OnFocusEntered(Control c)
{
    switch (c) {
    case Control::PrintedCountField:
        s.form.requestFocus(Control::QueueView);
        break;
    case Control::PackUnitEdit:
        // Only while the operator may not type in it: on a scanner-fed station it is an
        // input field of its own.
        if (!s.settings.InputFromScanner)
            s.form.requestFocus(Control::QueueView);
        break;
    case Control::ActualMisreadsField:
        s.form.requestFocus(Control::MaxMisreadsEdit);
        break;
    default:
        break;
    }
}

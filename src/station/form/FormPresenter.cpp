/*
 * Translates ProductionState, the settings and the inkjet machine record into the FormModel's
 * control states. ApplyResourceLayout sets captions, read-only fields, list entries and the
 * controls hidden at start; ApplyInitialLook sets fonts, colours, tool tips and length limits;
 * ShowMembers and RefreshControls then push the current values. RefreshControls does nothing while
 * formReady is false, and it touches a device control only when that component is present. A few
 * calls reach the devices directly: EnableHandInput closes the scanner and ShowPlatesPerPackage
 * writes to the PLC.
 */
#include "FormPresenter.h"

#include "CSettings.h"
#include "ClockPort.h"
#include "FormModel.h"
#include "InkJetParams.h"
#include "Latin1.h"
#include "ProductionState.h"
#include "StationComponents.h"
#include "StationTypes.h"

#include <QLocale>

#include <algorithm>

namespace {

constexpr Rgb kGrey{190, 190, 190};
constexpr Rgb kClockText{64, 0, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};

// Two characters let the operator type a value such as 10, which FormInput clamps to 9 when the
// field is left.
constexpr int kMaxMisreadsChars = 2;
constexpr int kBatchChars = 10;

// Builds the delay entries from 100 to 1700 in steps of 50, giving 33 entries: 100, 150, …, 1700.
QStringList delayEntries()
{
    QStringList items;
    for (int ms = 100; ms <= 1700; ms += 50)
        items << QString::number(ms);
    return items;
}

} // namespace

FormPresenter::FormPresenter(ProductionState& s, const CSettings& cfg, const InkJetParams& p,
                             FormModel& f, StationComponents& c, const ClockPort& clk)
    : state(s), settings(cfg), params(p), form(f), components(c), clock(clk)
{
}

void FormPresenter::ApplyResourceLayout()
{
    // The captions are UTF-8 literals converted with fromUtf8, so umlauts such as in "Ändern" come
    // through intact.
    const struct {
        Control control;
        const char* caption;
    } captions[] = {
        {Control::PackUnitLabel, "Verpackungseinheit:"},
        {Control::ScannedPackagesLabel, "Eingelesene Pakete"},
        {Control::ArticleVariantLabel, "Artikelvariante"},
        {Control::MisreadGroup, "Fehllesungen"},
        {Control::MaxMisreadsLabel, "Max:"},
        {Control::ActualMisreadsLabel, "Ist:"},
        {Control::BulkPackingLabel, "Großraumverpackung"},
        {Control::PrintedCountGroup, "Anzahl bedruckter Pakete"},
        {Control::DelayGroup, "Verzögerung"},
        {Control::BarcodeLabel, "Eingelesener Barcode:"},
        {Control::ArticleVariant2Label, "Artikelvariante:"},
        {Control::BatchLabel, "Batchnummer: "},
        {Control::BatchChangeButton, "Ändern"},
        {Control::AblageButton, "Ablage X"},
        {Control::StockReceiptButton, "Lagerzugang"},
        {Control::SupplementButton, "Z"},
        {Control::BarcodeSourceLabel, "BC-Quelle"},
    };
    for (const auto& c : captions)
        form.setCaption(c.control, QString::fromUtf8(c.caption));

    for (Control c : {Control::ClockField, Control::ActualMisreadsField, Control::ConnectionCodeField,
                      Control::PrintedCountField, Control::BarcodeField, Control::ArticleVariant2Field,
                      Control::BatchField})
        form.setReadOnly(c, true);

    form.setItems(Control::BarcodeSourceList, {QStringLiteral("Inline"), QStringLiteral("Offline")});
    form.setItems(Control::DelayList, delayEntries());

    // Most of these are shown again by RefreshControls, ShowRelayControls, ShowMisreadGroup or
    // EnableHandInput when the state and settings call for them.
    for (Control c : {Control::AblageButton, Control::BarcodeSourceLabel, Control::BarcodeSourceList,
                      Control::BulkPackingLabel, Control::PlcControl, Control::RelayControl,
                      Control::IoBoardControl, Control::M600Control, Control::LabelPrinterControl})
        form.setVisible(c, false);
    form.setEnabled(Control::DatabaseControl, false);
}

void FormPresenter::ShowMembers()
{
    // Writes every field backed by the production state in one pass; the printed count goes
    // through ShowPrintedCount so its tool tip stays in step.
    form.setText(Control::BarcodeField, state.barcodeText);
    ShowPrintedCount();
    ShowMisreads();
    ShowMaxMisreads();
    form.setText(Control::BatchField, state.batchNumber);
    form.setText(Control::ConnectionCodeField, state.connectionCode);
    form.setText(Control::ClockField, state.clockText);
    // Shows platesPerPackage of the current record without the PLC update that
    // ShowPlatesPerPackage makes.
    form.setText(Control::PackUnitEdit, QString::number(state.currentRecord.platesPerPackage));
}

void FormPresenter::ApplyInitialLook()
{
    form.setFont(Control::PrintedCountField, FontHint::Big);
    form.setFont(Control::ActualMisreadsField, FontHint::Big);

    form.setTextColor(Control::PrintedCountField, kRed);
    form.setToolTip(Control::PrintedCountField, QStringLiteral("Keine Pakete bedruckt"));

    form.setTextColor(Control::ActualMisreadsField, kBlack);
    form.setToolTip(Control::ActualMisreadsField, QStringLiteral("Keine Fehllesungen"));
    form.setBackground(Control::ActualMisreadsField, kGrey);

    form.setMaxLength(Control::MaxMisreadsEdit, kMaxMisreadsChars);
    form.setToolTip(Control::MaxMisreadsEdit,
                    QStringLiteral("Hier kann die maximale Anzahl der Fehllesungen eingegeben werden. "
                                   "Zwischen 1 und 9"));

    form.setBackground(Control::ClockField, kGrey);
    form.setTextColor(Control::ClockField, kClockText);

    form.setMaxLength(Control::BatchField, kBatchChars);
}

void FormPresenter::SetupQueueColumns()
{
    // The queue's columns are fixed in QueueModel; the variant fields give way to it.
    for (Control c : {Control::ArticleVariantLabel, Control::ArticleVariantEdit,
                      Control::ArticleVariant2Label, Control::ArticleVariant2Field})
        form.setVisible(c, false);
    // Disabled here; EnableHandInput enables it again on a scanner-fed station, so the order of
    // these calls decides the result.
    form.setEnabled(Control::PackUnitEdit, false);
}

void FormPresenter::ShowMisreadGroup(bool show)
{
    for (Control c : {Control::MisreadGroup, Control::MaxMisreadsLabel, Control::MaxMisreadsEdit,
                      Control::ActualMisreadsLabel, Control::ActualMisreadsField})
        form.setVisible(c, show);
    form.setVisible(Control::BulkPackingLabel, !show);
}

void FormPresenter::EnableHandInput(bool fromScanner)
{
    // The three hand-input fields follow the barcode source and are enabled only when barcodes
    // come from the scanner.
    for (Control c : {Control::PackUnitEdit, Control::MaxMisreadsEdit, Control::ArticleVariantEdit})
        form.setEnabled(c, fromScanner);
    // The Ablage button appears only with PLC input and Ableger2 non-zero.
    form.setVisible(Control::AblageButton, !fromScanner && settings.Ableger2 != 0);
    if (fromScanner) {
        form.setVisible(Control::ScannerControl, true);
        // Raised so the scanner control sits above the ScannedPackagesLabel that shares its place.
        form.setRaised(Control::ScannerControl, true);
    } else {
        form.setVisible(Control::ScannerControl, false);
        // Leaving scanner input also closes the scanner; FormInput opens it again when the scanner
        // source is picked and a port is set.
        components.scanner.CloseScanner();
    }
}

void FormPresenter::RefreshControls()
{
    // Before the form is ready, the controls stay as the layout and the initial look set them.
    if (!formReady)
        return;
    ShowPrintedCount();
    ShowMaxMisreads();
    // An absent component keeps the hidden state that ApplyResourceLayout gave its control.
    if (components.m600.isPresent())
        form.setVisible(Control::M600Control, settings.InkjetType == static_cast<int>(InkjetType::M600));
    // The label printer marks only on a station without inkjet.
    if (components.labelPrinter.isPresent())
        form.setVisible(Control::LabelPrinterControl,
                        state.labelPrinterPresent && settings.InkjetType == static_cast<int>(InkjetType::None));
    if (components.plc.isPresent())
        form.setVisible(Control::PlcControl, state.plcMode);
    // The delay list is usable only with an inkjet and without a label printer; InkjetType None
    // disables it whatever the printer.
    form.setEnabled(Control::DelayList,
                    settings.InkjetType != static_cast<int>(InkjetType::None) && !state.labelPrinterPresent);
    ShowSupplementButton();
}

void FormPresenter::ShowClock()
{
    const QDateTime now = clock.now();
    const QLocale locale;
    // clockText keeps the shown time so that ShowMembers can restore it; the tool tip carries the
    // full localised date.
    state.clockText = locale.toString(now.time(), QStringLiteral("HH:mm:ss"));
    form.setText(Control::ClockField, state.clockText);
    form.setToolTip(Control::ClockField,
                    locale.toString(now, QStringLiteral("dddd, 'der' dd. MMMM, yyyy, HH:mm:ss")));
}

void FormPresenter::ShowPlatesPerPackage(int plates)
{
    form.setText(Control::PackUnitEdit, QString::number(plates));
    if (!state.plcMode)
        return;
    // The PLC counts with what the field shows, whoever wrote it.
    if (settings.InputFromScanner && plates > 9)
        components.plc.SetPiecesPerPackage(static_cast<int16_t>(std::min(plates, 32767)));
    // In PLC mode the barcode source is sent on every call, even when the count was not.
    components.plc.SetScannerInput(settings.InputFromScanner);
}

void FormPresenter::ShowPrintedCount()
{
    const QString text = QString::number(state.printedCount);
    // Comparing first skips both writes when the count is unchanged, so the tool tip is rebuilt
    // only on a real change.
    if (form.state(Control::PrintedCountField).text == text)
        return;
    form.setText(Control::PrintedCountField, text);
    // The tooltip follows the field's content.
    form.setToolTip(Control::PrintedCountField, QStringLiteral("Bedruckte Pakete: %1").arg(state.printedCount));
}

void FormPresenter::ShowMisreads()
{
    form.setText(Control::ActualMisreadsField, QString::number(state.misreadCount));
}

void FormPresenter::ShowMaxMisreads()
{
    form.setText(Control::MaxMisreadsEdit, QString::number(state.maxMisreads));
}

void FormPresenter::ShowRelayControls()
{
    // At most one of the two controls is shown: OutputOnly shows the relay card, OutputAndInput
    // the I/O board, any other type neither.
    const int type = settings.RelaisType;
    if (components.relais.isPresent())
        form.setVisible(Control::RelayControl, type == static_cast<int>(RelaisType::OutputOnly));
    if (components.ioBoard.isPresent())
        form.setVisible(Control::IoBoardControl, type == static_cast<int>(RelaisType::OutputAndInput));
}

void FormPresenter::ShowSupplementButton()
{
    // Without supplementInfo the button is hidden and the machine record is not read.
    if (!state.supplementInfo) {
        form.setVisible(Control::SupplementButton, false);
        return;
    }
    // The station's supplementary texts, else its standard texts, else none.
    constexpr int kSupplementIcon = 158;
    constexpr int kNoTextIcon = 157;
    constexpr int kStandardIcon = 160;
    const MachineRecord& m = params.machine;
    const QString add1 = fromFixed(m.additionalText1);
    const QString add2 = fromFixed(m.additionalText2);
    const QString std1 = fromFixed(m.standardText1);
    const QString std2 = fromFixed(m.standardText2);
    // Either supplementary text decides; add1 "A" with an empty add2 gives the tool tip "A - ".
    if (!add1.isEmpty() || !add2.isEmpty()) {
        form.setIcon(Control::SupplementButton, kSupplementIcon);
        form.setToolTip(Control::SupplementButton, QStringLiteral("%1 - %2").arg(add1, add2));
    } else if (m.noStandardText != 0 || (std1.isEmpty() && std2.isEmpty())) {
        form.setIcon(Control::SupplementButton, kNoTextIcon);
        form.setToolTip(Control::SupplementButton, QStringLiteral("Kein Zusatztext"));
    } else {
        form.setIcon(Control::SupplementButton, kStandardIcon);
        form.setToolTip(Control::SupplementButton, QStringLiteral("Std Text:--> %1 - %2").arg(std1, std2));
    }
    // Reached from all three branches, so the button is visible whenever supplementInfo is set.
    form.setVisible(Control::SupplementButton, true);
}

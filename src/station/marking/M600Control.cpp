/*
 * Drives the inkjet from the main form. InitInkjet opens the port, and the component then reports
 * progress through OnInitProgress: code 100 counts waits, and 101 marks the production state
 * initialised and posts OnInkjetReady. OnInkjetReady forces the next transfer and queues a message
 * reset. The state and error handlers write into fields 0 and 1 of the production state's inkjet
 * status and into panes 2 and 3. The type commands and the administrator save change InkjetType in
 * the settings, show or hide the control and initialise again; delays from the printer or the
 * settings are selected in the delay list, which reports error 1 when it lacks the value.
 */
#include "M600Control.h"
#include "WaitCursor.h"

#include "CSettings.h"
#include "ErrMsgs.h"
#include "FormModel.h"
#include "FramePort.h"
#include "InkJetParams.h"
#include "JournalEvent.h"
#include "LogCategories.h"
#include "OperatorUi.h"
#include "PrintDelayList.h"
#include "ProductionState.h"
#include "StationComponents.h"
#include "StationServices.h"
#include "StationView.h"
#include "StationTypes.h"

namespace {

// Error 1 of the error module: a delay the list does not show.
constexpr long kDelayNotListed = 1;

QString stateText(int16_t printerState)
{
    static const char* const words[] = {"OK", "Init", "Wartet", "Stop"};
    if (printerState >= 0 && printerState < 4)
        return QStringLiteral("S: %1").arg(QString::fromLatin1(words[printerState]));
    return QStringLiteral("S: %1??").arg(printerState);
}

QString messageText(int32_t code)
{
    switch (code) {
    case 0: return QStringLiteral("M600 OK");
    case 1: return QStringLiteral("Druckkopf");
    case 2: return QStringLiteral("Kartusche");
    case 3: return QStringLiteral("Speicherfehler!");
    case 4: return QStringLiteral("Fehler in Einstellungen");
    case M600Control::kNoAnswer: return QStringLiteral("Keine Antwort vom Drucker!!");
    default: break;
    }
    return QStringLiteral("Fehler %1").arg(code);
}

} // namespace

M600Control::M600Control(const StationServices& services, StationView& v, PrintDelayList& d)
    : s(services), view(v), delays(d)
{
}

bool M600Control::IsM600() const
{
    return s.settings.InkjetType == static_cast<int>(InkjetType::M600);
}

void M600Control::ShowInPane(int pane, const QString& text, int32_t code)
{
    // Nothing is shown without a frame; the last argument is true for every non-zero code,
    // including progress codes 100 and 102.
    if (s.frame)
        s.frame->setPaneText(pane, text, code != 0);
}

void M600Control::ShowM600Control(bool show)
{
    // Does nothing when the component could not be bound, so the control keeps its visibility.
    if (s.components.m600.isPresent())
        s.form.setVisible(Control::M600Control, show);
}

// ---------------------------------------------------------------------------------------
// Initialisation

int M600Control::InitInkjet()
{
    WaitCursor wait(s.ui);
    // For any other inkjet type, the status block is zeroed and 0 is returned without opening a
    // port.
    if (!IsM600()) {
        s.state.inkjetStatus.fill(0);
        return 0;
    }
    // Pieces per package come from the pack unit field; text that is not a number gives 0. The
    // mask keeps the low 16 bits, so 70000 becomes 4464.
    const int plates = s.form.state(Control::PackUnitEdit).text.trimmed().toInt();
    s.components.m600.SetPiecesPerPackage(static_cast<int16_t>(plates & 0xffff));
    if (s.inkJetParams.port == 0) {
        // No port configured: there is nothing to wait for.
        OnInitProgress(kDone);
        return 0;
    }
    // On success the result arrives later through OnInitProgress; only a failed open returns -1.
    if (s.components.m600.OpenInkjet(s.inkJetParams.machine) != 0) {
        JournalEvent(lcInkjet()).device(QStringLiteral("M600")).warning(QStringLiteral("M600 Port nicht geöffnet"));
        view.ShowMessage(QStringLiteral("M600 Port konnte nicht geöffnet werden!\nBitte Einstellungen prüfen!"),
                                QStringLiteral("M600 Initialisierung"), msgbox::Stop, false);
        return -1;
    }
    return 0;
}

void M600Control::OnInitProgress(int32_t code)
{
    switch (code) {
    case kWaiting:
        // The count only grows until code 101 resets it; codes 102 and -4 leave it as it is.
        ++m600WaitCount;
        ShowInPane(kMessagePane, QStringLiteral("Warte auf M600: %1").arg(m600WaitCount), code);
        return;
    case kDone:
        s.state.inkjetInitialised = true;
        m600WaitCount = 0;
        // Posted rather than called, so the ready handling runs after this notification returns.
        view.Post([this] { OnInkjetReady(); });
        ShowInPane(kMessagePane, QStringLiteral("Initialisierung M600 abgeschlossen"), 0);
        return;
    case kFailed:
        ShowInPane(kMessagePane, QStringLiteral("Fehler beim initialisieren des M600"), code);
        return;
    case kPortError:
        ShowInPane(kMessagePane, QStringLiteral("Fehler beim Öffnen der Schnittstelle für M600"), code);
        return;
    default:
        ShowInPane(kMessagePane, QString(), code);
        return;
    }
}

void M600Control::OnInkjetReady()
{
    s.state.resendLayout = true;
    view.PostCommand(CommandId::ResetInkjetMessages);
}

void M600Control::OnStatusChanged(int16_t printerState)
{
    // Only stores the state and flags the pane with an empty text; OnPrinterState also writes the
    // state's word.
    s.state.inkjetStatus[kStateField] = printerState;
    ShowInPane(kStatePane, QString(), printerState);
}

void M600Control::OnPrinterState(int16_t printerState)
{
    s.state.inkjetStatus[kStateField] = printerState;
    ShowInPane(kStatePane, stateText(printerState), printerState);
}

void M600Control::OnPrinterError(int32_t code)
{
    // Without an inkjet found at start, errors are neither stored nor shown.
    if (!s.state.inkjetPresent)
        return;
    const bool changed = s.state.inkjetStatus[kErrorField] != code;
    s.state.inkjetStatus[kErrorField] = code;
    ShowInPane(kMessagePane, messageText(code), code);
    // An error is journalled only when it differs from the stored code and is not 0: a repeated
    // error is logged once, and the return to 0 is not logged.
    if (changed && code != 0)
        JournalEvent(lcInkjet()).device(QStringLiteral("M600")).reason(messageText(code))
            .warning(QStringLiteral("InkJet meldet einen Fehler"));
}

// ---------------------------------------------------------------------------------------
// Print delay

void M600Control::OnDelayChanged(int32_t delay)
{
    SelectDelay(delay);
}

void M600Control::SelectDelay(int delay)
{
    if (!delays.SelectDelay(delay))
        view.ReportError(kDelayNotListed, StationView::kStationError);
}

// ---------------------------------------------------------------------------------------
// Commands

void M600Control::ChooseM600()
{
    s.settings.InkjetType = static_cast<int>(InkjetType::M600);
    ShowM600Control(true);
    InitInkjet();
}

void M600Control::ChooseLinx()
{
    s.settings.InkjetType = static_cast<int>(InkjetType::Linx6000);
    ShowM600Control(false);
    InitInkjet();
}

CommandState M600Control::M600CommandState() const
{
    CommandState c;
    // Each type command is enabled only while the other type is chosen, so the menu offers only
    // the switch.
    c.enabled = s.state.inkjetPresent && s.settings.InkjetType == static_cast<int>(InkjetType::Linx6000);
    c.text = QStringLiteral("&M600");
    c.checkable = true;
    c.checked = IsM600();
    return c;
}

CommandState M600Control::LinxCommandState() const
{
    CommandState c;
    c.enabled = s.state.inkjetPresent && IsM600();
    c.text = QStringLiteral("&Linx 6000");
    c.checkable = true;
    c.checked = s.settings.InkjetType == static_cast<int>(InkjetType::Linx6000);
    return c;
}

void M600Control::ResetMessages()
{
    s.components.m600.ResetMessages(0);
}

void M600Control::SimulatePrint()
{
    // Sets the I/O board channel named by M600ApciPort to 1; without the board the command is
    // disabled and this does nothing.
    if (s.components.ioBoard.isPresent())
        s.components.ioBoard.SetChannel(static_cast<int16_t>(s.settings.M600ApciPort), 1);
}

CommandState M600Control::SimulatePrintCommandState() const
{
    return {s.components.ioBoard.isPresent(), QStringLiteral("Druck simulieren")};
}

void M600Control::ServiceFunction()
{
    if (IsM600())
        s.components.m600.ServiceFunction(0);
}

CommandState M600Control::ServiceCommandState() const
{
    return {IsM600(), QString()};
}

void M600Control::RunAdminCode(AdminResult code)
{
    switch (code) {
    case AdminResult::LabelSettings: s.components.m600.LabelSettings(0); break;
    case AdminResult::InitSettings: s.components.m600.InitSettings(0); break;
    case AdminResult::InterfaceSettings: s.components.m600.InterfaceSettings(0); break;
    case AdminResult::InitInkjet: InitInkjet(); break;
    // Save needs nothing here; AfterAdminSave handles it.
    case AdminResult::Save: break;
    }
}

void M600Control::AfterAdminSave(int previousInkjetType)
{
    // Initialisation is repeated only when the type actually changed during the administrator
    // form.
    if (s.settings.InkjetType != previousInkjetType) {
        ShowM600Control(IsM600());
        InitInkjet();
    }
    // Cut down to what the list can show, without the list's minimum.
    int& delay = s.inkJetParams.PrintDelay;
    // Rounds down to the list's step, 25 for this type and 50 otherwise: 137 becomes 125, or 100
    // with the other type. Integer division moves negative values toward zero.
    delay = IsM600() ? delay / 25 * 25 : delay / 50 * 50;
    s.components.m600.SetPrintDelay(delay);
    // The printer gets the rounded delay first; SelectDelay then reports error 1 if the list has
    // no row for it.
    SelectDelay(delay);
}

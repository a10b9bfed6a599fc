#include "LabelPrinting.h"

#include "CPrintList.h"
#include "CSettings.h"
#include "FormModel.h"
#include "FramePort.h"
#include "InkJetParams.h"
#include "JournalEvent.h"
#include "Latin1.h"
#include "LogCategories.h"
#include "OperatorUi.h"
#include "ProductionState.h"
#include "StationComponents.h"
#include "StationServices.h"
#include "StationView.h"
#include "TimerPort.h"

namespace {

// The component's name in section "Components", as the journal names devices.
const QString& deviceName()
{
    static const QString name = QStringLiteral("Zebra");
    return name;
}

// Why OpenPort did not open the port, by its result.
QString openFailure(int16_t result)
{
    switch (result) {
    case 1: return QStringLiteral("keine Schnittstelle eingestellt");
    case 2: return QStringLiteral("Port noch nicht offen");
    case 3: return QStringLiteral("Schnittstelle nimmt die Einstellungen nicht an");
    default: return QStringLiteral("Port nicht geöffnet (%1)").arg(result);
    }
}

// Why PrintLabel did not print, by its result.
QString printFailure(int16_t result)
{
    switch (result) {
    case 1: return QStringLiteral("Port nicht offen");
    case 2: return QStringLiteral("Etikett verworfen");
    case 3: return QStringLiteral("kein Etikett erstellt");
    default: return QStringLiteral("Fehler %1").arg(result);
    }
}

} // namespace

LabelPrinting::LabelPrinting(const StationServices& services, StationView& v) : s(services), view(v) {}

LabelPrinting::~LabelPrinting() = default;

bool LabelPrinting::InUse() const
{
    return s.state.labelPrinterPresent && !s.state.inkjetPresent;
}

int16_t LabelPrinting::TypeCode(const CSettings& settings)
{
    const int type = (settings.ZebraType & 0xffff) | (settings.ZebraPrintPN != 0 ? kPartNumberFlag : 0);
    return static_cast<int16_t>(type);
}

void LabelPrinting::SetUp()
{
    CZebra105& printer = s.components.labelPrinter;
    if (!InUse()) {
        s.form.setVisible(Control::LabelPrinterControl, false);
        return;
    }
    s.form.setVisible(Control::LabelPrinterControl, printer.isPresent());
    // A component that could not be bound has been reported; nothing to open.
    if (!printer.isPresent())
        return;
    // Opened once to see that the printer answers; each label opens it again.
    const int16_t result = OpenPort();
    if (result != 0) {
        ShowLink(QStringLiteral("Etikettendrucker: nicht bereit"));
        JournalEvent(lcDevice()).device(deviceName()).reason(openFailure(result))
            .warning(QStringLiteral("Etikettendrucker beim Start nicht bereit"));
        return;
    }
    ClosePort();
}

void LabelPrinting::OnQueued(const BarcodeFields& fields)
{
    // The packages of a restored queue had their labels before the restart.
    if (fields.sequenceNo == 0 || s.state.restoring || !InUse())
        return;
    waiting.push_back(Package{s.state.intakeList, fields.sequenceNo});
    PrintWaiting();
}

void LabelPrinting::PrintWaiting()
{
    while (!inPause && !waiting.empty()) {
        const Package next = waiting.front();
        waiting.pop_front();
        PrintFor(next);
    }
}

void LabelPrinting::PrintFor(const Package& package)
{
    // Taken out of the queue, or the stack switched, while it waited.
    if (package.list != s.state.intakeList)
        return;
    const int at = package.list->FindBySequence(package.sequenceNo);
    if (at < 0 || package.list->entries[static_cast<std::size_t>(at)].done)
        return;
    const BarcodeFields fields = package.list->entries[static_cast<std::size_t>(at)];
    const QString code = fromFixed(fields.codeText);
    CZebra105& printer = s.components.labelPrinter;
    // A component that could not be bound has been reported once, at start.
    if (!printer.isPresent())
        return;

    if (!s.state.labelPortOpen) {
        if (const int16_t opened = OpenPort(); opened != 0) {
            // Tried again with the next package.
            NotPrinted(code, QStringLiteral("Etikettendrucker nicht bereit: Paket %1 ohne Etikett").arg(code),
                       QStringLiteral("Etikettendrucker: nicht bereit"), openFailure(opened));
            return;
        }
    }
    view.SetErrMsg(QStringLiteral("Sende Daten an Etikettendrucker"));
    ProductionRecord& record = s.state.currentRecord;
    record.barcode = fields;
    const int16_t result = printer.PrintLabel(s.inkJetParams.machine, record,
                                              static_cast<int16_t>(s.settings.ZebraPrintCount), TypeCode(s.settings));
    if (result != 0) {
        // Nothing counts as printed: the package stays in the queue unmarked.
        ClosePort();
        NotPrinted(code, QStringLiteral("Etikett für Paket %1 nicht gedruckt: %2").arg(code, printFailure(result)),
                   QStringLiteral("Etikettendrucker: Etikett nicht gedruckt"), printFailure(result));
        return;
    }
    ShowLink({});
    JournalEvent(lcDevice()).device(deviceName()).packageCode(code).job(fields.jobNumber)
        .batch(fromFixed(fields.batch)).info(QStringLiteral("Etikett gedruckt"));

    inPause = Printed{package, code, palletCount, ++labelSerial};
    const std::weak_ptr<int> guard = alive;
    const unsigned serial = labelSerial;
    s.timers.after(kPauseMs, [this, guard, serial] {
        // Finished early at a pallet change, another label may be in its pause by now.
        if (!guard.expired() && inPause && inPause->serial == serial)
            Complete();
    });
}

void LabelPrinting::Complete()
{
    const Printed label = *inPause;
    inPause.reset();
    if (s.inkJetParams.port == kPopUpPort)
        view.ShowMessage(QStringLiteral("Data sent to Zebra"), label.code, msgbox::Information, true);
    ClosePort();
    // After a pallet change its package is no longer on the stack, and a sequence number
    // of the new stack may be the same.
    if (label.pallet == palletCount && label.package.list == s.state.intakeList)
        view.PackageDone(label.package.sequenceNo);
    view.SetErrMsg(QStringLiteral("Warte auf Barcode"));

    // The packages that came during the pause: after the current handler, never from
    // inside a pallet change that is finishing this label early.
    if (waiting.empty() || resumeScheduled)
        return;
    resumeScheduled = true;
    const std::weak_ptr<int> guard = alive;
    s.timers.after(0, [this, guard] {
        if (guard.expired())
            return;
        resumeScheduled = false;
        PrintWaiting();
    });
}

void LabelPrinting::OnBatchTyped()
{
    if (!InUse() || !s.components.labelPrinter.isPresent())
        return;
    const ProductionRecord& record = s.state.currentRecord;
    const QString batch = fromFixed(record.barcode.batch);
    const int16_t result = s.components.labelPrinter.PrintLabel(
        s.inkJetParams.machine, record, static_cast<int16_t>(s.settings.ZebraPrintCount),
        static_cast<int16_t>(s.settings.ZebraType & 0xffff));
    if (result == 0) {
        JournalEvent(lcDevice()).device(deviceName()).job(record.jobNumber).batch(batch)
            .info(QStringLiteral("Etikett für neue Batchnummer gedruckt"));
        return;
    }
    // No package hangs on this label; the operator only learns that it did not come.
    const QString why = printFailure(result);
    view.SetErrMsg(QStringLiteral("Etikett für Batchnummer %1 nicht gedruckt: %2").arg(batch, why));
    JournalEvent(lcDevice()).device(deviceName()).job(record.jobNumber).batch(batch).reason(why)
        .warning(QStringLiteral("Etikett für neue Batchnummer nicht gedruckt"));
}

void LabelPrinting::FinishPending()
{
    if (inPause)
        Complete();
}

bool LabelPrinting::OnPalletChange()
{
    // Their rows have gone with the stack.
    waiting.clear();
    ++palletCount;
    if (!InUse())
        return false;
    s.components.labelPrinter.PalletChange();
    return true;
}

void LabelPrinting::OnDestroy()
{
    // A label in its pause is out: its package is saved as marked, or a restart would keep
    // it in the queue as one without label.
    FinishPending();
    if (s.state.labelPortOpen)
        ClosePort();
}

void LabelPrinting::OnPortFailure(const QString& text)
{
    view.SetErrMsg(text);
    ShowLink(text);
    JournalEvent(lcDevice()).device(deviceName()).reason(text).warning(QStringLiteral("Etikettendrucker gestört"));
}

int16_t LabelPrinting::OpenPort()
{
    portNumber = s.settings.EtiketPort;
    const int16_t result = s.components.labelPrinter.OpenPort(portNumber, kBaudRate, kStopBits, kDataBits);
    s.state.labelPortOpen = result == 0;
    return result;
}

void LabelPrinting::ClosePort()
{
    s.components.labelPrinter.ClosePort();
    s.state.labelPortOpen = false;
}

void LabelPrinting::NotPrinted(const QString& code, const QString& status, const QString& link, const QString& reason)
{
    view.SetErrMsg(status);
    ShowLink(link);
    JournalEvent(lcDevice()).device(deviceName()).packageCode(code).reason(reason)
        .warning(QStringLiteral("Etikett nicht gedruckt"));
}

void LabelPrinting::ShowLink(const QString& text)
{
    // Written only when it changes: a good label clears the alarm once, not every time.
    if (!s.frame || (text.isEmpty() && !linkShown))
        return;
    linkShown = !text.isEmpty();
    s.frame->setLinkText(Link::Marking, text, linkShown);
}

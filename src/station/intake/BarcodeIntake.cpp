/*
 * Takes package barcodes from the scanner and from hand entry, and bridges misread reports. For
 * each package it decides whether to start the job, change the job, change the machine or continue
 * the running job, then hands accepted packages to the intake queue. A busy counter serializes
 * this work: while one package is processed, including any dialogs it opens, later scanner events
 * and deferred calls are stored in a bounded list. Once the counter falls to zero, a posted task
 * drains that list in arrival order. Posted tasks and timers check a weak copy of `alive` and do
 * nothing once it has expired. The result of every barcode is journaled.
 */
#include "BarcodeIntake.h"

#include "BarcodeCodec.h"
#include "BatchNumbers.h"
#include "CSettings.h"
#include "FormModel.h"
#include "FormPresenter.h"
#include "FramePort.h"
#include "InkJetParams.h"
#include "Latin1.h"
#include "MachineControl.h"
#include "OperatorUi.h"
#include "IntakeQueue.h"
#include "JournalEvent.h"
#include "LogCategories.h"
#include "StationView.h"
#include "StateFiles.h"
#include "StationServices.h"
#include "ProductionState.h"
#include "StationComponents.h"
#include "StationTypes.h"
#include "TimerPort.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{190, 190, 190};

// Clamps to the int16 range before narrowing, so a plates-per-package value of 40000 becomes 32767
// rather than wrapping.
int16_t toShort(int value)
{
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

} // namespace

BarcodeIntake::BarcodeIntake(const StationServices& services, StationView& v, BatchNumbers& b, IntakeQueue& q)
    : s(services), view(v), batches(b), queue(q)
{
}

BarcodeIntake::~BarcodeIntake() = default;

bool BarcodeIntake::BulkPacking() const
{
    return s.settings.AppType == static_cast<int>(AppType::BulkPacking);
}

bool BarcodeIntake::FromPlc() const
{
    // PLC mode means direct packing with scanner input switched off.
    return s.settings.AppType == static_cast<int>(AppType::DirectPacking) && !s.settings.InputFromScanner;
}

bool BarcodeIntake::IsHandEntryLength(const QString& text)
{
    // Only texts of 16 or 18 characters are accepted from the hand-entry dialog.
    return text.size() == 16 || text.size() == 18;
}

// ---------------------------------------------------------------------------------------
// Scanner and hand entry

// ---------------------------------------------------------------------------------------
// Events that arrive while a question of the intake is open wait, and are taken in the
// order they came once it has closed: a package must never start or change the job from
// inside the question about another one.

class BarcodeIntake::Busy {
public:
    // Guards nest: each level of processing on the stack adds one.
    explicit Busy(BarcodeIntake& intake) : in(intake) { ++in.busy; }
    ~Busy()
    {
        // The last guard to close posts a single drain. It does not post if a drain is already
        // running (its loop takes the rest) or is already posted. Posting, instead of draining
        // here, keeps the next event out of the frame that is still unwinding.
        if (--in.busy == 0 && !in.draining && !in.waiting.empty() && !in.drainPosted) {
            in.drainPosted = true;
            const std::weak_ptr<int> guard = in.alive;
            BarcodeIntake* intake = &in;
            // If the intake has been destroyed before the posted task runs, the expired guard
            // skips Drain.
            in.view.Post([intake, guard] {
                if (!guard.expired())
                    intake->Drain();
            });
        }
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    BarcodeIntake& in;
};

bool BarcodeIntake::MustWait() const
{
    // Waiting entries also force waiting, so a new event cannot overtake older ones still in the
    // list.
    return busy > 0 || !waiting.empty();
}

void BarcodeIntake::Wait(Waiting event)
{
    // Only scanner events can be noise; a call (a PLC report, a command) always waits.
    if (event.kind != Waiting::Call && waiting.size() >= kMaxWaiting) {
        // Only line noise comes this fast; it is counted, not kept.
        CountMisread();
        view.SetErrMsg(QStringLiteral("Zu viele wartende Barcodes"));
        return;
    }
    waiting.push_back(std::move(event));
}

void BarcodeIntake::Drain()
{
    drainPosted = false;
    // While draining, Busy guards that close inside the loop post nothing, because the loop itself
    // takes whatever they left waiting.
    draining = true;
    while (busy == 0 && !waiting.empty()) {
        Waiting next = std::move(waiting.front());
        waiting.pop_front();
        switch (next.kind) {
        case Waiting::Barcode:
            // A queued barcode is dropped if input has since switched away from the scanner.
            if (s.settings.InputFromScanner)
                ProcessBarcode(next.text);
            break;
        case Waiting::Misread:
            ProcessMisread(next.flag);
            break;
        case Waiting::Call:
            // Calls queued by WhenIdle run here, in their turn among the scanner events.
            next.call();
            break;
        }
    }
    draining = false;
}

void BarcodeIntake::WhenIdle(std::function<void()> call)
{
    // Runs at once only when nothing is being processed and nothing is waiting. Otherwise it is
    // queued as a Call, which the size limit in Wait never drops.
    if (MustWait()) {
        Wait({Waiting::Call, {}, 0, std::move(call)});
        return;
    }
    call();
}

// ---------------------------------------------------------------------------------------
// Scanner and hand entry

void BarcodeIntake::OnScannerBarcode(const QString& text, int16_t flag)
{
    // Scanner reads are ignored while input does not come from the scanner.
    if (!s.settings.InputFromScanner)
        return;
    // Capped to kMaxTextLength before it is stored or queued.
    const QString kept = text.left(kMaxTextLength);
    if (MustWait()) {
        Wait({Waiting::Barcode, kept, flag, {}});
        return;
    }
    ProcessBarcode(kept);
}

void BarcodeIntake::ProcessBarcode(const QString& text)
{
    // Holding Busy for the whole call makes events that arrive meanwhile wait, even while a
    // message box of this package is open.
    Busy busyNow(*this);
    s.state.barcodeText = text;
    s.form.setText(Control::BarcodeField, s.state.barcodeText);
    // Every result other than Accepted counts here, whether it was a refusal, a missing batch or a
    // new machine.
    if (OnNewBarcode() != Accepted)
        CountMisread();
}

void BarcodeIntake::CountMisread()
{
    // Bulk packing keeps no misread count.
    if (BulkPacking())
        return;
    ++s.state.misreadCount;
    s.presenter.ShowMisreads();
}

void BarcodeIntake::OnScannerMisread(int16_t flag)
{
    if (MustWait()) {
        Wait({Waiting::Misread, {}, flag, {}});
        return;
    }
    ProcessMisread(flag);
}

void BarcodeIntake::ProcessMisread(int16_t flag)
{
    Busy busyNow(*this);
    if (!BulkPacking()) {
        view.SetErrMsg(QStringLiteral("Barcode nicht erkannt"));
        ++s.state.misreadCount;
    }
    // Only a real package of the running job can stand in for the one not read.
    const bool hasJob = s.state.intakeList->jobNumber != 0
                        && s.state.currentRecord.barcode.jobNumber == static_cast<int32_t>(s.state.intakeList->jobNumber);
    // Example: with maxMisreads 3, the fourth misread in a row brings the count to 4, which is
    // over the limit. An accepted barcode resets the count to 0 in TakeBarcode.
    const bool overLimit = s.state.misreadCount > static_cast<long long>(s.state.maxMisreads);
    // If no hand entry is open and the flag is nonzero, being over the limit or having no job
    // posts the MaxMisreads command. Otherwise, a job under the limit re-queues the last package,
    // and having no job reports error 9. If the job is over the limit with flag 0 or hand entry
    // open, only the display is updated.
    if (!s.state.handEntryOpen && flag != 0 && (overLimit || !hasJob)) {
        view.PostCommand(CommandId::MaxMisreads);
    } else if (hasJob && !overLimit) {
        ShowMisreadAlarm();
        // Copies the last accepted package, so the substitute carries the same job, batch and
        // code.
        BarcodeFields copy = s.state.currentRecord.barcode;
        // One unread package, even when the last entry stood for several.
        copy.packageCount = 1;
        copy.done = 0;
        if (AddToQueue(copy) == Accepted)
            JournalEvent(lcIntake()).packageCode(fromFixed(copy.codeText)).job(copy.jobNumber)
                .info(QStringLiteral("Fehllesung durch das letzte Paket ersetzt"));
    } else if (!hasJob) {
        view.ReportError(9);
    }
    // Past the limit nothing is bridged: a run of no-reads cannot be told from line noise,
    // and the operator types the next code by hand.
    s.presenter.ShowMisreads();
}

void BarcodeIntake::EnterBarcodeCommand()
{
    // The scanner stays closed while the dialog runs; a timer reopens it afterwards.
    s.components.scanner.CloseScanner();
    EnterBarcodeByHand();
    // The scanner is reopened twice: first after kReopenMs, then after kSecondReopenMs, with a
    // close before the second open.
    ReopenScanner(false);
}

void BarcodeIntake::ReopenScanner(bool again)
{
    const std::weak_ptr<int> guard = alive;
    s.timers.after(again ? kSecondReopenMs : kReopenMs, [this, guard, again] {
        // Port 0 means nothing is opened, either time.
        if (guard.expired() || s.settings.ScannerPort == 0)
            return;
        // The second round closes first, so the port is opened afresh even if the first open
        // succeeded.
        if (again)
            s.components.scanner.CloseScanner();
        OpenLineScanner();
        if (!again)
            ReopenScanner(true);
    });
}

bool BarcodeIntake::OpenLineScanner()
{
    const int port = s.settings.ScannerPort;
    if (port == 0 || !s.components.scanner.isPresent())
        return false;
    // OpenScanner returning 0 counts as success.
    const bool opened = s.components.scanner.OpenScanner(static_cast<int16_t>(port), s.state.scannerMode) == 0;
    // A scanner that reads nothing looks like a quiet line: the operator must see why.
    if (s.frame)
        s.frame->setLinkText(Link::Scanner,
                             opened ? QString() : QStringLiteral("Scanner COM%1: nicht geöffnet").arg(port), !opened);
    if (!opened)
        view.SetErrMsg(QStringLiteral("Scanner-Port COM%1 konnte nicht geöffnet werden").arg(port));
    return opened;
}

int BarcodeIntake::EnterBarcodeByHand()
{
    // A second request while the dialog is open returns 0 at once.
    if (s.state.handEntryOpen)
        return 0;
    Busy busyNow(*this);
    // Stays set through OnNewBarcode, and each return path below clears it.
    s.state.handEntryOpen = true;
    std::optional<QString> typed;
    for (;;) {
        typed = s.ui.handEntry(HandEntryRequest{s.settings.MS10Port});
        // Repeats until the operator cancels (an empty optional) or types a code of 16 or 18
        // characters.
        if (!typed || IsHandEntryLength(*typed))
            break;
        // The dialog stays open for a code of any other length.
        s.ui.sound(msgbox::Exclamation);
    }
    if (!typed) {
        s.state.handEntryOpen = false;
        return 0;
    }
    s.state.barcodeText = *typed;
    if (OnNewBarcode() != Accepted) {
        CountMisread();
        s.state.handEntryOpen = false;
        return 0;
    }
    // Unlike a scanner read, a typed code is written to the barcode field only after it has been
    // accepted.
    s.form.setText(Control::BarcodeField, s.state.barcodeText);
    s.state.handEntryOpen = false;
    return 1;
}

// ---------------------------------------------------------------------------------------
// A new barcode

void BarcodeIntake::ShowMisreadAlarm()
{
    // Red on white marks the field after a bridged misread. TakeBarcode sets it back to black on
    // grey at each new barcode.
    s.form.setTextColor(Control::ActualMisreadsField, kRed);
    s.form.setToolTip(Control::ActualMisreadsField, QStringLiteral("Fehllesungen!!"));
    s.form.setBackground(Control::ActualMisreadsField, kWhite);
}

void BarcodeIntake::ShowMisreadCalm()
{
    s.form.setTextColor(Control::ActualMisreadsField, kBlack);
    s.form.setToolTip(Control::ActualMisreadsField, QStringLiteral("Keine Fehllesungen"));
    s.form.setBackground(Control::ActualMisreadsField, kGrey);
}

int BarcodeIntake::OnNewBarcode()
{
    int result = TakeBarcode();
    // The database went away while the package was looked up: the operator is told and
    // may go on in emergency mode, and then the same package is taken once more.
    if (result == ConnectionLost && view.ConnectionLost())
        result = TakeBarcode();
    // A second loss, or view.ConnectionLost() returning false, becomes an ordinary refusal.
    if (result == ConnectionLost)
        result = Refused;
    Journal(result);
    return result;
}

void BarcodeIntake::Journal(int result) const
{
    const QString& code = s.state.barcodeText;
    if (result == Accepted) {
        const BarcodeFields& package = s.state.currentRecord.barcode;
        JournalEvent(lcIntake()).packageCode(code).job(package.jobNumber).batch(fromFixed(package.batch))
            .info(QStringLiteral("Paket angenommen"));
        return;
    }
    // refusal holds the reason set by the step that refused. NewMachine and the missing-batch
    // results use fixed texts instead.
    QString why = refusal;
    switch (result) {
    case NewMachine: why = QStringLiteral("Neue Produktionsmaschine"); break;
    case NoBatchAtStart:
    case NoBatch: why = QStringLiteral("ohne Batchnummer"); break;
    default: break;
    }
    JournalEvent(lcIntake()).packageCode(code).reason(why).warning(QStringLiteral("Paket abgewiesen"));
}

int BarcodeIntake::TakeBarcode()
{
    // Each new barcode first sets the misread field back to its calm look.
    ShowMisreadCalm();

    BarcodeFields fields;
    // Zeroed so the fixed-size text fields hold nothing before the codec fills them.
    std::memset(static_cast<void*>(&fields), 0, sizeof fields);
    // A zero byte would end the code early inside the codec; such a text is no code.
    refusal = QStringLiteral("kein Paketcode");
    const QByteArray text = s.state.barcodeText.toLatin1();
    if (text.contains('\0'))
        return Refused;
    const int check = String2Struct(text.constData(), fields);
    // A text that leaves the job number at 0 is refused as no package code.
    if (fields.jobNumber == 0)
        return Refused;
    // Keeps the low byte of the checksum setting with the package.
    fields.checkSumUsed = static_cast<char>(s.settings.UseCheckSum & 0xFF);
    if (s.settings.UseCheckSum && check != 0) {
        CountMisread();
        view.ReportError(2);
        view.SetErrMsg(QStringLiteral("Ungültiges Prüfbit!"));
        refusal = QStringLiteral("Ungültiges Prüfbit");
        // The codec's check value is returned as the result, which is not Accepted here.
        return check;
    }
    // The raw Latin-1 text is kept in codeText, where the misread path reads it back for the
    // journal.
    fixedtext::set(fields.codeText, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    // Each barcode stands for a single package that is not yet done.
    fields.packageCount = 1;
    fields.done = 0;

    CPrintList& list = *s.state.intakeList;
    // A stack whose machine is not known yet learns it from this package; a refused
    // package leaves it as it was.
    const uint32_t machineBefore = list.machineNumber;
    const auto machine = static_cast<uint32_t>(CPrintList::ReduceMachineNumber(fields.machineNo));
    if (list.machineNumber == 0)
        list.machineNumber = machine;
    int result = Accepted;
    // The branches are checked in this order. With no job on the stack, the package starts one; a
    // job number different from the current record's changes the job. The same job from another
    // machine changes the machine; otherwise the job continues. Example: the stack knows machine 3
    // and job 100, and a package of job 100 from machine 4 goes to ChangeMachine.
    if (list.jobNumber == 0) {
        result = StartJob(fields);
    } else if (s.state.currentRecord.jobNumber != fields.jobNumber) {
        result = ChangeJob(fields);
    } else if (list.machineNumber != machine) {
        result = ChangeMachine();
        if (result == Accepted)
            list.machineNumber = machine;
    } else {
        result = ContinueJob(fields);
    }
    if (result != Accepted) {
        // Any refusal undoes a machine number the stack learned from this package above.
        list.machineNumber = machineBefore;
        return result;
    }

    // The inkjet job goes first, then production starts and the count is cleared, and only then is
    // the package queued.
    SendJobIfDue();
    s.machine.StartProduction();
    view.SetErrMsg(QStringLiteral("Barcode eingelesen"));
    s.state.misreadCount = 0;
    s.presenter.ShowMisreads();
    return AddToQueue(fields);
}

int BarcodeIntake::StartJob(BarcodeFields& fields)
{
    // A refused package leaves the job data as they were.
    const ProductionRecord before = s.state.currentRecord;
    const int result = TryStartJob(fields);
    if (result != Accepted)
        s.state.currentRecord = before;
    return result;
}

int BarcodeIntake::TryStartJob(BarcodeFields& fields)
{
    // ReadJob is handed the record already carrying the new job number.
    s.state.currentRecord.jobNumber = fields.jobNumber;
    CDB_OBJs& database = s.components.database;
    // Without a database a job is taken unchecked only in emergency mode.
    if (!database.IsConnected() && database.IsBound() && !s.emergencyMode)
        return ConnectionLost;
    // ReadJob returning 0 is a failure. If the connection dropped during the read, it is reported
    // as a lost connection, not as an unknown job.
    if (database.IsConnected() && database.ReadJob(s.state.currentRecord) == 0) {
        if (!database.IsConnected())
            return ConnectionLost;
        refusal = QStringLiteral("Unbekannter Auftrag");
        view.ShowMessage(QStringLiteral("Unbekannter Auftrag: %1").arg(fields.jobNumber),
                         QStringLiteral("Neuer Barcode"), msgbox::Stop);
        return Refused;
    }

    // Without a batch the start is refused, and StartJob restores the record.
    if (batches.GetBatch(fields) != BatchNumbers::Obtained)
        return NoBatchAtStart;
    if (!FromPlc() && !BatchNumbers::IsValid(s.state.batchNumber)) {
        // The operator is invited to type the batch number in the form.
        view.Post([this] { batches.OnChangeClicked(); });
    }

    std::memcpy(s.state.currentRecord.barcode.batch, fields.batch, sizeof fields.batch);
    s.state.batchNumber = fromFixed(fields.batch);
    s.state.currentRecord.barcode = fields;
    s.form.setText(Control::BatchField, s.state.batchNumber);
    s.state.titleText = fromFixed(s.state.currentRecord.articleText);

    // In PLC mode a job record that is already set is kept. In every other case it follows the new
    // record.
    if (!(FromPlc() && s.state.jobRecord.jobNumber != 0))
        s.state.jobRecord = s.state.currentRecord;

    s.files.UseStateFileAsDocument();
    ShowWindowTitle();
    // Does nothing while the state is being restored.
    TakeJobIntoList(fields);
    s.presenter.ShowPlatesPerPackage(s.state.currentRecord.platesPerPackage);
    s.presenter.ShowMembers();
    // Both flags are consumed by SendJobIfDue, which TakeBarcode calls right after acceptance.
    s.state.sendJobToInkjet = true;
    s.state.resendLayout = true;
    return Accepted;
}

int BarcodeIntake::ChangeJob(const BarcodeFields& fields)
{
    const ProductionRecord before = s.state.currentRecord;
    s.state.currentRecord.jobNumber = fields.jobNumber;
    CDB_OBJs& database = s.components.database;
    const bool connected = database.IsConnected();
    // The read counts as a failure only if the database was connected before it. When it was not,
    // the new job number is kept unchecked.
    if (database.ReadJob(s.state.currentRecord) == 0 && connected) {
        // A job the database does not know is refused here as at the stack's first package.
        s.state.currentRecord = before;
        if (!database.IsConnected())
            return ConnectionLost;
        refusal = QStringLiteral("Unbekannter Auftrag");
        view.ShowMessage(QStringLiteral("Unbekannter Auftrag: %1").arg(fields.jobNumber),
                         QStringLiteral("Neuer Barcode"), msgbox::Stop);
        return Refused;
    }
    // The processOrder texts decide between the two cases: equal goes on under the new number,
    // different halts.
    if (fixedtext::view(s.state.currentRecord.processOrder) != fixedtext::view(before.processOrder)) {
        // The stack keeps its job: every further package of the new product halts again.
        s.state.currentRecord = before;
        s.machine.HaltMachine();
        s.ui.sound(msgbox::Stop);
        // Error 4 in standard mode, 5 in the other modes.
        view.ReportError(s.settings.AppType == static_cast<int>(AppType::Standard) ? 4 : 5);
        view.SetErrMsg(QStringLiteral("Neues Produkt. Maschine wird angehalten!"));
        refusal = QStringLiteral("Neues Produkt");
        return Refused;
    }
    // The same product under a new job number: the stack goes on with it.
    s.state.intakeList->jobNumber = static_cast<uint32_t>(fields.jobNumber);
    return Accepted;
}

int BarcodeIntake::ChangeMachine()
{
    s.machine.HaltMachine();
    // Direct packing takes the new machine after halting. The other modes refuse the package with
    // NewMachine.
    if (s.settings.AppType == static_cast<int>(AppType::DirectPacking))
        return Accepted;
    s.ui.sound(msgbox::Stop);
    view.ReportError(s.settings.AppType == static_cast<int>(AppType::Standard) ? 6 : 7);
    view.SetErrMsg(QStringLiteral("Neue Produktionsmaschine. Maschine wird angehalten!"));
    return NewMachine;
}

int BarcodeIntake::ContinueJob(BarcodeFields& fields)
{
    // With no batch, the package is refused before any state changes.
    if (batches.GetBatch(fields) != BatchNumbers::Obtained)
        return NoBatch;
    if (FromPlc()) {
        // The PLC's batch is the job's: the running record keeps its package fields.
        toFixed(s.state.currentRecord.barcode.batch, s.state.batchNumber);
    } else {
        std::memcpy(s.state.currentRecord.barcode.batch, fields.batch, sizeof fields.batch);
        s.state.currentRecord.barcode = fields;
        s.state.batchNumber = fromFixed(fields.batch);
    }
    // While a send to the inkjet is pending, the job record follows each accepted package.
    if (s.state.sendJobToInkjet)
        s.state.jobRecord = s.state.currentRecord;
    s.form.setText(Control::BatchField, s.state.batchNumber);
    return Accepted;
}

void BarcodeIntake::SendJobIfDue()
{
    if (!s.state.sendJobToInkjet)
        return;
    // Only the M600 is given the plates per package and the layout. For other types the flag is
    // just cleared.
    if (s.settings.InkjetType == static_cast<int>(InkjetType::M600)) {
        s.components.m600.SetPiecesPerPackage(toShort(s.state.currentRecord.platesPerPackage));
        view.SendToInkjet(s.state.resendLayout);
    }
    s.state.sendJobToInkjet = false;
}

int BarcodeIntake::AddToQueue(const BarcodeFields& fields)
{
    // The queue's refusal is turned into Refused, with its own journal reason.
    if (queue.AddToQueue(fields))
        return Accepted;
    refusal = QStringLiteral("von der Stapelliste abgelehnt");
    return Refused;
}

void BarcodeIntake::TakeJobIntoList(const BarcodeFields& fields)
{
    // While restoring, the stack's job fields are left as they are.
    if (s.state.restoring)
        return;
    CPrintList& list = *s.state.intakeList;
    const ProductionRecord& record = s.state.currentRecord;
    toFixed(list.articleText, s.state.titleText);
    list.format1 = static_cast<uint32_t>(record.plateFormat1);
    list.format2 = static_cast<uint32_t>(record.plateFormat2);
    fixedtext::set(list.articleNumber, fixedtext::view(record.articleNumber));
    list.jobNumber = static_cast<uint32_t>(fields.jobNumber);
    list.SetPlatesPerPackage(record.platesPerPackage);
    list.SetPackagesPerPallet(record.packagesPerPallet);
}

void BarcodeIntake::ShowWindowTitle()
{
    if (!s.frame)
        return;
    // Emergency mode replaces the machine name in the title with a marker after the article text.
    if (s.emergencyMode)
        s.frame->setWindowTitle(s.state.titleText + QStringLiteral("  ----> NOTFALLMODUS"));
    else
        s.frame->setWindowTitle(QStringLiteral("%1 / %2").arg(fromFixed(s.inkJetParams.machine.name), s.state.titleText));
}

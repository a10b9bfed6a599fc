#include "BarcodeIntake.h"

#include "BarcodeCodec.h"
#include "BatchNumbers.h"
#include "CSettings.h"
#include "CTessanoDoc.h"
#include "FormModel.h"
#include "FormPresenter.h"
#include "FramePort.h"
#include "InkJetParams.h"
#include "Latin1.h"
#include "MachineControl.h"
#include "OperatorUi.h"
#include "PackageQueue.h"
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

int16_t toShort(int value)
{
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

} // namespace

BarcodeIntake::BarcodeIntake(ProductionState& s, const CSettings& cfg, const InkJetParams& p, const bool& emergency,
                             FormModel& f, OperatorUi& u, FramePort* fr, TimerPort& t, CTessanoDoc& d,
                             StationComponents& c, MachineControl& m, PackageQueue& pq, FormPresenter& fp,
                             BatchNumbers& b, ProductionActions a)
    : state(s), settings(cfg), params(p), emergencyMode(emergency), form(f), ui(u), frame(fr), timers(t), doc(d),
      components(c), machine(m), packages(pq), presenter(fp), batches(b), actions(std::move(a))
{
}

BarcodeIntake::~BarcodeIntake() = default;

bool BarcodeIntake::BulkPacking() const
{
    return settings.AppType == static_cast<int>(AppType::BulkPacking);
}

bool BarcodeIntake::FromPlc() const
{
    return settings.AppType == static_cast<int>(AppType::DirectPacking) && !settings.InputFromScanner;
}

bool BarcodeIntake::IsHandEntryLength(const QString& text)
{
    return text.size() == 16 || text.size() == 18;
}

// ---------------------------------------------------------------------------------------
// Scanner and hand entry

void BarcodeIntake::OnScannerBarcode(const QString& text, int16_t /*flag*/)
{
    if (!settings.InputFromScanner)
        return;
    state.barcodeText = text.left(kMaxTextLength);
    form.setText(Control::BarcodeField, state.barcodeText);
    if (OnNewBarcode() != Accepted)
        CountMisread();
}

void BarcodeIntake::CountMisread()
{
    if (BulkPacking())
        return;
    ++state.misreadCount;
    presenter.ShowMisreads();
}

void BarcodeIntake::OnScannerMisread(int16_t flag)
{
    if (!BulkPacking()) {
        actions.setErrMsg(QStringLiteral("Barcode nicht erkannt"));
        ++state.misreadCount;
    }
    // Only a real package of the running job can stand in for the one not read.
    const bool hasJob = state.intakeList->jobNumber != 0
                        && state.currentRecord.barcode.jobNumber == static_cast<int32_t>(state.intakeList->jobNumber);
    const bool overLimit = state.misreadCount > static_cast<long long>(state.maxMisreads);
    if (!state.handEntryOpen && flag != 0 && (overLimit || !hasJob)) {
        actions.postCommand(CommandId::MaxMisreads);
    } else if (hasJob) {
        ShowMisreadAlarm();
        BarcodeFields copy = state.currentRecord.barcode;
        // One unread package, even when the last entry stood for several.
        copy.packageCount = 1;
        copy.done = 0;
        AddToQueue(copy);
    } else {
        actions.reportError(9);
    }
    presenter.ShowMisreads();
}

void BarcodeIntake::EnterBarcodeCommand()
{
    components.scanner.CloseScanner();
    EnterBarcodeByHand();
    ReopenScanner(false);
}

void BarcodeIntake::ReopenScanner(bool again)
{
    const std::weak_ptr<int> guard = alive;
    timers.after(again ? kSecondReopenMs : kReopenMs, [this, guard, again] {
        if (guard.expired() || settings.ScannerPort == 0)
            return;
        const auto port = static_cast<int16_t>(settings.ScannerPort);
        if (again)
            components.scanner.CloseScanner();
        components.scanner.OpenScanner(port, state.scannerMode);
        if (!again)
            ReopenScanner(true);
    });
}

int BarcodeIntake::EnterBarcodeByHand()
{
    if (state.handEntryOpen)
        return 0;
    state.handEntryOpen = true;
    std::optional<QString> typed;
    for (;;) {
        typed = ui.handEntry(HandEntryRequest{settings.MS10Port});
        if (!typed || IsHandEntryLength(*typed))
            break;
        // The dialog stays open for a code of any other length.
        ui.sound(msgbox::Exclamation);
    }
    if (!typed) {
        state.handEntryOpen = false;
        return 0;
    }
    state.barcodeText = *typed;
    if (OnNewBarcode() != Accepted) {
        CountMisread();
        state.handEntryOpen = false;
        return 0;
    }
    form.setText(Control::BarcodeField, state.barcodeText);
    state.handEntryOpen = false;
    return 1;
}

// ---------------------------------------------------------------------------------------
// A new barcode

void BarcodeIntake::ShowMisreadAlarm()
{
    form.setTextColor(Control::ActualMisreadsField, kRed);
    form.setToolTip(Control::ActualMisreadsField, QStringLiteral("Fehllesungen!!"));
    form.setBackground(Control::ActualMisreadsField, kWhite);
}

void BarcodeIntake::ShowMisreadCalm()
{
    form.setTextColor(Control::ActualMisreadsField, kBlack);
    form.setToolTip(Control::ActualMisreadsField, QStringLiteral("Keine Fehllesungen"));
    form.setBackground(Control::ActualMisreadsField, kGrey);
}

int BarcodeIntake::OnNewBarcode()
{
    ShowMisreadCalm();

    BarcodeFields fields;
    std::memset(static_cast<void*>(&fields), 0, sizeof fields);
    // A zero byte would end the code early inside the codec; such a text is no code.
    const QByteArray text = state.barcodeText.toLatin1();
    if (text.contains('\0'))
        return Refused;
    const int check = String2Struct(text.constData(), fields);
    if (fields.jobNumber == 0)
        return Refused;
    fields.checkSumUsed = static_cast<char>(settings.UseCheckSum & 0xFF);
    if (settings.UseCheckSum && check != 0) {
        CountMisread();
        actions.reportError(2);
        actions.setErrMsg(QStringLiteral("Ungültiges Prüfbit!"));
        return check;
    }
    fixedtext::set(fields.codeText, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    fields.packageCount = 1;
    fields.done = 0;

    CPrintList& list = *state.intakeList;
    int result = Accepted;
    if (list.jobNumber == 0) {
        // The machine belongs to the package that starts the job; a refused one leaves none.
        const uint32_t machineBefore = list.machineNumber;
        if (list.machineNumber == 0)
            list.machineNumber = static_cast<uint32_t>(CPrintList::ReduceMachineNumber(fields.machineNo));
        result = StartJob(fields);
        if (result != Accepted) {
            list.machineNumber = machineBefore;
            return result;
        }
    } else if (state.currentRecord.jobNumber != fields.jobNumber) {
        result = ChangeJob(fields);
    } else if (list.machineNumber != static_cast<uint32_t>(CPrintList::ReduceMachineNumber(fields.machineNo))) {
        result = ChangeMachine();
        if (result == Accepted)
            list.machineNumber = static_cast<uint32_t>(CPrintList::ReduceMachineNumber(fields.machineNo));
    } else {
        result = ContinueJob(fields);
    }
    if (result != Accepted)
        return result;

    SendJobIfDue();
    machine.StartProduction();
    actions.setErrMsg(QStringLiteral("Barcode eingelesen"));
    state.misreadCount = 0;
    presenter.ShowMisreads();
    return AddToQueue(fields);
}

bool BarcodeIntake::PlcBatch(BarcodeFields& fields)
{
    if (BatchNumbers::IsValid(state.batchNumber)) {
        toFixed(state.currentRecord.barcode.batch, state.batchNumber);
        toFixed(fields.batch, state.batchNumber);
        return true;
    }
    return batches.GetBatch(fields);
}

int BarcodeIntake::StartJob(BarcodeFields& fields)
{
    // A refused package leaves the job data as they were.
    const ProductionRecord before = state.currentRecord;
    const int result = TryStartJob(fields);
    if (result != Accepted)
        state.currentRecord = before;
    return result;
}

int BarcodeIntake::TryStartJob(BarcodeFields& fields)
{
    state.currentRecord.jobNumber = fields.jobNumber;
    CDB_OBJs& database = components.database;
    if (database.IsConnected() && database.ReadJob(state.currentRecord) == 0) {
        actions.showMessage(QStringLiteral("Unbekannter Auftrag: %1").arg(fields.jobNumber),
                            QStringLiteral("Neuer Barcode"), msgbox::Stop);
        return Refused;
    }

    if (state.batchTyped && BatchNumbers::IsValid(state.batchNumber))
        toFixed(fields.batch, state.batchNumber);
    else if (!batches.GetBatch(fields))
        return NoBatchAtStart;

    if (FromPlc()) {
        if (!PlcBatch(fields))
            return NoBatchFromPlc;
    } else if (!BatchNumbers::IsValid(state.batchNumber)) {
        // The operator is invited to type the batch number in the form.
        actions.post([this] { batches.OnChangeClicked(); });
    }

    std::memcpy(state.currentRecord.barcode.batch, fields.batch, sizeof fields.batch);
    state.batchNumber = fromFixed(fields.batch);
    state.currentRecord.barcode = fields;
    form.setText(Control::BatchField, state.batchNumber);
    state.titleText = fromFixed(state.currentRecord.articleText);

    if (!(FromPlc() && state.jobRecord.jobNumber != 0))
        state.jobRecord = state.currentRecord;

    doc.SetPathName(packages.StatePath());
    ShowWindowTitle();
    TakeJobIntoList(fields);
    form.setText(Control::PackUnitEdit, QString::number(state.currentRecord.platesPerPackage));
    presenter.ShowMembers();
    state.sendJobToInkjet = true;
    state.resendLayout = true;
    return Accepted;
}

int BarcodeIntake::ChangeJob(const BarcodeFields& fields)
{
    const ProductionRecord before = state.currentRecord;
    state.currentRecord.jobNumber = fields.jobNumber;
    components.database.ReadJob(state.currentRecord);
    if (fixedtext::view(state.currentRecord.processOrder) != fixedtext::view(before.processOrder)) {
        // The stack keeps its job: every further package of the new product halts again.
        state.currentRecord = before;
        machine.HaltMachine();
        ui.sound(msgbox::Stop);
        actions.reportError(settings.AppType == static_cast<int>(AppType::Standard) ? 4 : 5);
        actions.setErrMsg(QStringLiteral("Neues Produkt. Maschine wird angehalten!"));
        return Refused;
    }
    // The same product under a new job number: the stack goes on with it.
    state.intakeList->jobNumber = static_cast<uint32_t>(fields.jobNumber);
    return Accepted;
}

int BarcodeIntake::ChangeMachine()
{
    machine.HaltMachine();
    if (settings.AppType == static_cast<int>(AppType::DirectPacking))
        return Accepted;
    ui.sound(msgbox::Stop);
    actions.reportError(settings.AppType == static_cast<int>(AppType::Standard) ? 6 : 7);
    actions.setErrMsg(QStringLiteral("Neue Produktionsmaschine. Maschine wird angehalten!"));
    return NewMachine;
}

int BarcodeIntake::ContinueJob(BarcodeFields& fields)
{
    if (state.batchTyped && BatchNumbers::IsValid(state.batchNumber))
        toFixed(fields.batch, state.batchNumber);
    else if (!batches.GetBatch(fields))
        return NoBatch;

    if (FromPlc()) {
        if (!PlcBatch(fields))
            return NoBatchFromPlc;
    } else {
        std::memcpy(state.currentRecord.barcode.batch, fields.batch, sizeof fields.batch);
        state.currentRecord.barcode = fields;
        state.batchNumber = fromFixed(fields.batch);
    }
    if (state.sendJobToInkjet)
        state.jobRecord = state.currentRecord;
    form.setText(Control::BatchField, state.batchNumber);
    return Accepted;
}

void BarcodeIntake::SendJobIfDue()
{
    if (!state.sendJobToInkjet)
        return;
    if (settings.InkjetType == static_cast<int>(InkjetType::M600)) {
        components.m600.SetPiecesPerPackage(toShort(state.currentRecord.platesPerPackage));
        actions.sendToInkjet(state.resendLayout);
    }
    state.sendJobToInkjet = false;
}

int BarcodeIntake::AddToQueue(const BarcodeFields& fields)
{
    return packages.AddToQueue(fields) ? Accepted : Refused;
}

void BarcodeIntake::TakeJobIntoList(const BarcodeFields& fields)
{
    if (state.restoring)
        return;
    CPrintList& list = *state.intakeList;
    const ProductionRecord& record = state.currentRecord;
    toFixed(list.articleText, state.titleText);
    list.format1 = static_cast<uint32_t>(record.plateFormat1);
    list.format2 = static_cast<uint32_t>(record.plateFormat2);
    fixedtext::set(list.articleNumber, fixedtext::view(record.articleNumber));
    list.jobNumber = static_cast<uint32_t>(fields.jobNumber);
    list.SetPlatesPerPackage(record.platesPerPackage);
    list.SetPackagesPerPallet(record.packagesPerPallet);
}

void BarcodeIntake::ShowWindowTitle()
{
    if (!frame)
        return;
    if (emergencyMode)
        frame->setWindowTitle(state.titleText + QStringLiteral("  ----> NOTFALLMODUS"));
    else
        frame->setWindowTitle(QStringLiteral("%1 / %2").arg(fromFixed(params.machine.name), state.titleText));
}

/*
 * Turns the PLC's notifications into production steps on the shared ProductionState. An announced
 * job waits in pendingJob and jobRecord, and NewInlineJob later moves it into currentRecord,
 * builds its package code and writes its header onto the stack lists. Mark and done notifications
 * decode the time code into the current package and stamp the batch number into it. Stack-count
 * and pallet-full notifications bring the stack lists to the PLC's counts and trigger the direct
 * ticket print, while batch notifications hold a batch in pendingBatch until it is applied. The
 * job and package handlers return at once when input comes from the scanner.
 */
#include "PlcJobIntake.h"

#include "BarcodeCodec.h"
#include "BatchNumbers.h"
#include "CSettings.h"
#include "ClockPort.h"
#include "FixedText.h"
#include "FormModel.h"
#include "FormPresenter.h"
#include "FramePort.h"
#include "InkJetParams.h"
#include "IntakeQueue.h"
#include "JournalEvent.h"
#include "Latin1.h"
#include "LogCategories.h"
#include "OperatorUi.h"
#include "ProductionRecord.h"
#include "ProductionState.h"
#include "StationComponents.h"
#include "StateFiles.h"
#include "StationServices.h"
#include "StationTypes.h"
#include "StationView.h"

#include <QDate>

#include <algorithm>

PlcJobIntake::PlcJobIntake(const StationServices& services, StationView& v, BatchNumbers& b, IntakeQueue& q)
    : s(services), view(v), batches(b), queue(q)
{
}

bool PlcJobIntake::FromPlc() const
{
    // With InputFromScanner set, every handler that asks FromPlc does nothing.
    return !s.settings.InputFromScanner;
}

void PlcJobIntake::Decode(BarcodeFields& fields, int quarterHour, int32_t timeCode) const
{
    DecodeTimeCode(quarterHour, timeCode, s.clock.now().date().year(), fields);
}

void PlcJobIntake::ShowBarcodeText()
{
    s.form.setText(Control::BarcodeField, s.state.barcodeText);
}

void PlcJobIntake::TakeBatchIntoPackage(BarcodeFields& fields) const
{
    // The inkjet prints the code text: on this line it is the batch number.
    toFixed(fields.batch, s.state.batchNumber);
    toFixed(fields.codeText, s.state.batchNumber);
}

PlcJobIntake::Found PlcJobIntake::FindJob(ProductionRecord& record, const QString& caption)
{
    CDB_OBJs& database = s.components.database;
    if (!database.IsConnected()) {
        view.ShowMessage(QStringLiteral("Keine Verbindung zur Datenbank!\nKann Auftrag nicht verarbeiten!"), caption,
                         msgbox::Information);
        return Found::NoDatabase;
    }
    // A negative result is the database's error code, shown in the message and the journal; zero
    // or above counts as found.
    const short found = database.FindJob(record);
    if (found < 0) {
        view.ShowMessage(QStringLiteral("Konnte Auftrag nicht finden!\nFehler: %1").arg(found),
                         QStringLiteral("Auftrag %1").arg(record.jobNumber), msgbox::Stop, true);
        JournalEvent(lcPlc()).job(record.jobNumber).reason(QStringLiteral("Fehler %1").arg(found))
            .warning(QStringLiteral("Auftrag der SPS nicht gefunden"));
        return Found::Unknown;
    }
    return Found::Yes;
}

// ---------------------------------------------------------------------------------------
// Jobs

void PlcJobIntake::OnNewJobSimaticwctrl(int32_t jobNumber)
{
    if (!FromPlc())
        return;
    ProductionState& st = s.state;
    // The announced job lives in pendingJob and jobRecord; currentRecord stays untouched until
    // NewInlineJob takes the job over.
    st.pendingJob = jobNumber;
    BarcodeFields& package = st.jobRecord.barcode;
    package.extraNumber = 0;
    package.jobNumber = jobNumber;
    fixedtext::set(package.codeText, {});
    int16_t quarterHour = 0;
    int32_t timeCode = 0;
    s.components.plc.ReadJobCode(quarterHour, timeCode);
    Decode(package, quarterHour, timeCode);
    st.jobRecord.jobNumber = jobNumber;
    JournalEvent(lcPlc()).job(jobNumber).info(QStringLiteral("Auftrag von der SPS angekündigt"));

    // A failed lookup returns with pendingJob still set, so the job can still be taken over later
    // by its number.
    if (FindJob(st.jobRecord, QStringLiteral("OnNewJobSimaticwctrl()")) != Found::Yes)
        return;
    // The inkjet marks the announced job from its first package on.
    if (BatchNumbers::IsValid(st.pendingBatch))
        toFixed(package.batch, st.pendingBatch);
    else if (BatchNumbers::IsValid(st.batchNumber))
        toFixed(package.batch, st.batchNumber);
    else
        batches.GetBatch(package);
    // By here the package batch has been taken from the PLC's pending batch first, then from the
    // running batch, and only otherwise from BatchNumbers::GetBatch.
    if (st.inkjetPresent)
        view.SendToInkjet(true);
    // With no job in production the announced job starts now instead of waiting for notification
    // 11 or a full pallet, though TakePendingJob still refuses while the intake list holds more
    // than kTakeOverEntries entries.
    if (st.currentRecord.jobNumber == 0)
        TakePendingJob();
}

void PlcJobIntake::TakePendingJob()
{
    ProductionState& st = s.state;
    // More than kTakeOverEntries entries means the running stack is not nearly empty: with 5
    // entries and the limit 4 the job keeps waiting.
    if (!FromPlc() || st.intakeList->entries.size() > kTakeOverEntries)
        return;
    StartWaitingJob();
}

void PlcJobIntake::StartWaitingJob()
{
    ProductionState& st = s.state;
    if (st.pendingJob == 0)
        return;
    // Copied before NewInlineJob, which returns early for scanner input without clearing
    // pendingJob; the clearing below covers that path.
    const long job = st.pendingJob;
    NewInlineJob(job);
    st.pendingJob = 0;
}

void PlcJobIntake::NewInlineJob(long jobNumber)
{
    if (!FromPlc())
        return;
    ProductionState& st = s.state;
    const bool secondStacker = s.settings.Ableger2 != 0;
    CPrintList& fresh = secondStacker ? st.stackList1 : st.stackList2;
    // The Reset loses any done packages still on that list, so their count goes to the journal
    // first.
    if (const int dropped = fresh.CountPackages(true); dropped > 0)
        JournalEvent(lcPlc()).job(fresh.jobNumber).count(dropped)
            .warning(QStringLiteral("Neuer Auftrag der SPS: Liste des Ablegers mit gezählten Paketen geleert"));
    fresh.Reset();

    ProductionRecord& current = st.currentRecord;
    BarcodeFields& package = current.barcode;
    package.extraNumber = 0;
    package.jobNumber = 0;
    fixedtext::set(package.codeText, {});
    st.barcodeText.clear();
    int16_t quarterHour = 0;
    int32_t timeCode = 0;
    s.components.plc.ReadJobCode(quarterHour, timeCode);
    // The package is rebuilt from scratch: extra number, job number and code text are cleared
    // before the PLC's job code is decoded, so nothing of the previous job stays in the code.
    Decode(package, quarterHour, timeCode);

    // pendingJob is cleared before the lookup, so a job whose lookup fails is not started again
    // from here.
    st.pendingJob = 0;
    current.jobNumber = static_cast<int32_t>(jobNumber);
    package.jobNumber = static_cast<int32_t>(jobNumber);
    // The code text is built twice: here with the job number only, so the field shows it even if
    // the lookup fails, and again below once the batch and code kind 4 are set.
    Struct2String(package.codeText, package);
    st.barcodeText = fromFixed(package.codeText);
    ShowBarcodeText();

    switch (FindJob(current, QStringLiteral("NewInlineJob()"))) {
    case Found::Yes:
        break;
    case Found::NoDatabase:
        return;  // the job stays in production by its number; its data follow the database
    case Found::Unknown:
        // An unknown job leaves no job in production, so a later announcement starts at once
        // through OnNewJobSimaticwctrl.
        current.jobNumber = 0;
        return;
    }
    s.presenter.ShowPlatesPerPackage(current.platesPerPackage);
    // The PLC takes a 16-bit value, so the count is clamped to the int16_t range: 40000 plates
    // would be sent as 32767.
    s.components.plc.SetPiecesPerPackage(static_cast<int16_t>(std::clamp(current.platesPerPackage, -32768, 32767)));

    if (BatchNumbers::IsValid(st.batchNumber))
        toFixed(package.batch, st.batchNumber);
    else
        batches.GetBatch(package);

    s.form.setVisible(Control::ArticleVariantEdit, false);
    package.codeKind = 4;
    Struct2String(package.codeText, package);
    st.barcodeText = fromFixed(package.codeText);
    ShowBarcodeText();
    st.titleText = fromFixed(current.articleText);
    package.done = 1;

    // The job's header on the stack (both stacks with a second stacker).
    const auto takeHeader = [&current, &package](CPrintList& list) {
        list.SetPlatesPerPackage(current.platesPerPackage);
        list.SetPackagesPerPallet(current.packagesPerPallet);
        list.format1 = static_cast<uint32_t>(current.plateFormat1);
        list.format2 = static_cast<uint32_t>(current.plateFormat2);
        list.machineNumber = static_cast<uint32_t>(package.machineNo);
        list.jobNumber = static_cast<uint32_t>(current.jobNumber);
        fixedtext::set(list.articleNumber, fixedtext::view(current.articleNumber));
        fixedtext::set(list.articleText, fixedtext::view(current.articleText));
        BarcodeFields entry = package;
        list.Add(entry, 0, 1);
    };
    takeHeader(st.stackList1);
    if (secondStacker)
        takeHeader(st.stackList2);

    // jobRecord now follows the job in production, so later mark and done notifications see a
    // nonzero jobNumber and keep its data.
    st.jobRecord = current;
    if (s.frame)
        s.frame->setWindowTitle(QStringLiteral("%1 / %2").arg(fromFixed(s.inkJetParams.machine.name), st.titleText));
    if (s.settings.InkjetType == static_cast<int>(InkjetType::M600))
        view.SendToInkjet(true);
    s.presenter.ShowMembers();
    JournalEvent(lcPlc()).job(current.jobNumber).info(QStringLiteral("Auftrag der SPS in Produktion"));
}

// ---------------------------------------------------------------------------------------
// Packages

void PlcJobIntake::OnPlcMarkData(int16_t quarterHour, int32_t timeCode)
{
    // A zero time code carries no package and is ignored.
    if (!FromPlc() || timeCode == 0)
        return;
    ProductionState& st = s.state;
    BarcodeFields& package = st.currentRecord.barcode;
    Decode(package, quarterHour, timeCode);
    st.barcodeText = fromFixed(package.codeText);
    ShowBarcodeText();
    // Without a batch number nothing is marked: the package would carry no batch.
    if (!BatchNumbers::IsValid(st.batchNumber))
        return;
    TakeBatchIntoPackage(package);
    // The article comes from the database only when the record has none yet.
    if (fixedtext::empty(st.currentRecord.articleNumber))
        s.components.database.FillArticle(st.currentRecord);
    st.barcodeText = fromFixed(package.codeText);
    ShowBarcodeText();
    // With no announced job, the first marked package makes the current record the job record.
    if (st.jobRecord.jobNumber == 0) {
        st.jobRecord = st.currentRecord;
    } else {
        // The announced job keeps its data; the package's time code is the running one.
        BarcodeFields& marked = st.jobRecord.barcode;
        Decode(marked, quarterHour, timeCode);
        Struct2String(marked.codeText, package);
    }
    view.SendToInkjet(false);
}

void PlcJobIntake::OnPlcPackagesDone(int16_t quarterHour, int32_t timeCode, int16_t count)
{
    if (!FromPlc() || timeCode == 0)
        return;
    // Counts above kCountLimit are taken as a single package: 250 gives 1, while 200 stays 200.
    const int made = count > kCountLimit ? 1 : count;
    ProductionState& st = s.state;
    BarcodeFields& package = st.currentRecord.barcode;
    Decode(package, quarterHour, timeCode);
    if (!BatchNumbers::IsValid(st.batchNumber))
        return;
    TakeBatchIntoPackage(package);
    if (st.jobRecord.jobNumber == 0)
        st.jobRecord = st.currentRecord;
    else
        st.jobRecord.barcode.quarterHour = quarterHour;
    view.SendToInkjet(false);
    // Tops the intake list up to `made` as counted by CountPackages(false), so it adds no fixed
    // amount: with 3 already there and made 3, nothing is added.
    while (st.intakeList->CountPackages(false) < made) {
        const int before = st.intakeList->CountPackages(false);
        AddMarkedPackage(false);
        if (st.intakeList->CountPackages(false) == before)
            break;  // the list took nothing more: no endless loop
    }
}

void PlcJobIntake::AddMarkedPackage(bool withRow)
{
    BarcodeFields package = s.state.currentRecord.barcode;
    package.packageCount = 1;
    package.done = 0;
    // With its queue row as a package taken in; without, only on the stack's list.
    const bool added = withRow ? queue.AddToQueue(package) : s.state.intakeList->Add(package, 0, 0) != 0;
    // When the queue or the list refuses the package, neither the display update nor the
    // PackageDone command follows.
    if (!added)
        return;
    s.presenter.ShowMembers();
    view.SendCommand(CommandId::PackageDone);
}

// ---------------------------------------------------------------------------------------
// Stacks and pallets

void PlcJobIntake::OnPlcPalletFull(int stack, int16_t count)
{
    ProductionState& st = s.state;
    // Stack 1 always completes its pallet; any other stack number does so only with a second
    // stacker.
    if (stack == 1) {
        st.printList = &st.stackList1;
        CompletePallet(count);
        return;
    }
    if (s.settings.Ableger2) {
        st.printList = &st.stackList2;
        CompletePallet(count);
        return;
    }
    // Without a second stacker this is the moment for a waiting job.
    StartWaitingJob();
}

void PlcJobIntake::CompletePallet(int count)
{
    ProductionState& st = s.state;
    CPrintList& list = *st.printList;
    // Fills the list up to the PLC's count with done copies of the current package, each with a
    // package count of at least 1; the current record itself stays marked done afterwards.
    while (list.CountPackages(true) < count) {
        const int before = list.CountPackages(true);
        st.currentRecord.barcode.done = 1;
        BarcodeFields entry = st.currentRecord.barcode;
        entry.packageCount = std::max(entry.packageCount, 1);
        list.Add(entry, 0, 0);
        if (list.CountPackages(true) == before)
            break;  // the list took nothing more: no endless loop
    }
    JournalEvent(lcPlc()).job(list.jobNumber).count(count).info(QStringLiteral("Palette von der SPS voll gemeldet"));
    // The ticket at once, without the printer dialog.
    view.SendCommand(CommandId::PrintDirect);
    if (list.entryCount != 0) {
        // Neither handed over nor kept for the database (the print told why): the stack stays
        // as it is, and a waiting job must not take it over.
        JournalEvent(lcPlc()).job(list.jobNumber).count(list.CountPackages(true))
            .warning(QStringLiteral("Volle Palette nicht übergeben, Stapel bleibt"));
        return;
    }
    StartWaitingJob();
}

void PlcJobIntake::SyncStackCount(int stack, long count)
{
    ProductionState& st = s.state;
    const bool secondStacker = s.settings.Ableger2 != 0;
    if (stack == 1) {
        st.intakeList = &st.stackList1;
    } else {
        const int appType = s.settings.AppType;
        // Stack 2 is followed only with a second stacker and an application type other than
        // Standard or SemiAutomatic; otherwise the notification is dropped and intakeList stays
        // where it was.
        if (!secondStacker || appType == static_cast<int>(AppType::Standard)
            || appType == static_cast<int>(AppType::SemiAutomatic))
            return;
        st.intakeList = &st.stackList2;
    }
    // Counts above kCountLimit and negative counts read as 0: 250 gives 0, -3 gives 0, 17 stays
    // 17.
    const long wanted = count > kCountLimit ? 0 : std::max(count, 0L);
    const BarcodeFields& package = st.currentRecord.barcode;
    // Code kind 1 without an extra number, or code kind 3 without a job number, stops the sync
    // before any list changes.
    if ((package.codeKind == 1 && package.extraNumber == 0) || (package.codeKind == 3 && package.jobNumber == 0))
        return;

    CPrintList& list = *st.intakeList;
    long done = list.CountPackages(true);
    if (secondStacker && done > wanted) {
        // The PLC has emptied the stack.
        list.Reset();
        done = 0;
    }
    // At an empty stack or a zero count, the batch is stamped into the package and shown; without
    // a valid batch the whole sync stops here, before counts or files change.
    if (done == 0 || wanted == 0) {
        if (!BatchNumbers::IsValid(st.batchNumber))
            return;
        TakeBatchIntoPackage(st.currentRecord.barcode);
        if (st.jobRecord.jobNumber == 0)
            st.jobRecord = st.currentRecord;
        view.SendToInkjet(false);
        s.form.setText(Control::BatchField, st.batchNumber);
    }
    // Only with a single stacker are surplus packages taken back, one per step: the last done
    // entry, or else RemoveEntry with the sequence of the queue's first row (0 with an empty
    // queue), and the queue's first row is dropped each step.
    if (!secondStacker) {
        while (done > wanted) {
            if (!list.RemoveLastDone(1)) {
                const int first = s.queue.count() > 0 ? s.queue.sequenceAt(0) : 0;
                list.RemoveEntry(0, first);
            }
            if (s.queue.count() > 0)
                s.queue.removeAt(0);
            --done;
        }
    }
    // Each missing package as one taken in and marked at once. (The running package code
    // is the batch number on this line, which the barcode check would refuse: the package
    // is taken from the running record instead.)
    while (done < wanted) {
        const int before = list.CountPackages(true);
        AddMarkedPackage(true);
        if (list.CountPackages(true) == before)
            break;  // nothing was added: the count cannot be reached this way
        ++done;
    }
    // printedCount ends at the count actually reached, which is below wanted when the list stopped
    // taking packages.
    st.printedCount = static_cast<int>(done);
    s.presenter.ShowPrintedCount();
    // Packages taken back are gone from the file too: a restart must not bring them back.
    s.files.Save();
}

// ---------------------------------------------------------------------------------------
// Batch numbers

void PlcJobIntake::OnPlcBatch(const QString& batch)
{
    // A null string means the PLC sent no text; an empty but non-null string is still stored as
    // pending.
    if (batch.isNull())
        return;
    ProductionState& st = s.state;
    st.pendingBatch = batch;
    // A batch that arrives while none is valid is applied at once; otherwise it waits in
    // pendingBatch for notification 12.
    if (!BatchNumbers::IsValid(st.batchNumber))
        ApplyPlcBatch();
    // With an inkjet, the job record carries the new batch right away, even while the running
    // batch stays unchanged.
    if (st.inkjetPresent) {
        toFixed(st.jobRecord.barcode.batch, batch);
        view.SendToInkjet(false);
    }
}

void PlcJobIntake::ApplyPlcBatch()
{
    ProductionState& st = s.state;
    // An empty pending batch keeps the running one, and either way the field, both records and the
    // inkjet get the running batch again.
    if (!st.pendingBatch.isEmpty()) {
        st.batchNumber = st.pendingBatch;
        st.pendingBatch.clear();
    }
    s.form.setText(Control::BatchField, st.batchNumber);
    toFixed(st.currentRecord.barcode.batch, st.batchNumber);
    toFixed(st.jobRecord.barcode.batch, st.batchNumber);
    if (st.inkjetPresent)
        view.SendToInkjet(false);
}

void PlcJobIntake::SimulatePackage()
{
    BarcodeFields& package = s.state.currentRecord.barcode;
    // A zero extra number would make SyncStackCount drop the package for code kind 1, so it is
    // filled first.
    if (package.extraNumber == 0)
        package.extraNumber = 11111;
    // Asks stack 1 for one package more than the intake list counted before the call, and
    // SyncStackCount adds it through the queue.
    SyncStackCount(1, s.state.intakeList->CountPackages(false) + 1L);
}

void PlcJobIntake::RequestJobData()
{
    s.components.plc.RequestJobData();
}

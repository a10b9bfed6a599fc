/*
 * Decides each package's batch number and keeps the form's batch field in step with it. GetBatch
 * tries four sources in turn: the PLC's job data, a number the operator typed, the database, and
 * last the dialog. The dialog loops until a valid number is stored or the operator gives up.
 * Editing the field sets state.batchNumber and batchTyped at once, sends the new number to the
 * inkjet or the label side, and restarts a 5-second timer. When that timer fires, the field turns
 * read-only again and ApplyBatchToQueue copies the number into the queued entries and saves the
 * state file.
 */
#include "BatchNumbers.h"

#include "CSettings.h"
#include "FormModel.h"
#include "FormTimers.h"
#include "InkJetParams.h"
#include "LabelPrinting.h"
#include "Latin1.h"
#include "OperatorUi.h"
#include "IntakeQueue.h"
#include "StateFiles.h"
#include "StationServices.h"
#include "StationView.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "StationComponents.h"
#include "StationTypes.h"
#include "TimerPort.h"

namespace {

// Direct packing fed by the PLC rather than a scanner; on such a station the batch comes only from
// the PLC's job data.
bool fromPlc(const CSettings& settings)
{
    return settings.AppType == static_cast<int>(AppType::DirectPacking) && !settings.InputFromScanner;
}

// A fixed batch field counts as filled only when its text has exactly kLength (10) characters; a
// shorter text, such as an empty field, fails.
bool hasBatch(const BarcodeFields& fields)
{
    return fixedtext::length(fields.batch) == static_cast<std::size_t>(BatchNumbers::kLength);
}

} // namespace

BatchNumbers::BatchNumbers(const StationServices& services, StationView& v, IntakeQueue& q, LabelPrinting& l)
    : s(services), view(v), intake(q), labels(l)
{
}

BatchNumbers::Outcome BatchNumbers::GetBatch(BarcodeFields& fields)
{
    // A PLC-fed station uses neither the database nor the dialog: a valid stored number is copied
    // in, or else the package is held as WaitingForPlc.
    if (fromPlc(s.settings)) {
        if (IsValid(s.state.batchNumber)) {
            toFixed(fields.batch, s.state.batchNumber);
            return Obtained;
        }
        // The PLC sends the job data again, with the batch number; the package waits.
        view.PostCommand(CommandId::RequestPlcJob);
        return WaitingForPlc;
    }
    // A typed number wins over the database and is also written into the current record, so the
    // marking carries it.
    if (s.state.batchTyped && IsValid(s.state.batchNumber)) {
        toFixed(fields.batch, s.state.batchNumber);
        toFixed(s.state.currentRecord.barcode.batch, s.state.batchNumber);
        return Obtained;
    }
    CDB_OBJs& database = s.components.database;
    bool offline = !database.IsConnected();
    // lost is true in two cases: the database is not connected but still bound outside emergency
    // mode, or a read failed and the connection is gone afterwards. A failed read with the
    // connection still up means no batch is stored, and the code goes on to ask.
    const bool lost = offline ? database.IsBound() && !s.emergencyMode
                              : database.ReadBatch(fields) < 0 && !database.IsConnected();
    if (lost) {
        // Lost while asking: no batch is known then, which is not the same as none stored.
        if (!view.ConnectionLost())
            return Refused;
        offline = true;
    }
    // Offline, the last known state.batchNumber fills the field; if that is not 10 characters the
    // check below fails and the operator is asked.
    if (offline)
        toFixed(fields.batch, s.state.batchNumber);
    if (hasBatch(fields)) {
        // A batch read from the database becomes the station's current one, so a later offline
        // package can reuse it.
        s.state.batchNumber = fromFixed(fields.batch);
        return Obtained;
    }
    AskForBatch(fields);
    // The dialog can end without a valid batch (a cancel, or a failed store that cleared the
    // field), and that shows here as Refused.
    return hasBatch(fields) ? Obtained : Refused;
}

void BatchNumbers::AskForBatch(BarcodeFields& fields)
{
    const QString code = fromFixed(fields.codeText);
    const BatchRequest request{fields.jobNumber, fields.day, fields.month, fields.year, fields.quarterHour};
    // Each round shows the dialog once. A cancel asks whether to retry, a wrong length repeats the
    // dialog after its message, and a failed CreateBatch asks Retry or Cancel.
    for (;;) {
        const std::optional<QString> typed = s.ui.batchDialog(request);
        if (!typed) {
            const int answer = s.ui.messageBox(
                QStringLiteral("Kann den aktuellen Barcode: '%1' ohne Batchnummer nicht verarbeiten\nWiederholen?")
                    .arg(code),
                QStringLiteral("CTessanoView::GetBatch()"), msgbox::OkCancel);
            if (answer != msgbox::IdOk)
                return;
            continue;
        }
        if (!AcceptTyped(*typed))
            continue;
        toFixed(fields.batch, *typed);
        // Without a database there is nowhere to store it; the station packs on with it.
        if (!s.components.database.IsConnected() || s.components.database.CreateBatch(fields) == 0)
            return;
        const int answer = view.ShowMessage(
            QStringLiteral("Anlegen der Batchnummer: '%1' für den Barcode: '%2' war nicht erfolgreich!\nWiederholen?")
                .arg(*typed, code),
            QStringLiteral("GetBatch()"), msgbox::Question | msgbox::RetryCancel);
        // A batch the database did not take must not pass as obtained.
        fixedtext::set(fields.batch, {});
        if (answer != msgbox::IdRetry)
            return;
    }
}

bool BatchNumbers::AcceptTyped(const QString& typed)
{
    if (IsValid(typed))
        return true;
    // Any invalid length is above or below 10: 12 typed characters read "Zu lang(12)", 8 read "Zu
    // kurz(8)".
    const bool tooLong = typed.size() > kLength;
    s.ui.messageBox(QStringLiteral("Die Batchnummer: %1 scheint nicht gültig zu sein.\n%2(%3)")
                      .arg(typed, tooLong ? QStringLiteral("Zu lang") : QStringLiteral("Zu kurz"))
                      .arg(typed.size()),
                  QStringLiteral("Batchnummer einlesen"), msgbox::Stop);
    return false;
}

void BatchNumbers::ApplyBatchToQueue()
{
    CPrintList& list = *s.state.intakeList;
    bool changed = false;
    // Rows are matched to list entries by sequence number; a row with a negative sequence number
    // or without a list entry is skipped and keeps its batch.
    for (int row = 0; row < s.queue.count(); ++row) {
        const int sequenceNo = s.queue.sequenceAt(row);
        if (sequenceNo < 0)
            continue;
        const int index = list.FindBySequence(sequenceNo);
        if (index < 0)
            continue;
        BarcodeFields& entry = list.entries[static_cast<std::size_t>(index)];
        toFixed(entry.batch, s.state.batchNumber);
        // The on-screen row is rebuilt from the updated entry so that its batch column shows the
        // new number.
        s.queue.updateRow(row, intake.RowFor(entry));
        changed = true;
    }
    // The queued packages carry the new batch across a restart, too.
    if (changed)
        s.files.Save();
}

void BatchNumbers::OnChangeClicked()
{
    s.form.setEnabled(Control::BatchField, true);
    s.form.setReadOnly(Control::BatchField, false);
    s.form.requestFocus(Control::BatchField);
    // Its 10 characters are selected: what the operator types replaces them.
    s.form.requestSelectAll(Control::BatchField);
}

void BatchNumbers::OnFieldContextClick()
{
    s.form.setReadOnly(Control::BatchField, false);
    // If nothing is typed within 5 seconds, OnEditTimer turns the field read-only again.
    s.form.setMaxLength(Control::BatchField, kLength);
    s.timers.start(formtimer::BatchEdit, kEditMs);
}

void BatchNumbers::OnFieldEdited(const QString& typed)
{
    // A stale widget may still report input into the read-only field.
    if (s.form.state(Control::BatchField).readOnly)
        return;
    // The timer stays stopped while the text is invalid, so the field stays open until all 10
    // characters are in; only a valid text restarts the 5-second window.
    s.timers.stop(formtimer::BatchEdit);
    // An upper-case field of at most 10 characters.
    const QString text = typed.left(kLength).toUpper();
    if (text != typed)
        s.form.setText(Control::BatchField, text);
    if (!IsValid(text))
        return;
    s.timers.start(formtimer::BatchEdit, kEditMs);
    // Entering the number already in use changes nothing and sends nothing.
    if (text == s.state.batchNumber)
        return;
    s.state.batchTyped = true;
    s.state.batchNumber = text;
    toFixed(s.state.currentRecord.barcode.batch, text);
    // With an inkjet, the current record becomes the job record and is sent without force; without
    // one, the label side handles the typed batch.
    if (s.state.inkjetPresent) {
        s.state.jobRecord = s.state.currentRecord;
        view.SendToInkjet(false);
    } else {
        labels.OnBatchTyped();
    }
}

void BatchNumbers::OnEditTimer()
{
    s.form.setReadOnly(Control::BatchField, true);
    s.timers.stop(formtimer::BatchEdit);
    // Only a typed, valid batch reaches the queue; a batch from the database or the PLC stays in
    // the entries as they were taken.
    if (s.state.batchTyped && IsValid(s.state.batchNumber))
        ApplyBatchToQueue();
}

#include "BatchNumbers.h"

#include "CSettings.h"
#include "FormModel.h"
#include "FormTimers.h"
#include "InkJetParams.h"
#include "Latin1.h"
#include "OperatorUi.h"
#include "PackageQueue.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "StationComponents.h"
#include "StationTypes.h"
#include "TimerPort.h"

namespace {

bool fromPlc(const CSettings& settings)
{
    return settings.AppType == static_cast<int>(AppType::DirectPacking) && !settings.InputFromScanner;
}

bool hasBatch(const BarcodeFields& fields)
{
    return fixedtext::length(fields.batch) == static_cast<std::size_t>(BatchNumbers::kLength);
}

} // namespace

BatchNumbers::BatchNumbers(ProductionState& s, const CSettings& cfg, const InkJetParams& p, FormModel& f,
                           OperatorUi& u, TimerPort& t, StationComponents& c, QueueModel& q, PackageQueue& pq,
                           ProductionActions a)
    : state(s), settings(cfg), params(p), form(f), ui(u), timers(t), components(c), queue(q), packages(pq),
      actions(std::move(a))
{
}

bool BatchNumbers::GetBatch(BarcodeFields& fields)
{
    if (fromPlc(settings)) {
        if (IsValid(state.batchNumber)) {
            toFixed(fields.batch, state.batchNumber);
            return true;
        }
        // The PLC sends the job data again, with the batch number; the package waits.
        actions.postCommand(CommandId::RequestPlcJob);
        return false;
    }
    if (state.batchTyped && IsValid(state.batchNumber)) {
        toFixed(fields.batch, state.batchNumber);
        toFixed(state.currentRecord.barcode.batch, state.batchNumber);
        return true;
    }
    if (components.database.IsConnected())
        components.database.ReadBatch(fields);
    else
        toFixed(fields.batch, state.batchNumber);
    if (hasBatch(fields)) {
        state.batchNumber = fromFixed(fields.batch);
        return true;
    }
    AskForBatch(fields);
    return hasBatch(fields);
}

void BatchNumbers::AskForBatch(BarcodeFields& fields)
{
    const QString code = fromFixed(fields.codeText);
    const BatchRequest request{fields.jobNumber, fields.day, fields.month, fields.year, fields.quarterHour};
    for (;;) {
        const std::optional<QString> typed = ui.batchDialog(request);
        if (!typed) {
            const int answer = ui.messageBox(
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
        if (!components.database.IsConnected() || components.database.CreateBatch(fields) == 0)
            return;
        const int answer = actions.showMessage(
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
    const bool tooLong = typed.size() > kLength;
    ui.messageBox(QStringLiteral("Die Batchnummer: %1 scheint nicht gültig zu sein.\n%2(%3)")
                      .arg(typed, tooLong ? QStringLiteral("Zu lang") : QStringLiteral("Zu kurz"))
                      .arg(typed.size()),
                  QStringLiteral("Batchnummer einlesen"), msgbox::Stop);
    return false;
}

void BatchNumbers::ApplyBatchToQueue()
{
    CPrintList& list = *state.intakeList;
    bool changed = false;
    for (int row = 0; row < queue.count(); ++row) {
        const int sequenceNo = queue.sequenceAt(row);
        if (sequenceNo < 0)
            continue;
        const int index = list.FindBySequence(sequenceNo);
        if (index < 0)
            continue;
        BarcodeFields& entry = list.entries[static_cast<std::size_t>(index)];
        toFixed(entry.batch, state.batchNumber);
        queue.updateRow(row, packages.RowFor(entry));
        changed = true;
    }
    // The queued packages carry the new batch across a restart, too.
    if (changed)
        packages.SaveState();
}

void BatchNumbers::OnChangeClicked()
{
    form.setEnabled(Control::BatchField, true);
    form.setReadOnly(Control::BatchField, false);
    form.requestFocus(Control::BatchField);
}

void BatchNumbers::OnFieldContextClick()
{
    form.setReadOnly(Control::BatchField, false);
    form.setMaxLength(Control::BatchField, kLength);
    timers.start(formtimer::BatchEdit, kEditMs);
}

void BatchNumbers::OnFieldEdited(const QString& typed)
{
    // A stale widget may still report input into the read-only field.
    if (form.state(Control::BatchField).readOnly)
        return;
    timers.stop(formtimer::BatchEdit);
    // An upper-case field of at most 10 characters.
    const QString text = typed.left(kLength).toUpper();
    if (text != typed)
        form.setText(Control::BatchField, text);
    if (!IsValid(text))
        return;
    timers.start(formtimer::BatchEdit, kEditMs);
    if (text == state.batchNumber)
        return;
    state.batchTyped = true;
    state.batchNumber = text;
    toFixed(state.currentRecord.barcode.batch, text);
    if (state.inkjetPresent) {
        state.jobRecord = state.currentRecord;
        actions.sendToInkjet(false);
    } else if (state.labelPrinterPresent) {
        components.labelPrinter.PrintLabel(params.machine, state.currentRecord,
                                           static_cast<int16_t>(settings.ZebraPrintCount),
                                           static_cast<int16_t>(settings.ZebraType));
    }
}

void BatchNumbers::OnEditTimer()
{
    form.setReadOnly(Control::BatchField, true);
    timers.stop(formtimer::BatchEdit);
    if (state.batchTyped && IsValid(state.batchNumber))
        ApplyBatchToQueue();
}

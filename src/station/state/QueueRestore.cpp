#include "QueueRestore.h"

#include "CDB_OBJs.h"
#include "CSettings.h"
#include "CTessanoDoc.h"
#include "FormModel.h"
#include "FormPresenter.h"
#include "FramePort.h"
#include "Latin1.h"
#include "PackageQueue.h"
#include "ProductionState.h"

#include <algorithm>
#include <climits>

QueueRestore::QueueRestore(ProductionState& s, const CSettings& cfg, const InkJetParams& p, CTessanoDoc& d,
                           CDB_OBJs& db, PackageQueue& q, FormPresenter& fp, FormModel& f, FramePort* fr)
    : state(s), settings(cfg), params(p), doc(d), database(db), queue(q), presenter(fp), form(f), frame(fr)
{
}

void QueueRestore::LoadState()
{
    if (!settings.InputFromScanner)
        return;
    CPrintList& list = *state.intakeList;
    if (state.archiving) {
        doc.Load(queue.StatePath(), state.lastPrintedList);
    } else {
        // Loaded aside first: a reload (Ctrl+O) must not throw the running stack away for a
        // file that cannot be read or holds nothing.
        CPrintList loaded;
        if (!doc.Load(queue.StatePath(), loaded))
            return;
        if (loaded.entries.empty() && !list.entries.empty())
            return;
        const int32_t stackIndex = list.stackIndex;
        list.CopyFrom(loaded);
        list.SetStackIndex(stackIndex);
    }
    if (list.entries.empty())
        return;
    if (list.jobNumber != 0) {
        state.currentRecord.jobNumber = static_cast<int32_t>(list.jobNumber);
        state.currentRecord.barcode = list.entries.back();
        state.batchNumber = fromFixed(state.currentRecord.barcode.batch);
        form.setText(Control::BatchField, state.batchNumber);
        if (database.IsConnected())
            database.ReadJob(state.currentRecord);
    }
    RestoreQueue();
}

void QueueRestore::RestoreQueue()
{
    CPrintList& list = *state.intakeList;
    // Rebuilt from scratch, also when the state is loaded again.
    queue.ClearRows();
    state.printedCount = 0;
    state.restoring = true;
    state.titleText = fromFixed(list.articleText);
    presenter.ShowMembers();
    doc.SetPathName(queue.StatePath());
    if (frame)
        frame->setWindowTitle(QStringLiteral("%1/%2").arg(fromFixed(params.machine.name), state.titleText));

    // AddToQueue changes nothing on the list while restoring, so the copy is only a guard
    // against the list being touched from a handler reached during the loop.
    const std::vector<BarcodeFields> entries = list.entries;
    for (const BarcodeFields& entry : entries) {
        state.barcodeText = fromFixed(entry.codeText);
        form.setText(Control::BarcodeField, state.barcodeText);
        list.machineNumber = static_cast<uint32_t>(CPrintList::ReduceMachineNumber(entry.machineNo));
        if (entry.done == 0) {
            queue.AddToQueue(entry);
            continue;
        }
        // A damaged file may hold any count; the sum must not overflow.
        const long long sum = static_cast<long long>(state.printedCount) + entry.packageCount;
        state.printedCount = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
        presenter.ShowPrintedCount();
        if (state.currentRecord.barcode.extraNumber == 0)
            state.currentRecord.barcode = entry;
    }
    form.setText(Control::PackUnitEdit, QString::number(state.currentRecord.platesPerPackage));
    state.restoring = false;
}

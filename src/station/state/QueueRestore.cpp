#include "QueueRestore.h"

#include "CDB_OBJs.h"
#include "CSettings.h"
#include "FormModel.h"
#include "FormPresenter.h"
#include "FramePort.h"
#include "Latin1.h"
#include "IntakeQueue.h"
#include "ProductionState.h"
#include "StateFiles.h"
#include "StationComponents.h"
#include "StationServices.h"

#include <algorithm>
#include <climits>

QueueRestore::QueueRestore(const StationServices& services, IntakeQueue& q) : s(services), queue(q) {}

bool QueueRestore::LoadState()
{
    // Also on a station fed by the PLC: its stack is on disk as on any other, and the PLC's
    // counts after the restart are compared with it instead of with an empty list.
    CPrintList& list = *s.state.intakeList;
    if (s.state.archiving) {
        s.files.LoadState(s.state.lastPrintedList);
    } else {
        // Loaded aside first: a reload (Ctrl+O) must not throw the running stack away for a
        // file that cannot be read or holds nothing.
        CPrintList loaded;
        if (!s.files.LoadState(loaded))
            return false;
        if (loaded.entries.empty() && !list.entries.empty())
            return false;
        if (list.entries.empty() && KeepInterruptedHandOver(loaded))
            return true;
        const int32_t stackIndex = list.stackIndex;
        list.CopyFrom(loaded);
        list.SetStackIndex(stackIndex);
    }
    if (list.entries.empty())
        return false;
    if (list.jobNumber != 0) {
        s.state.currentRecord.jobNumber = static_cast<int32_t>(list.jobNumber);
        s.state.currentRecord.barcode = list.entries.back();
        s.state.batchNumber = fromFixed(s.state.currentRecord.barcode.batch);
        s.form.setText(Control::BatchField, s.state.batchNumber);
        if (s.components.database.IsConnected())
            s.components.database.ReadJob(s.state.currentRecord);
    }
    RestoreQueue();
    return false;
}

bool QueueRestore::KeepInterruptedHandOver(CPrintList& loaded)
{
    // The station stopped between stamping the id and emptying the stack: the database may
    // hold the pallet already, and packages put onto it now would be missing there (its
    // repeated hand-over only returns the stored number). The pallet waits in the outbox
    // instead, which hands it over once under its id and prints its final ticket; the stack
    // starts empty. When the outbox cannot take it, it stays the running stack, as before.
    if (!loaded.hasHandOverId() || loaded.entries.empty() || !s.files.Outbox().Add(loaded))
        return false;
    s.files.Save();
    return true;
}

void QueueRestore::RestoreQueue()
{
    CPrintList& list = *s.state.intakeList;
    // Rebuilt from scratch, also when the state is loaded again.
    queue.ClearRows();
    s.state.printedCount = 0;
    s.state.restoring = true;
    s.state.titleText = fromFixed(list.articleText);
    s.presenter.ShowMembers();
    s.files.UseStateFileAsDocument();
    if (s.frame)
        s.frame->setWindowTitle(QStringLiteral("%1/%2").arg(fromFixed(s.inkJetParams.machine.name), s.state.titleText));

    // AddToQueue changes nothing on the list while restoring, so the copy is only a guard
    // against the list being touched from a handler reached during the loop.
    const std::vector<BarcodeFields> entries = list.entries;
    for (const BarcodeFields& entry : entries) {
        s.state.barcodeText = fromFixed(entry.codeText);
        s.form.setText(Control::BarcodeField, s.state.barcodeText);
        list.machineNumber = static_cast<uint32_t>(CPrintList::ReduceMachineNumber(entry.machineNo));
        if (entry.done == 0) {
            queue.AddToQueue(entry);
            continue;
        }
        // A damaged file may hold any count; the sum must not overflow.
        const long long sum = static_cast<long long>(s.state.printedCount) + entry.packageCount;
        s.state.printedCount = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
        s.presenter.ShowPrintedCount();
        if (s.state.currentRecord.barcode.extraNumber == 0)
            s.state.currentRecord.barcode = entry;
    }
    s.presenter.ShowPlatesPerPackage(s.state.currentRecord.platesPerPackage);
    s.state.restoring = false;
}

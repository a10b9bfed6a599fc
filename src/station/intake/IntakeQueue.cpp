/*
 * Turns one accepted package into a list entry and a queue row, and then into either the inkjet's
 * next record or a label request, before the state file is saved. While restoring, the list
 * already holds the entry, so it is neither added again nor saved.
 */
#include "IntakeQueue.h"

#include "LabelPrinting.h"
#include "Latin1.h"
#include "ProductionState.h"
#include "StateFiles.h"
#include "StationServices.h"

IntakeQueue::IntakeQueue(const StationServices& services, LabelPrinting& l) : s(services), labels(l) {}

void IntakeQueue::ClearRows()
{
    s.queue.clear();
}

QueueRow IntakeQueue::RowFor(const BarcodeFields& fields) const
{
    const CPrintList& list = *s.state.intakeList;
    QueueRow row;
    row.sequenceNo = fields.sequenceNo;
    row.timeCode = fromFixed(fields.codeText);
    row.batch = fromFixed(fields.batch);
    row.materialId = fromFixed(list.articleNumber);
    // Both format numbers are zero-padded to four digits: 300 and 1200 give "0300 x 1200".
    row.format = QStringLiteral("%1 x %2")
                     .arg(list.format1, 4, 10, QLatin1Char('0'))
                     .arg(list.format2, 4, 10, QLatin1Char('0'));
    return row;
}

bool IntakeQueue::AddToQueue(BarcodeFields fields)
{
    ProductionState& state = s.state;
    if (!state.restoring && !state.intakeList->Add(fields, 0, 0))
        return false;
    s.queue.append(RowFor(fields));
    if (state.inkjetPresent)
        state.jobRecord.barcode = fields;  // what the inkjet marks next
    else
        labels.OnQueued(fields);
    fields.done = 0;
    if (!state.restoring)
        s.files.Save();
    state.currentRecord.barcode = fields;
    return true;
}

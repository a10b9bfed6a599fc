/*
 * Puts accepted packages into the intake list and the on-screen queue, and writes the state file
 * to settings.SavePath. SaveState writes the last printed list while archiving and the intake list
 * otherwise. AddToQueue adds the entry unless restoring, appends its row, hands the fields to the
 * job record when an inkjet is present, and saves.
 */
#include "PackageQueue.h"

#include "CSettings.h"
#include "CTessanoDoc.h"
#include "Latin1.h"
#include "ProductionState.h"

PackageQueue::PackageQueue(ProductionState& s, const CSettings& cfg, CTessanoDoc& d, QueueModel& q)
    : state(s), settings(cfg), doc(d), queue(q)
{
}

QString PackageQueue::StatePath() const
{
    return QString::fromStdString(settings.SavePath);
}

void PackageQueue::ClearRows()
{
    queue.clear();
}

bool PackageQueue::SaveState()
{
    return doc.Save(StatePath(), state.archiving ? &state.lastPrintedList : state.intakeList);
}

QueueRow PackageQueue::RowFor(const BarcodeFields& fields) const
{
    const CPrintList& list = *state.intakeList;
    QueueRow row;
    row.sequenceNo = fields.sequenceNo;
    row.timeCode = fromFixed(fields.codeText);
    row.batch = fromFixed(fields.batch);
    row.materialId = fromFixed(list.articleNumber);
    row.format = QStringLiteral("%1 x %2")
                     .arg(list.format1, 4, 10, QLatin1Char('0'))
                     .arg(list.format2, 4, 10, QLatin1Char('0'));
    return row;
}

bool PackageQueue::AddToQueue(BarcodeFields fields)
{
    if (!state.restoring && !state.intakeList->Add(fields, 0, 0))
        return false;
    queue.append(RowFor(fields));
    if (state.inkjetPresent)
        state.jobRecord.barcode = fields;  // what the inkjet marks next
    // done is cleared only on this local copy, which then becomes the current record.
    fields.done = 0;
    if (!state.restoring)
        SaveState();
    state.currentRecord.barcode = fields;
    return true;
}

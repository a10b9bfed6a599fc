#pragma once
// The on-screen queue of open packages and the step that puts a package into it: the
// intake list takes the entry (unless the queue is being rebuilt), the queue gets its row,
// the inkjet record the package's fields, and the state file is written at once so that
// every package is on disk before the next one comes.
#include "QueueModel.h"

class CSettings;
class CTessanoDoc;
class ProductionState;
struct BarcodeFields;

class PackageQueue {
public:
    PackageQueue(ProductionState& state, const CSettings& settings, CTessanoDoc& doc, QueueModel& queue);

    // False when the intake list refused the entry (nothing is queued then).
    bool AddToQueue(BarcodeFields fields);
    // The texts of the row for `fields` on the intake list.
    QueueRow RowFor(const BarcodeFields& fields) const;
    // Writes the intake list (the archive list while archiving) to the state file.
    bool SaveState();
    QString StatePath() const;
    // Empties the on-screen queue (the list keeps its entries).
    void ClearRows();

private:
    ProductionState& state;
    const CSettings& settings;
    CTessanoDoc& doc;
    QueueModel& queue;
};

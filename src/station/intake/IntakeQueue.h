#pragma once
// The intake list and its on-screen queue: a package taken in enters the list (unless the
// queue is being rebuilt from it), gets its row in the queue and becomes what the inkjet
// marks next or gets its label, and the state file is written at once, so that every
// package is on disk before the next one comes.
#include "QueueModel.h"

class LabelPrinting;
struct BarcodeFields;
struct StationServices;

class IntakeQueue {
public:
    IntakeQueue(const StationServices& services, LabelPrinting& labels);

    // False when the intake list refused the entry (nothing is queued then).
    bool AddToQueue(BarcodeFields fields);
    // The texts of the row for `fields` on the intake list.
    QueueRow RowFor(const BarcodeFields& fields) const;
    // Empties the on-screen queue (the list keeps its entries).
    void ClearRows();

private:
    const StationServices& s;
    LabelPrinting& labels;
};

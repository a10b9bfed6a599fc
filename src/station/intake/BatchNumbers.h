#pragma once
// Batch numbers: where a package's 10-character batch number comes from (the operator's
// entry in the form, the database, the PLC or the dialog "Batchnummern einlesen"), the
// batch field with "Ändern" and its 5-second edit window, and writing a typed number into
// the queued packages.
#include <QString>

class IntakeQueue;
class LabelPrinting;
class StationView;
struct BarcodeFields;
struct StationServices;

class BatchNumbers {
public:
    static constexpr int kLength = 10;
    static constexpr int kEditMs = 5000;

    // Where a package's batch number stands after GetBatch.
    enum Outcome {
        Obtained,       // the fields hold a 10-character batch number
        WaitingForPlc,  // direct packing: the PLC was asked for its job data again
        Refused,        // the operator gave up, or the database did not take the typed one
    };

    BatchNumbers(const StationServices& services, StationView& view, IntakeQueue& intake, LabelPrinting& labels);

    // The batch every rule tests: exactly 10 characters.
    static bool IsValid(const QString& batch) { return batch.size() == kLength; }

    // Supplies the batch of `fields`, or says why the package has none and must not be
    // processed. The one place that decides a package's batch number.
    Outcome GetBatch(BarcodeFields& fields);
    // Writes batchNumber into every queued package of the intake list.
    void ApplyBatchToQueue();

    // "Ändern": the batch field becomes writable and takes the focus.
    void OnChangeClicked();
    // Right click on the batch field: writable, and the 5-second window starts.
    void OnFieldContextClick();
    // The operator changed the batch field's text.
    void OnFieldEdited(const QString& text);
    // Timer 46: editing ends 5 seconds after the last change.
    void OnEditTimer();

private:
    // "Batchnummern einlesen" until a batch is stored or the operator gives up.
    void AskForBatch(BarcodeFields& fields);
    // A typed batch of the wrong length: the operator is told and asked again.
    bool AcceptTyped(const QString& typed);

    const StationServices& s;
    StationView& view;
    IntakeQueue& intake;
    LabelPrinting& labels;  // a typed batch number gets its label
};

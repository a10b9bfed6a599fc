#pragma once
// Batch numbers: where a package's 10-character batch number comes from (the operator's
// entry in the form, the database, the PLC or the dialog "Batchnummern einlesen"), the
// batch field with "Ändern" and its 5-second edit window, and writing a typed number into
// the queued packages.
#include "ProductionActions.h"

#include <QString>

class CSettings;
class FormModel;
class OperatorUi;
class PackageQueue;
class ProductionState;
class QueueModel;
class StationComponents;
class TimerPort;
struct BarcodeFields;
struct InkJetParams;

class BatchNumbers {
public:
    static constexpr int kLength = 10;
    static constexpr int kEditMs = 5000;

    BatchNumbers(ProductionState& state, const CSettings& settings, const InkJetParams& params, FormModel& form,
                 OperatorUi& ui, TimerPort& timers, StationComponents& components, QueueModel& queue,
                 PackageQueue& packages, ProductionActions actions);

    // The batch every rule tests: exactly 10 characters.
    static bool IsValid(const QString& batch) { return batch.size() == kLength; }

    // Supplies the batch of `fields`; false when the package must not be processed.
    bool GetBatch(BarcodeFields& fields);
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

    ProductionState& state;
    const CSettings& settings;
    const InkJetParams& params;
    FormModel& form;
    OperatorUi& ui;
    TimerPort& timers;
    StationComponents& components;
    QueueModel& queue;
    PackageQueue& packages;
    ProductionActions actions;
};

#pragma once
// Start-up continues where the last run stopped: the state file is loaded into the intake
// list and the queue is rebuilt from its open entries, without adding anything to the list
// or writing the file again.
class CDB_OBJs;
class CSettings;
class CTessanoDoc;
class FormModel;
class FormPresenter;
class FramePort;
class PackageQueue;
class ProductionState;
struct InkJetParams;

class QueueRestore {
public:
    QueueRestore(ProductionState& state, const CSettings& settings, const InkJetParams& params,
                 CTessanoDoc& doc, CDB_OBJs& database, PackageQueue& queue, FormPresenter& presenter,
                 FormModel& form, FramePort* frame);

    // Load the state file and rebuild the queue; only on stations fed by the scanner.
    void LoadState();
    void RestoreQueue();

private:
    ProductionState& state;
    const CSettings& settings;
    const InkJetParams& params;
    CTessanoDoc& doc;
    CDB_OBJs& database;
    PackageQueue& queue;
    FormPresenter& presenter;
    FormModel& form;
    FramePort* frame;
};

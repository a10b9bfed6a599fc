#pragma once
// The production path of a station fed by the scanner: barcode intake, batch numbers,
// queue commands, the correction dialog and the pallet change, built together and wired to
// the form's input, the device notifications, the commands and the form's timers.
#include "Commands.h"
#include "ProductionActions.h"

#include <QObject>

#include <functional>
#include <memory>

struct StationContext;
class BarcodeIntake;
class BatchNumbers;
class CorrectionDialog;
class FormPresenter;
class MachineControl;
class PackageQueue;
class PalletChange;
class ProductionState;
class QueueCommands;
class QueueModel;
class StationComponents;

class ProductionPath {
public:
    using AddCommand =
        std::function<void(CommandId id, std::function<void()> run, std::function<CommandState()> update)>;
    using AddTimer = std::function<void(int id, std::function<void()> expiry)>;

    ProductionPath(const StationContext& context, ProductionState& state, QueueModel& queue,
                   StationComponents& components, MachineControl& machine, PackageQueue& packages,
                   FormPresenter& presenter, ProductionActions actions);
    ~ProductionPath();
    ProductionPath(const ProductionPath&) = delete;
    ProductionPath& operator=(const ProductionPath&) = delete;

    // The commands this path carries; update null: always enabled with the table text.
    void RegisterCommands(const AddCommand& add);
    void RegisterTimers(const AddTimer& add);

    BarcodeIntake& intake() { return *barcodes; }
    BatchNumbers& batches() { return *batchNumbers; }
    QueueCommands& queueCommands() { return *commands; }
    CorrectionDialog& correction() { return *correctionDialog; }
    PalletChange& pallet() { return *palletChange; }

private:
    void ConnectForm();
    void ConnectDevices();

    const StationContext& context;
    ProductionState& state;
    StationComponents& components;
    ProductionActions actions;
    std::unique_ptr<BatchNumbers> batchNumbers;
    std::unique_ptr<BarcodeIntake> barcodes;
    std::unique_ptr<QueueCommands> commands;
    std::unique_ptr<CorrectionDialog> correctionDialog;
    std::unique_ptr<PalletChange> palletChange;
    // Receiver of the connections: they end with the path.
    QObject receiver;
};

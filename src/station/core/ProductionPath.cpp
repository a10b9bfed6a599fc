/*
 * Builds the five areas of the scanner-fed production path from the station context and the shared
 * state, then links them to the form's signals and to the scanner and PLC notices. BatchNumbers is
 * built first because BarcodeIntake and the others take a reference to it or to what it shares.
 * QueueCommands gets a callback that forwards misreads into the intake. All connections use the
 * member receiver as their context object, so they end with the path. Commands and timers are
 * registered only when the owner calls RegisterCommands and RegisterTimers with its own add
 * functions.
 */
#include "ProductionPath.h"

#include "BarcodeIntake.h"
#include "BatchNumbers.h"
#include "CSettings.h"
#include "CorrectionDialog.h"
#include "FormModel.h"
#include "FormTimers.h"
#include "OperatorUi.h"
#include "PalletChange.h"
#include "ProductionState.h"
#include "QueueCommands.h"
#include "StationComponents.h"
#include "StationContext.h"

ProductionPath::ProductionPath(const StationContext& ctx, ProductionState& s, QueueModel& queue,
                               StationComponents& c, MachineControl& machine, PackageQueue& packages,
                               FormPresenter& presenter, ProductionActions a)
    : context(ctx), state(s), components(c), actions(std::move(a))
{
    // The order of these statements matters: barcodes is handed *batchNumbers, so batchNumbers
    // must exist first.
    batchNumbers = std::make_unique<BatchNumbers>(state, ctx.settings, ctx.inkJetParams, ctx.form, ctx.ui,
                                                  ctx.timers, components, queue, packages, actions);
    barcodes = std::make_unique<BarcodeIntake>(state, ctx.settings, ctx.inkJetParams, ctx.emergencyMode, ctx.form,
                                               ctx.ui, ctx.frame, ctx.timers, ctx.doc, components, machine, packages,
                                               presenter, *batchNumbers, actions);
    commands = std::make_unique<QueueCommands>(state, ctx.settings, ctx.inkJetParams, ctx.form, ctx.ui, ctx.timers,
                                               components, queue, packages, presenter, actions,
                                               [this](int16_t flag) { barcodes->OnScannerMisread(flag); });
    correctionDialog = std::make_unique<CorrectionDialog>(state, ctx.ui, packages);
    palletChange = std::make_unique<PalletChange>(state, ctx.settings, ctx.inkJetParams, ctx.form, ctx.ui, ctx.frame,
                                                  ctx.doc, components, machine, queue, packages, presenter, actions);

    // A package of another job on a stack that has one: the operator decides.
    OperatorUi& ui = ctx.ui;
    // Only the Yes answer confirms; any other result of the box counts as a refusal. The stack
    // lists pass caption and text as std::string, which are converted for the box.
    const auto confirm = [&ui](const std::string& caption, const std::string& text) {
        return ui.messageBox(QString::fromStdString(text), QString::fromStdString(caption),
                             msgbox::Question | msgbox::YesNo)
               == msgbox::IdYes;
    };
    // Both stacks get the same question, so Ablage 1 and Ablage 2 ask alike.
    state.stackList1.SetConfirm(confirm);
    state.stackList2.SetConfirm(confirm);

    // The connections come last, after every area they call into exists; a signal that arrived
    // earlier would reach a null area.
    ConnectForm();
    ConnectDevices();
}

// Defined here, where the area types are complete, because unique_ptr needs the full type to
// delete them.
ProductionPath::~ProductionPath() = default;

void ProductionPath::RegisterCommands(const AddCommand& add)
{
    using enum CommandId;
    // Commands given {} stay enabled with their table text; the two deletions have their state
    // computed by QueueCommands.
    add(EnterBarcode, [this] { barcodes->EnterBarcodeCommand(); }, {});
    add(DeleteMarked, [this] { commands->DeleteMarked(); }, [this] { return commands->DeleteMarkedState(); });
    add(DeleteLastPrinted, [this] { commands->DeleteLastPrinted(); },
        [this] { return commands->DeleteLastPrintedState(); });
    add(PackageDone, [this] { commands->OnPackageDone(); }, {});
    add(SimulatePackage, [this] { commands->SimulatePackage(); }, {});
    // The PLC's pallet-change notice posts this same command in ConnectDevices, so the menu and
    // the PLC take one route.
    add(PalletChange, [this] { palletChange->ChangePallet(true); }, {});
}

void ProductionPath::RegisterTimers(const AddTimer& add)
{
    // Only the batch-edit timer belongs to this path.
    add(formtimer::BatchEdit, [this] { batchNumbers->OnEditTimer(); });
}

void ProductionPath::ConnectForm()
{
    FormModel& form = context.form;
    // Each form signal carries the control it came from; controls that this path does not handle
    // are ignored.
    QObject::connect(&form, &FormModel::edited, &receiver, [this](Control c, const QString& text) {
        if (c == Control::BatchField)
            batchNumbers->OnFieldEdited(text);
        else if (c == Control::PackUnitEdit)
            commands->OnPackUnitEdited(text);
    });
    QObject::connect(&form, &FormModel::focusLeft, &receiver, [this](Control c) {
        if (c == Control::PackUnitEdit)
            commands->OnPackUnitLeft();
    });
    // Only a selection made by the user arrives here; the delay list's index is passed on
    // unchanged.
    QObject::connect(&form, &FormModel::selectedByUser, &receiver, [this](Control c, int index) {
        if (c == Control::DelayList)
            commands->OnDelaySelected(index);
    });
    QObject::connect(&form, &FormModel::clicked, &receiver, [this](Control c) {
        switch (c) {
        case Control::BatchChangeButton: batchNumbers->OnChangeClicked(); break;
        case Control::AblageButton: palletChange->SwitchAblage(); break;
        case Control::StockReceiptButton: palletChange->ToggleStockReceipt(); break;
        case Control::SupplementButton: commands->ReloadSupplementTexts(); break;
        default: break;
        }
    });
    QObject::connect(&form, &FormModel::contextClicked, &receiver, [this](Control c) {
        if (c == Control::BatchField)
            batchNumbers->OnFieldContextClick();
    });
}

void ProductionPath::ConnectDevices()
{
    // Scanner events are handled inside the signal itself.
    QObject::connect(&components.scanner, &ScannerComponent::BarcodeRead, &receiver,
                     [this](const QString& text, int16_t flag) { barcodes->OnScannerBarcode(text, flag); });
    QObject::connect(&components.scanner, &ScannerComponent::Misread, &receiver,
                     [this](int16_t flag) { barcodes->OnScannerMisread(flag); });
    // PLC notices are not handled inside the signal. They post a command, so they run after the
    // current handler, through the registered command like the menu entries.
    QObject::connect(&components.plc, &SimaticComponent::PackageMarked, &receiver,
                     [this] { actions.postCommand(CommandId::PackageDone); });
    QObject::connect(&components.plc, &SimaticComponent::PalletChange, &receiver,
                     [this] { actions.postCommand(CommandId::PalletChange); });
}

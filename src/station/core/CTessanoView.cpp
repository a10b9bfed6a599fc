/*
 * Builds the station's production controller and routes everything it does through one private
 * Parts block. Parts constructs, in declaration order, the shared production state, queue,
 * components, presenter, machine control, message display and state files, then the services
 * bundle that hands them on, and last the areas built from those services. OnInitialUpdate runs
 * the start-up steps once and in a fixed order, because later steps read what earlier ones
 * decided. Commands go through the routes: ExecuteCommand checks the update state first,
 * SendCommand runs at once, and PostCommand queues the run on the Qt event loop. The StationView
 * calls made by the areas are forwarded to the presenter, the message display, the lazily created
 * error module or the matching area.
 */
#include "CTessanoView.h"

#include "CSettings.h"
#include "ComponentRegistry.h"
#include "ErrMsgs.h"
#include "FormModel.h"
#include "FormPresenter.h"
#include "FormTimers.h"
#include "FramePort.h"
#include "IDatabase.h"
#include "MachineControl.h"
#include "MessageDisplay.h"
#include "OperatorUi.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "StateFiles.h"
#include "StationAreas.h"
#include "StationComponents.h"
#include "StationRoutes.h"
#include "StationServices.h"
#include "StationTypes.h"
#include "TimerPort.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// Copies the settings' component choices into a QString map for the component registry, converting
// each key and value from std::string.
QMap<QString, QString> componentChoices(const CSettings& settings)
{
    QMap<QString, QString> choices;
    for (const auto& [key, value] : settings.Components)
        choices.insert(QString::fromStdString(key), QString::fromStdString(value));
    return choices;
}

} // namespace

// The shared parts first, then the services that hand them on, then the areas built from
// the services: the order of the members is the order of construction.
struct CTessanoView::Parts {
    // Members are built in their declaration order, whatever the order of this list: components
    // and queue are declared before presenter and services, and services before areas, so each
    // part is complete before the next one takes a reference to it.
    Parts(const StationContext& c, CTessanoView& view)
        : ctx(c),
          state(c.settings.MaxErrors),
          presenter(state, c.settings, c.inkJetParams, c.form, components, c.clock),
          machine(c.settings, components.relais, components.ioBoard),
          messages(c.ui, c.timers),
          files(state, c.settings, c.doc, c.clock),
          services{state,      c.settings, c.inkJetParams, c.emergencyMode, c.form,    c.ui,
                   c.frame,    c.timers,   c.clock,        files,           components, machine,
                   presenter,  queue,      c.printPort,    c.saveSettings,  c.saveAllSettings},
          areas(services, view, ctx)
    {
    }

    // A copy of the context, kept for the form's lifetime; the methods below reach the settings,
    // form, frame, timers and UI ports through it.
    StationContext ctx;
    ProductionState state;
    QueueModel queue;
    StationComponents components;
    FormPresenter presenter;
    MachineControl machine;
    MessageDisplay messages;
    StateFiles files;
    StationServices services;
    StationAreas areas;
    StationRoutes routes;
    std::unique_ptr<ErrMsgs> errors;  // created on the first report
    // Set by the first OnInitialUpdate so that later showings of the form skip the start-up.
    bool initialUpdateDone = false;
};

// The PopUp timer goes to the message display, the areas register their own timers through Wire,
// and only then does the timer port get a handler that dispatches every expiry id to the routes,
// so no expiry arrives before its route exists.
CTessanoView::CTessanoView(const StationContext& context, QObject* parent)
    : QObject(parent), p(std::make_unique<Parts>(context, *this))
{
    p->presenter.ApplyResourceLayout();
    p->routes.AddTimer(formtimer::PopUp, [this] { p->messages.OnPopUpTimer(); });
    p->areas.Wire(p->routes);
    p->ctx.timers.setHandler([this](int id) { p->routes.FireTimer(id); });
}

CTessanoView::~CTessanoView()
{
    // The timer port may outlive the form; its expiries must not reach a dead form.
    p->ctx.timers.setHandler({});
}

// ---------------------------------------------------------------------------------------
// Initial update

void CTessanoView::OnInitialUpdate()
{
    // A second call returns at once, so the ports are opened and Connect is posted only once per
    // form.
    if (p->initialUpdateDone)
        return;
    p->initialUpdateDone = true;
    p->ctx.ui.waitCursor(true);

    // The steps depend on one another. ApplyBarcodeSource reads the plcMode that DecidePlcMode
    // sets, and OpenLineScanner reads InputFromScanner, which ApplyBarcodeSource may force to 1.
    // StartDatabaseConnection reads the stockReceipt flag set there, and SetUpMarkingDevice reads
    // the flags from DetectMarkingDevices. Reordering the steps changes what each one sees.
    BindComponents();            // 1
    p->areas.database.OpenServerWindow();  // 2
    p->presenter.ShowMembers();  // 3
    ResetStackLists();           // 4
    ShowWaitingForBarcode();     // 5
    p->files.FixBackupPath();    // 6
    FitFrameToForm();            // 7
    SetupQueueColumns();         // 8
    StartClock();                // 9
    ShowMisreadGroup(AppTypeIs(AppType::BulkPacking) == false);  // 10
    DecidePlcMode();             // 11
    ApplyBarcodeSource();        // 12
    OpenLineScanner();           // 13
    ShowMaxErrors();             // 14
    DetectMarkingDevices();      // 15
    StartDatabaseConnection();   // 16
    p->presenter.ShowRelayControls();  // 17
    HaltMachine();               // 18
    ShowStationMode();           // 19
    OpenPlcLink();               // 20
    p->presenter.ApplyInitialLook();   // 21
    // Posted, not run: the state file is loaded only after this method has returned and the event
    // loop runs, so initializing is already false by then.
    PostCommand(CommandId::LoadState); // 22
    SetUpMarkingDevice();        // 23
    RefreshControls();           // 24
    // Uses InputFromScanner as ApplyBarcodeSource left it, so every station type other than direct
    // packing enables hand input for the scanner.
    EnableHandInput(p->ctx.settings.InputFromScanner != 0);
    p->state.initializing = false;  // 25

    p->ctx.ui.waitCursor(false);
}

bool CTessanoView::AppTypeIs(AppType type) const
{
    return p->ctx.settings.AppType == static_cast<int>(type);
}

void CTessanoView::BindComponents()
{
    // A copy of the device context, so the form's own timer port can stand in for a missing one
    // without changing ctx.devices.
    DeviceContext devices = p->ctx.devices;
    if (!devices.timers)
        devices.timers = &p->ctx.timers;
    OperatorUi& ui = p->ctx.ui;
    // A plain box with the default caption, as for any control that cannot be created.
    ComponentRegistry registry(componentChoices(p->ctx.settings), p->ctx.pluginDir, devices,
                               [&ui](const QString& text) { ui.messageBox(text, QString(), msgbox::Ok); });
    // Without a createDatabase factory the components are bound with a null database.
    p->components.Bind(registry, p->ctx.settings.RelaisType,
                       p->ctx.createDatabase ? p->ctx.createDatabase() : std::unique_ptr<IDatabase>());
    p->presenter.SetFormReady();
}

void CTessanoView::ResetStackLists()
{
    p->state.stackList1.Reset();
    p->state.stackList2.Reset();
}

void CTessanoView::ShowWaitingForBarcode()
{
    SetErrMsg(QStringLiteral("Warte auf Barcode"));
    // The frame may be absent: then only the status text is attempted, and SetErrMsg shows a box
    // instead.
    if (FramePort* frame = p->ctx.frame) {
        frame->setPaneText(2, QString(), false);
        frame->setPaneText(3, QString(), false);
    }
}

void CTessanoView::FitFrameToForm()
{
    if (FramePort* frame = p->ctx.frame)
        frame->fitToForm();
}

void CTessanoView::StartClock()
{
    p->ctx.timers.start(formtimer::Clock, formtimer::ClockMs);
}

void CTessanoView::DecidePlcMode()
{
    // True for direct and bulk packing only; every later PLC step is skipped for the other station
    // types.
    p->state.plcMode = AppTypeIs(AppType::DirectPacking) || AppTypeIs(AppType::BulkPacking);
}

void CTessanoView::ApplyBarcodeSource()
{
    FormModel& form = p->ctx.form;
    // Any station type other than direct packing hides the stock-receipt button and writes scanner
    // input into the settings. Direct packing shows the source list with the scanner as entry 1
    // and the PLC as entry 0, tells the PLC the source, and starts with stockReceipt set.
    if (!AppTypeIs(AppType::DirectPacking)) {
        // Only direct packing can take its barcodes from the PLC.
        form.setVisible(Control::StockReceiptButton, false);
        p->ctx.settings.InputFromScanner = 1;
        return;
    }
    form.setVisible(Control::BarcodeSourceLabel, true);
    form.setVisible(Control::BarcodeSourceList, true);
    form.setSelected(Control::BarcodeSourceList, p->ctx.settings.InputFromScanner ? 1 : 0);
    if (p->state.plcMode)
        p->components.plc.SetScannerInput(p->ctx.settings.InputFromScanner);
    p->state.stockReceipt = true;
}

void CTessanoView::OpenLineScanner()
{
    if (p->ctx.settings.InputFromScanner)
        p->areas.barcodes.OpenLineScanner();
}

void CTessanoView::ShowMaxErrors()
{
    p->ctx.form.setText(Control::MaxMisreadsEdit, QString::number(p->ctx.settings.MaxErrors));
}

void CTessanoView::DetectMarkingDevices()
{
    p->state.inkjetPresent = p->ctx.settings.InkjetType > 0;
    p->state.labelPrinterPresent = p->ctx.settings.ZebraDrucker != 0;
}

void CTessanoView::StartDatabaseConnection()
{
    // In direct packing with the PLC, the receipt button shows "Lagerzugang" while stockReceipt is
    // set, otherwise "Nur VP", and Connect runs at once instead of being posted. In either branch,
    // UseIPTalk means no connection is started here.
    if (p->state.plcMode && AppTypeIs(AppType::DirectPacking)) {
        FormModel& form = p->ctx.form;
        form.setCaption(Control::StockReceiptButton,
                        p->state.stockReceipt ? QStringLiteral("Lagerzugang") : QStringLiteral("Nur VP"));
        form.setChecked(Control::StockReceiptButton, p->state.stockReceipt);
        if (!p->ctx.settings.UseIPTalk)
            p->routes.RunCommand(CommandId::Connect);
        return;
    }
    // With the IP server the server names the database first.
    if (!p->ctx.settings.UseIPTalk)
        PostCommand(CommandId::Connect);
}

void CTessanoView::ShowStationMode()
{
    // A standard station leaves pane 1 alone; any other type shows its mode name there.
    if (AppTypeIs(AppType::Standard))
        return;
    if (FramePort* frame = p->ctx.frame)
        frame->setPaneText(1, QString::fromUtf8(stationModeName(p->ctx.settings.AppType)), false);
    if (AppTypeIs(AppType::DirectPacking)) {
        FormModel& form = p->ctx.form;
        form.setVisible(Control::ScannerControl, false);
        form.setCaption(Control::AblageButton, QStringLiteral("Ablage 1"));
        form.setVisible(Control::AblageButton, true);
    }
}

void CTessanoView::OpenPlcLink()
{
    CSimaticW& plc = p->components.plc;
    // Outside PLC mode the PLC control is hidden and no link is opened.
    if (!p->state.plcMode) {
        p->ctx.form.setVisible(Control::PlcControl, false);
        return;
    }
    // The port pair, made of the configured port and the state's second value, is passed only when
    // SimaticPort is nonzero; otherwise OpenPlc gets null.
    const std::array<int32_t, 2> ports{p->ctx.settings.SimaticPort, p->state.plcSecondValue};
    plc.OpenPlc(p->ctx.settings.SimaticPort != 0 ? &ports : nullptr);
    if (plc.isPresent())
        p->ctx.form.setVisible(Control::PlcControl, true);
    plc.SetScannerInput(p->ctx.settings.InputFromScanner);
    // The PLC sends the job it is running, so a restarted station knows it.
    if (AppTypeIs(AppType::DirectPacking))
        PostCommand(CommandId::RequestPlcJob);
}

void CTessanoView::SetUpMarkingDevice()
{
    FormModel& form = p->ctx.form;
    p->areas.labels.SetUp();
    // Without an inkjet the delay and M600 controls are hidden, and the Linx load and the delay
    // selection are skipped.
    if (!p->state.inkjetPresent) {
        for (Control c : {Control::DelayGroup, Control::DelayList, Control::M600Control})
            form.setVisible(c, false);
        return;
    }

    // A reference into the inkjet parameters, so the reset below changes the stored print delay
    // itself.
    int& delay = p->ctx.inkJetParams.PrintDelay;
    // For the M600, a delay above 500 becomes 200 (800 → 200, 450 stays) and the short delays are
    // added to the list. For the Linx 6000 the M600 control is hidden and the delay list is
    // disabled.
    if (p->ctx.settings.InkjetType == static_cast<int>(InkjetType::M600)) {
        if (delay > 500)
            delay = 200;
        p->areas.delays.AddShortDelays();
    } else if (p->ctx.settings.InkjetType == static_cast<int>(InkjetType::Linx6000)) {
        form.setVisible(Control::M600Control, false);
        form.setEnabled(Control::DelayList, false);
    }
    p->areas.linx.Load();
    // A delay with no list entry is reported as code 1, which ErrMsgs shows as "01 Ungültiger
    // Delay".
    if (!p->areas.delays.SelectDelay(delay))
        ReportError(1, kStationError);
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void CTessanoView::OnShowWindow()
{
    RefreshControls();
}

void CTessanoView::OnDestroy()
{
    // Stops the clock started in the initial update before the label printer closes its port.
    p->ctx.timers.stop(formtimer::Clock);
    p->areas.labels.OnDestroy();
}

// ---------------------------------------------------------------------------------------
// Commands

CommandState CTessanoView::UpdateCommand(CommandId id) const
{
    return p->routes.UpdateCommand(id);
}

void CTessanoView::ExecuteCommand(CommandId id)
{
    // The operator's menus and keys reach only enabled commands, however stale the
    // widget's idea of the state is.
    if (!UpdateCommand(id).enabled)
        return;
    p->routes.RunCommand(id);
}

void CTessanoView::SendCommand(CommandId id)
{
    // Unlike ExecuteCommand, this runs the command without asking whether it is enabled.
    p->routes.RunCommand(id);
}

void CTessanoView::PostCommand(CommandId id)
{
    // The queued call is bound to this QObject, so Qt drops it if the form is destroyed before the
    // event loop reaches it.
    Post([this, id] { p->routes.RunCommand(id); });
}

void CTessanoView::Post(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void CTessanoView::OnPlcMode(int mode)
{
    p->components.plc.SetApplicationMode(static_cast<int16_t>(mode));
}

void CTessanoView::OnServerSelection(int selection, const std::optional<QString>& text)
{
    p->areas.database.OnServerSelection(selection, text);
}

// ---------------------------------------------------------------------------------------
// What the areas ask of the form

int CTessanoView::ShowMessage(const QString& text, const QString& caption, int type, bool forcePopUp)
{
    return p->messages.Show(text, caption, type, forcePopUp, p->state.plcMode);
}

void CTessanoView::SetErrMsg(const QString& text)
{
    // With a frame the text goes to its status bar; without one, an exclamation box reports the
    // missing frame instead of the text.
    if (FramePort* frame = p->ctx.frame) {
        frame->setStatusText(text);
        return;
    }
    p->ctx.ui.messageBox(QStringLiteral("No MainFrame Window!"), QStringLiteral("CTessanoView::SetErrMsg"),
                         msgbox::Exclamation);
}

void CTessanoView::ReportError(long code, int type)
{
    // The error module is created on the first report, even for code 0; code 0 then shows nothing.
    // A nonzero code is shown later, from the event loop.
    if (!p->errors)
        p->errors = std::make_unique<ErrMsgs>(p->ctx.ui);
    if (code != 0)
        p->errors->PostShowError(type, code);
}

void CTessanoView::SendToInkjet(bool force)
{
    p->areas.inkjet.SendToInkjet(force);
}

void CTessanoView::InitInkjet()
{
    p->areas.m600.InitInkjet();
}

void CTessanoView::PackageDone(int sequenceNo)
{
    p->areas.queueCommands.OnPackageDone(sequenceNo);
}

void CTessanoView::PalletPrinted()
{
    p->areas.pallet.ChangePallet(false);
}

bool CTessanoView::ConnectionLost()
{
    return p->areas.database.OnConnectionLost();
}

void CTessanoView::ExitProgram(int code)
{
    // The context's exit port takes precedence; without it QCoreApplication::exit ends the event
    // loop with the code.
    if (p->ctx.exitProgram)
        p->ctx.exitProgram(code);
    else
        QCoreApplication::exit(code);
}

void CTessanoView::RefreshControls() { p->presenter.RefreshControls(); }

// ---------------------------------------------------------------------------------------
// Machine and form operations

void CTessanoView::HaltMachine() { p->machine.HaltMachine(); }
void CTessanoView::StopProduction() { p->machine.StopProduction(); }
void CTessanoView::StartProduction() { p->machine.StartProduction(); }
void CTessanoView::ToggleProduction() { p->machine.ToggleProduction(); }
bool CTessanoView::IsMachineRunning() const { return p->machine.IsRunning(); }
void CTessanoView::EnableHandInput(bool fromScanner) { p->presenter.EnableHandInput(fromScanner); }
void CTessanoView::ShowMisreadGroup(bool show) { p->presenter.ShowMisreadGroup(show); }
void CTessanoView::SetupQueueColumns() { p->presenter.SetupQueueColumns(); }

QueueModel& CTessanoView::queue() { return p->queue; }
ProductionState& CTessanoView::state() { return p->state; }
const ProductionState& CTessanoView::state() const { return p->state; }
StationComponents& CTessanoView::components() { return p->components; }
StateFiles& CTessanoView::stateFiles() { return p->files; }
ErrMsgs* CTessanoView::errorModule() { return p->errors.get(); }
StationAreas& CTessanoView::areas() { return p->areas; }
PrintJob& CTessanoView::printJob() { return p->areas.printJob; }
DatabaseConnection& CTessanoView::databaseConnection() { return p->areas.database; }
InkjetDispatch& CTessanoView::inkjet() { return p->areas.inkjet; }
M600Control& CTessanoView::m600() { return p->areas.m600; }
const ArticleLists& CTessanoView::articleLists() const { return p->areas.articles; }

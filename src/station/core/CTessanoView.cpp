#include "CTessanoView.h"

#include "AdminConfiguration.h"
#include "ArticleLists.h"
#include "CSettings.h"
#include "CTessanoDoc.h"
#include "ComponentRegistry.h"
#include "DatabaseConnection.h"
#include "ErrMsgs.h"
#include "FormInput.h"
#include "FormModel.h"
#include "FormPresenter.h"
#include "FormTimers.h"
#include "FramePort.h"
#include "IDatabase.h"
#include "InkjetDispatch.h"
#include "LinxMessages.h"
#include "M600Control.h"
#include "MachineControl.h"
#include "MessageDisplay.h"
#include "OperatorUi.h"
#include "PackageQueue.h"
#include "PrintDelayList.h"
#include "PrintJob.h"
#include "CorrectionDialog.h"
#include "PalletChange.h"
#include "BarcodeIntake.h"
#include "ProductionPath.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "QueueRestore.h"
#include "StationComponents.h"
#include "StationTypes.h"
#include "SupplementLibrary.h"
#include "TimerPort.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <map>

namespace {

// The station name a component's about box is shown under: the menu text without its
// mnemonic and key hint.
QString plainMenuText(CommandId id)
{
    const CommandInfo* info = findCommand(id);
    if (!info)
        return {};
    QString text = QString::fromUtf8(info->text);
    text = text.left(text.indexOf(QLatin1Char('\t')));
    return text.remove(QLatin1Char('&')).trimmed();
}

QMap<QString, QString> componentChoices(const CSettings& settings)
{
    QMap<QString, QString> choices;
    for (const auto& [key, value] : settings.Components)
        choices.insert(QString::fromStdString(key), QString::fromStdString(value));
    return choices;
}

} // namespace

struct CTessanoView::Parts {
    struct Route {
        std::function<void()> run;
        std::function<CommandState()> update;  // null: enabled, default text
    };

    Parts(const StationContext& c)
        : ctx(c),
          settings(c.settings),
          state(c.settings.MaxErrors),
          presenter(state, c.settings, c.inkJetParams, c.form, components, c.clock),
          machine(c.settings, components.relais, components.ioBoard),
          messages(c.ui, c.timers),
          delays(c.settings, c.form),
          packages(state, c.settings, c.doc, queue),
          articles(c.ui, c.workingDir),
          database(DatabaseConnection::Station{state, c.settings, c.inkJetParams, c.emergencyMode, components.database,
                                               machine, c.form, c.frame, c.ui, c.timers, articles,
                                               c.createServerWindow},
                   {}),
          restore(state, c.settings, c.inkJetParams, c.doc, components.database, packages, presenter, c.form,
                  c.frame),
          configuration({c.settings, c.inkJetParams, c.ui, database, c.emergencyMode, state.machineTable,
                         c.saveAllSettings}),
          linx(c.ui, c.configDir)
    {
    }

    StationContext ctx;
    CSettings& settings;
    ProductionState state;
    QueueModel queue;
    StationComponents components;
    FormPresenter presenter;
    MachineControl machine;
    MessageDisplay messages;
    PrintDelayList delays;
    PackageQueue packages;
    ArticleLists articles;  // the local lists of emergency mode
    DatabaseConnection database;
    QueueRestore restore;
    AdminConfiguration configuration;
    LinxMessages linx;  // read once, with an inkjet present
    std::unique_ptr<FormInput> input;
    std::unique_ptr<ProductionPath> production;  // barcode intake to pallet change
    std::unique_ptr<InkjetDispatch> inkjet;
    std::unique_ptr<M600Control> m600;
    std::unique_ptr<ErrMsgs> errors;  // created on the first report
    SupplementLibrary supplement;     // loaded with the form
    std::unique_ptr<PrintJob> printJob;
    std::map<CommandId, Route> commands;
    std::map<int, std::function<void()>> timers;
    bool initialUpdateDone = false;
};

CTessanoView::CTessanoView(const StationContext& context, QObject* parent)
    : QObject(parent), p(std::make_unique<Parts>(context))
{
    p->input = std::make_unique<FormInput>(
        p->state, p->settings, p->ctx.form, p->ctx.ui, p->components,
        FormInput::Actions{[this] { RefreshControls(); },
                           [this](bool fromScanner) { EnableHandInput(fromScanner); },
                           p->ctx.saveSettings});
    p->presenter.ApplyResourceLayout();
    RegisterCommands();
    RegisterTimers();
    ConnectFormInput();
    ConnectProductionPath();
    ConnectInkjetAndDatabase();
    ConnectPrintJob();
}

void CTessanoView::ConnectProductionPath()
{
    ProductionActions actions;
    actions.showMessage = [this](const QString& text, const QString& caption, int type) {
        return ShowMessage(text, caption, type);
    };
    actions.setErrMsg = [this](const QString& text) { SetErrMsg(text); };
    actions.reportError = [this](long code) { ReportError(code, ErrMsgs::kStationError); };
    actions.postCommand = [this](CommandId id) { PostCommand(id); };
    actions.post = [this](std::function<void()> call) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    };
    actions.sendToInkjet = [this](bool force) { SendJobToInkjet(force); };
    actions.initInkjet = [this] { InitInkjet(); };
    actions.refreshControls = [this] { RefreshControls(); };
    p->production = std::make_unique<ProductionPath>(p->ctx, p->state, p->queue, p->components, p->machine,
                                                     p->packages, p->presenter, std::move(actions));
    p->production->RegisterCommands(
        [this](CommandId id, std::function<void()> run, std::function<CommandState()> update) {
            p->commands[id] = {std::move(run), std::move(update)};
        });
    p->production->RegisterTimers([this](int id, std::function<void()> expiry) { p->timers[id] = std::move(expiry); });
}

CTessanoView::~CTessanoView()
{
    // The timer port may outlive the form; its expiries must not reach a dead form.
    p->ctx.timers.setHandler({});
}

// ---------------------------------------------------------------------------------------
// Wiring

void CTessanoView::RegisterCommands()
{
    using enum CommandId;
    auto& c = p->commands;
    c[Connect] = {[this] { p->database.ConnectDatabase(); },
                  [this] { return CommandState{!p->database.IsConnected(), DefaultText(Connect)}; }};
    c[Logoff] = {[this] { p->database.Logoff(); },
                 [this] { return CommandState{p->database.IsConnected(), DefaultText(Logoff)}; }};
    c[ToggleProduction] = {[this] { this->ToggleProduction(); },
                           [this] { return p->machine.ToggleCommandState(); }};
    c[Configuration] = {[this] { p->configuration.Run(); },
                        [this] { return CommandState{p->configuration.Enabled(), DefaultText(Configuration)}; }};
    c[MaxMisreads] = {[this] { OnMaxMisreads(); }, {}};
    c[LoadState] = {[this] { p->restore.LoadState(); }, {}};

    // About boxes of the components.
    const auto aboutRoute = [this](CommandId id, std::function<bool()> enabled, std::function<QString()> text) {
        p->commands[id] = {[this, id, text] { p->ctx.ui.messageBox(text(), plainMenuText(id), msgbox::Information); },
                           [this, id, enabled] { return CommandState{enabled(), DefaultText(id)}; }};
    };
    auto& comps = p->components;
    const auto plcAbout = [&comps] { return comps.plc.AboutBox(); };
    aboutRoute(AboutSimatic, [this] { return p->state.plcMode; }, plcAbout);
    aboutRoute(AboutSimaticKey, [this] { return p->state.plcMode; }, plcAbout);
    aboutRoute(AboutPlcControl, [&comps] { return comps.plc.isPresent(); }, plcAbout);
    aboutRoute(AboutM600Control, [&comps] { return comps.m600.isPresent(); }, [&comps] { return comps.m600.AboutBox(); });
    aboutRoute(AboutScannerControl, [&comps] { return comps.scanner.isPresent(); },
               [&comps] { return comps.scanner.AboutBox(); });
    aboutRoute(AboutDatabaseControl, [&comps] { return comps.database.IsBound(); },
               [&comps] { return comps.database.AboutText(); });
    aboutRoute(DeviceAbout,
               [this] {
                   const int type = p->settings.InkjetType;
                   return type == 1 || type == 2 || p->state.labelPrinterPresent;
               },
               [this, &comps] {
                   if (p->settings.InkjetType == static_cast<int>(InkjetType::M600))
                       return comps.m600.AboutBox();
                   return p->state.labelPrinterPresent ? comps.labelPrinter.AboutBox() : QString();
               });
}

void CTessanoView::RegisterTimers()
{
    p->timers[formtimer::Clock] = [this] { p->presenter.ShowClock(); };
    p->timers[formtimer::PopUp] = [this] { p->messages.OnPopUpTimer(); };
    p->ctx.timers.setHandler([this](int id) {
        auto it = p->timers.find(id);
        if (it != p->timers.end())
            it->second();
    });
}

void CTessanoView::ConnectFormInput()
{
    FormModel& form = p->ctx.form;
    connect(&form, &FormModel::edited, this, [this](Control c, const QString& text) {
        if (c == Control::MaxMisreadsEdit)
            p->input->OnMaxMisreadsEdited(text);
    });
    connect(&form, &FormModel::focusLeft, this, [this](Control c) {
        if (c == Control::MaxMisreadsEdit)
            p->input->OnMaxMisreadsLeft();
    });
    connect(&form, &FormModel::focusEntered, this, [this](Control c) { p->input->OnFocusEntered(c); });
    connect(&form, &FormModel::selectedByUser, this, [this](Control c, int index) {
        if (c == Control::BarcodeSourceList)
            p->input->OnBarcodeSourceSelected(index);
    });
}

QString CTessanoView::DefaultText(CommandId id)
{
    const CommandInfo* info = findCommand(id);
    return info ? QString::fromUtf8(info->text) : QString();
}

// ---------------------------------------------------------------------------------------
// Initial update

void CTessanoView::OnInitialUpdate()
{
    if (p->initialUpdateDone)
        return;
    p->initialUpdateDone = true;
    p->ctx.ui.waitCursor(true);

    BindComponents();            // 1
    p->database.OpenServerWindow();  // 2
    p->presenter.ShowMembers();  // 3
    ResetStackLists();           // 4
    ShowWaitingForBarcode();     // 5
    SetBackupPath();             // 6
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
    PostCommand(CommandId::LoadState); // 22
    SetUpMarkingDevice();        // 23
    RefreshControls();           // 24
    EnableHandInput(p->settings.InputFromScanner != 0);
    p->state.initializing = false;  // 25

    p->ctx.ui.waitCursor(false);
}

bool CTessanoView::AppTypeIs(AppType type) const
{
    return p->settings.AppType == static_cast<int>(type);
}

void CTessanoView::BindComponents()
{
    DeviceContext devices = p->ctx.devices;
    if (!devices.timers)
        devices.timers = &p->ctx.timers;
    OperatorUi& ui = p->ctx.ui;
    // A plain box with the default caption, as for any control that cannot be created.
    ComponentRegistry registry(componentChoices(p->settings), p->ctx.pluginDir, devices,
                               [&ui](const QString& text) { ui.messageBox(text, QString(), msgbox::Ok); });
    p->components.Bind(registry, p->settings.RelaisType,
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
    if (FramePort* frame = p->ctx.frame) {
        frame->setPaneText(2, QString(), false);
        frame->setPaneText(3, QString(), false);
    }
}

void CTessanoView::SetBackupPath()
{
    p->state.backupPath = CTessanoDoc::BackupPath(QString::fromStdString(p->settings.SavePath));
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
    p->state.plcMode = AppTypeIs(AppType::DirectPacking) || AppTypeIs(AppType::BulkPacking);
}

void CTessanoView::ApplyBarcodeSource()
{
    FormModel& form = p->ctx.form;
    if (!AppTypeIs(AppType::DirectPacking)) {
        // Only direct packing can take its barcodes from the PLC.
        form.setVisible(Control::StockReceiptButton, false);
        p->settings.InputFromScanner = 1;
        return;
    }
    form.setVisible(Control::BarcodeSourceLabel, true);
    form.setVisible(Control::BarcodeSourceList, true);
    form.setSelected(Control::BarcodeSourceList, p->settings.InputFromScanner ? 1 : 0);
    if (p->state.plcMode)
        p->components.plc.SetScannerInput(p->settings.InputFromScanner);
    p->state.stockReceipt = true;
}

void CTessanoView::OpenLineScanner()
{
    if (p->settings.InputFromScanner && p->settings.ScannerPort != 0)
        p->components.scanner.OpenScanner(static_cast<int16_t>(p->settings.ScannerPort), p->state.scannerMode);
}

void CTessanoView::ShowMaxErrors()
{
    p->ctx.form.setText(Control::MaxMisreadsEdit, QString::number(p->settings.MaxErrors));
}

void CTessanoView::DetectMarkingDevices()
{
    p->state.inkjetPresent = p->settings.InkjetType > 0;
    p->state.labelPrinterPresent = p->settings.ZebraDrucker != 0;
}

void CTessanoView::StartDatabaseConnection()
{
    if (p->state.plcMode && AppTypeIs(AppType::DirectPacking)) {
        FormModel& form = p->ctx.form;
        form.setCaption(Control::StockReceiptButton,
                        p->state.stockReceipt ? QStringLiteral("Lagerzugang") : QStringLiteral("Nur VP"));
        form.setChecked(Control::StockReceiptButton, p->state.stockReceipt);
        if (!p->settings.UseIPTalk)
            RunCommand(CommandId::Connect);
        return;
    }
    // With the IP server the server names the database first.
    if (!p->settings.UseIPTalk)
        PostCommand(CommandId::Connect);
}

void CTessanoView::ShowStationMode()
{
    if (AppTypeIs(AppType::Standard))
        return;
    if (FramePort* frame = p->ctx.frame)
        frame->setPaneText(1, QString::fromUtf8(stationModeName(p->settings.AppType)), false);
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
    if (!p->state.plcMode) {
        p->ctx.form.setVisible(Control::PlcControl, false);
        return;
    }
    const std::array<int32_t, 2> ports{p->settings.SimaticPort, p->state.plcSecondValue};
    plc.OpenPlc(p->settings.SimaticPort != 0 ? &ports : nullptr);
    if (plc.isPresent())
        p->ctx.form.setVisible(Control::PlcControl, true);
    plc.SetScannerInput(p->settings.InputFromScanner);
}

void CTessanoView::SetUpMarkingDevice()
{
    FormModel& form = p->ctx.form;
    StationComponents& comps = p->components;
    if (!p->state.inkjetPresent) {
        for (Control c : {Control::DelayGroup, Control::DelayList, Control::M600Control})
            form.setVisible(c, false);
        if (p->state.labelPrinterPresent) {
            form.setVisible(Control::LabelPrinterControl, comps.labelPrinter.isPresent());
            CheckLabelPort();
        } else {
            form.setVisible(Control::LabelPrinterControl, false);
        }
        return;
    }

    form.setVisible(Control::LabelPrinterControl, false);
    int& delay = p->ctx.inkJetParams.PrintDelay;
    if (p->settings.InkjetType == static_cast<int>(InkjetType::M600)) {
        if (delay > 500)
            delay = 200;
        p->delays.AddShortDelays();
    } else if (p->settings.InkjetType == static_cast<int>(InkjetType::Linx6000)) {
        form.setVisible(Control::M600Control, false);
        form.setEnabled(Control::DelayList, false);
    }
    p->linx.Load();
    if (!p->delays.SelectDelay(delay))
        ReportError(1, ErrMsgs::kStationError);
}

void CTessanoView::CheckLabelPort()
{
    // Opened once to see that the printer answers; each label opens it again.
    const int32_t port = p->settings.EtiketPort;
    if (p->components.labelPrinter.OpenPort(port, 9600, 1, 8) != 0)
        return;
    p->state.labelPortOpen = true;
    p->components.labelPrinter.ClosePort();
    p->state.labelPortOpen = false;
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void CTessanoView::OnShowWindow()
{
    RefreshControls();
}

void CTessanoView::OnDestroy()
{
    p->ctx.timers.stop(formtimer::Clock);
    if (p->state.labelPortOpen) {
        p->components.labelPrinter.ClosePort();
        p->state.labelPortOpen = false;
    }
}

// ---------------------------------------------------------------------------------------
// Commands

CommandState CTessanoView::UpdateCommand(CommandId id) const
{
    auto it = p->commands.find(id);
    if (it == p->commands.end()) {
        // Commands of the application shell keep their entry; others this form does not
        // carry are disabled.
        const CommandInfo* info = findCommand(id);
        const bool shell = info && info->owner == CommandOwner::App;
        return CommandState{shell, DefaultText(id)};
    }
    if (!it->second.update)
        return CommandState{true, DefaultText(id)};
    return it->second.update();
}

void CTessanoView::ExecuteCommand(CommandId id)
{
    // The operator's menus and keys reach only enabled commands, however stale the
    // widget's idea of the state is.
    if (!UpdateCommand(id).enabled)
        return;
    RunCommand(id);
}

void CTessanoView::RunCommand(CommandId id)
{
    auto it = p->commands.find(id);
    if (it != p->commands.end() && it->second.run)
        it->second.run();
}

void CTessanoView::PostCommand(CommandId id)
{
    QMetaObject::invokeMethod(this, [this, id] { RunCommand(id); }, Qt::QueuedConnection);
}

void CTessanoView::OnPlcMode(int mode)
{
    p->components.plc.SetApplicationMode(static_cast<int16_t>(mode));
}

void CTessanoView::OnMaxMisreads()
{
    StopProduction();
    SetErrMsg(QStringLiteral("Maximale Anzahl der Fehllesungen erreicht!"));
    p->production->intake().EnterBarcodeByHand();
}

void CTessanoView::SendJobToInkjet(bool force)
{
    p->inkjet->SendToInkjet(force);
}

void CTessanoView::InitInkjet()
{
    p->m600->InitInkjet();
}

// ---------------------------------------------------------------------------------------
// Operations offered to the production steps

int CTessanoView::ShowMessage(const QString& text, const QString& caption, int type, bool forcePopUp)
{
    return p->messages.Show(text, caption, type, forcePopUp, p->state.plcMode);
}

void CTessanoView::SetErrMsg(const QString& text)
{
    if (FramePort* frame = p->ctx.frame) {
        frame->setStatusText(text);
        return;
    }
    p->ctx.ui.messageBox(QStringLiteral("No MainFrame Window!"), QStringLiteral("CTessanoView::SetErrMsg"),
                         msgbox::Exclamation);
}

void CTessanoView::ReportError(long code, int type)
{
    if (!p->errors)
        p->errors = std::make_unique<ErrMsgs>(p->ctx.ui);
    if (code != 0)
        p->errors->PostShowError(type, code);
}

void CTessanoView::HaltMachine() { p->machine.HaltMachine(); }
void CTessanoView::StopProduction() { p->machine.StopProduction(); }
void CTessanoView::StartProduction() { p->machine.StartProduction(); }
void CTessanoView::ToggleProduction() { p->machine.ToggleProduction(); }
bool CTessanoView::IsMachineRunning() const { return p->machine.IsRunning(); }
void CTessanoView::RefreshControls() { p->presenter.RefreshControls(); }
void CTessanoView::EnableHandInput(bool fromScanner) { p->presenter.EnableHandInput(fromScanner); }
void CTessanoView::ShowMisreadGroup(bool show) { p->presenter.ShowMisreadGroup(show); }
void CTessanoView::SetupQueueColumns() { p->presenter.SetupQueueColumns(); }

QueueModel& CTessanoView::queue() { return p->queue; }
ProductionState& CTessanoView::state() { return p->state; }
const ProductionState& CTessanoView::state() const { return p->state; }
StationComponents& CTessanoView::components() { return p->components; }
ErrMsgs* CTessanoView::errorModule() { return p->errors.get(); }
ProductionPath& CTessanoView::production() { return *p->production; }

// ---------------------------------------------------------------------------------------
// Database connection, inkjet dispatch and M600 control

void CTessanoView::ConnectInkjetAndDatabase()
{
    const auto post = [this](std::function<void()> call) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    };
    const auto postCommand = [this](CommandId id) { PostCommand(id); };

    DatabaseConnection::Actions dbActions;
    dbActions.refreshControls = [this] { RefreshControls(); };
    dbActions.showMessage = [this](const QString& text, const QString& caption, int type) {
        ShowMessage(text, caption, type);
    };
    dbActions.post = post;
    dbActions.postCommand = postCommand;
    dbActions.exitProgram = [this](int code) {
        if (p->ctx.exitProgram)
            p->ctx.exitProgram(code);
        else
            QCoreApplication::exit(code);
    };
    p->database.SetActions(std::move(dbActions));

    M600Control::Actions m600Actions;
    m600Actions.showMessage = [this](const QString& text, const QString& caption, int type, bool forcePopUp) {
        ShowMessage(text, caption, type, forcePopUp);
    };
    m600Actions.reportError = [this](long code, int type) { ReportError(code, type); };
    m600Actions.post = post;
    m600Actions.postCommand = postCommand;
    p->m600 = std::make_unique<M600Control>(p->state, p->settings, p->ctx.inkJetParams, p->ctx.form, p->ctx.frame,
                                            p->components, p->ctx.ui, p->delays, std::move(m600Actions));

    InkjetDispatch::Actions inkjetActions;
    inkjetActions.setErrMsg = [this](const QString& text) { SetErrMsg(text); };
    inkjetActions.reportInitProgress = [this](int32_t code) { p->m600->OnInitProgress(code); };
    inkjetActions.packageDone = [this] { RunCommand(CommandId::PackageDone); };
    p->inkjet = std::make_unique<InkjetDispatch>(p->state, p->settings, p->components, p->ctx.timers, p->ctx.ui,
                                                 std::move(inkjetActions));

    using enum CommandId;
    auto& c = p->commands;
    M600Control& m600 = *p->m600;
    InkjetDispatch& inkjet = *p->inkjet;
    c[InitInkjet] = {[&m600] { m600.InitInkjet(); }, {}};
    c[ResetInkjetMessages] = {[&m600] { m600.ResetMessages(); }, {}};
    c[InkjetM600] = {[&m600] { m600.ChooseM600(); }, [&m600] { return m600.M600CommandState(); }};
    c[InkjetLinx] = {[&m600] { m600.ChooseLinx(); }, [&m600] { return m600.LinxCommandState(); }};
    c[SimulatePrint] = {[&m600] { m600.SimulatePrint(); }, [&m600] { return m600.SimulatePrintCommandState(); }};
    c[M600Service] = {[&m600] { m600.ServiceFunction(); },
                      [&m600] { return CommandState{m600.ServiceCommandState().enabled, DefaultText(M600Service)}; }};
    c[BarcodeToInkjet] = {[&inkjet] { inkjet.SendToInkjet(false); },
                          [this] { return CommandState{p->state.inkjetInitialised, DefaultText(BarcodeToInkjet)}; }};
    c[DataToInkjet] = {[&inkjet] { inkjet.SendToInkjet(true); },
                       [this] {
                           return CommandState{p->state.inkjetPresent && p->state.inkjetInitialised,
                                               DefaultText(DataToInkjet)};
                       }};
    c[IpCommunication] = {[this] { p->database.ToggleServerWindow(); },
                          [this] { return p->database.ServerWindowCommandState(); }};

    p->configuration.SetActions({[&m600](AdminResult code) { m600.RunAdminCode(code); },
                                 [&m600](int previousType) { m600.AfterAdminSave(previousType); },
                                 [this](bool fromScanner) { EnableHandInput(fromScanner); },
                                 [this](bool show) { ShowMisreadGroup(show); }, [this] { RefreshControls(); },
                                 [this](int mode) { OnPlcMode(mode); }});

    p->timers[formtimer::InkjetResend] = [&inkjet] { inkjet.OnRetryTimer(); };
    p->timers[formtimer::M600Init] = [this, &m600] {
        p->ctx.timers.stop(formtimer::M600Init);
        m600.InitInkjet();
    };

    connect(&p->components.database, &CDB_OBJs::databaseStatus, this,
            [this](long status) { p->database.OnDatabaseStatus(status); });
    CM600& device = p->components.m600;
    connect(&device, &M600Component::InitProgress, this, [&m600](int32_t code) { m600.OnInitProgress(code); });
    connect(&device, &M600Component::StatusChanged, this, [&m600](int16_t s) { m600.OnStatusChanged(s); });
    connect(&device, &M600Component::PrinterState, this, [&m600](int16_t s) { m600.OnPrinterState(s); });
    connect(&device, &M600Component::PrinterError, this, [&m600](int32_t code) { m600.OnPrinterError(code); });
    connect(&device, &M600Component::DelayChanged, this, [&m600](int32_t delay) { m600.OnDelayChanged(delay); });
    connect(&p->components.ioBoard, &ApciComponent::ChannelChanged, this,
            [&inkjet](int16_t channel, int16_t value) { inkjet.OnChannelChanged(channel, value); });
}

void CTessanoView::OnServerSelection(int selection, const std::optional<QString>& text)
{
    p->database.OnServerSelection(selection, text);
}

DatabaseConnection& CTessanoView::databaseConnection() { return p->database; }
InkjetDispatch& CTessanoView::inkjet() { return *p->inkjet; }
M600Control& CTessanoView::m600() { return *p->m600; }
const ArticleLists& CTessanoView::articleLists() const { return p->articles; }

// ---------------------------------------------------------------------------------------
// Print job

void CTessanoView::ConnectPrintJob()
{
    const StationContext& c = p->ctx;
    p->supplement.load(SupplementLibrary::fileIn(c.pluginDir));
    PrintJob::Actions actions;
    actions.setErrMsg = [this](const QString& text) { SetErrMsg(text); };
    actions.showMessage = [this](const QString& text, const QString& caption, int type) {
        return ShowMessage(text, caption, type);
    };
    actions.correctList = [this](CPrintList& list) { return p->production->correction().Run(list); };
    actions.changePallet = [this] { p->production->pallet().ChangePallet(false); };
    actions.showPrintedCount = [this] { p->presenter.ShowPrintedCount(); };
    p->printJob = std::make_unique<PrintJob>(p->state, p->settings, c.inkJetParams, p->components.database, c.doc,
                                             p->queue, c.ui, c.timers, c.clock, c.printPort, p->supplement,
                                             std::move(actions));
    for (CommandId id : PrintJob::Commands())
        p->commands[id] = {[this, id] { p->printJob->Execute(id); }, [this, id] { return p->printJob->Update(id); }};
    p->timers[formtimer::PreviewEnd] = [this] { p->printJob->OnPreviewEndTimer(); };
}

PrintJob& CTessanoView::printJob() { return *p->printJob; }

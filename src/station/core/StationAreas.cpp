/*
 * Builds every area of a station and wires them to the command routes, the about boxes, the form
 * timers, the form signals and the device notices. The constructor hands areas to one another by
 * reference: labels to the intake queue, the queue to batches, barcodes and plc, delays to m600,
 * and database and m600 to configuration. Wire must then be called once; it registers with the
 * routes and connects signals, with the member receiver as their context object. PLC notices and
 * the misread limit are not handled where they arrive. They wait until the barcode intake is idle,
 * and PLC events then run one at a time in arrival order.
 */
#include "StationAreas.h"

#include "CSettings.h"
#include "FormModel.h"
#include "FormPresenter.h"
#include "FormTimers.h"
#include "FramePort.h"
#include "JournalEvent.h"
#include "LogCategories.h"
#include "MachineControl.h"
#include "OperatorUi.h"
#include "ProductionState.h"
#include "StationComponents.h"
#include "StationContext.h"
#include "StationRoutes.h"
#include "StationServices.h"
#include "StationTypes.h"
#include "StationView.h"
#include "TimerPort.h"

namespace {

// The station name a component's about box is shown under: the menu text without its
// mnemonic and key hint.
QString plainMenuText(CommandId id)
{
    // Example: "&Produktion starten\tF8" is cut at the tab and loses every &, which gives
    // "Produktion starten". A text without a tab is kept whole, because left(-1) returns the
    // entire string.
    QString text = StationRoutes::DefaultText(id);
    text = text.left(text.indexOf(QLatin1Char('\t')));
    return text.remove(QLatin1Char('&')).trimmed();
}

} // namespace

// The areas refer to one another, so each one named in another's initialiser must already be built
// when that initialiser runs.
StationAreas::StationAreas(const StationServices& services, StationView& v, const StationContext& context)
    : delays(services.settings, services.form),
      articles(services.ui, context.workingDir),
      labels(services, v),
      intakeQueue(services, labels),
      batches(services, v, intakeQueue, labels),
      barcodes(services, v, batches, intakeQueue),
      plc(services, v, batches, intakeQueue),
      queueCommands(services, v, barcodes),
      pallet(services, v, labels),
      correction(services),
      printJob(services, v, correction, supplement),
      forwarder(services, v, printJob),
      m600(services, v, delays),
      linx(services.ui, context.configDir),
      inkjet(services, v, m600),
      database(services, v, articles, context.createServerWindow),
      restore(services, intakeQueue),
      configuration(services, v, database, m600),
      input(services, v),
      s(services),
      view(v)
{
    // The supplement texts are read once here, from the file that SupplementLibrary::fileIn names
    // in the plugin directory.
    supplement.load(SupplementLibrary::fileIn(context.pluginDir));

    // A package of another job on a stack that has one: the operator decides.
    OperatorUi& ui = s.ui;
    // Only the Yes answer confirms; any other result of the box counts as a refusal. Both stack
    // lists share this question.
    const auto confirm = [&ui](const std::string& caption, const std::string& text) {
        return ui.messageBox(QString::fromStdString(text), QString::fromStdString(caption),
                             msgbox::Question | msgbox::YesNo)
               == msgbox::IdYes;
    };
    s.state.stackList1.SetConfirm(confirm);
    s.state.stackList2.SetConfirm(confirm);
}

// Call once: a second call would connect every signal again, and each event would then reach its
// handler twice.
void StationAreas::Wire(StationRoutes& routes)
{
    WireCommands(routes);
    WireAboutBoxes(routes);
    WireTimers(routes);
    ConnectForm();
    ConnectDevices();
}

void StationAreas::WireCommands(StationRoutes& r)
{
    using enum CommandId;
    // Builds a state with the table text in which only the enabled flag is computed. Commands that
    // change their text, such as IpCommunication, ToggleProduction and the M600 choices, return a
    // full CommandState of their own instead.
    const auto state = [](CommandId id, bool enabled) { return CommandState{enabled, StationRoutes::DefaultText(id)}; };
    MachineControl& machine = s.machine;

    // Database connection and the administrator.
    r.AddCommand(Connect, [this] { database.ConnectDatabase(); },
                 [this, state] { return state(Connect, !database.IsConnected()); });
    // Connect and Logoff exclude each other: one is enabled exactly when the other is not.
    r.AddCommand(Logoff, [this] { database.Logoff(); }, [this, state] { return state(Logoff, database.IsConnected()); });
    r.AddCommand(Configuration, [this] { configuration.Run(); },
                 [this, state] { return state(Configuration, configuration.Enabled()); });
    r.AddCommand(IpCommunication, [this] { database.ToggleServerWindow(); },
                 [this] { return database.ServerWindowCommandState(); });

    // The machine and the queue.
    r.AddCommand(ToggleProduction, [&machine] { machine.ToggleProduction(); },
                 [&machine] { return machine.ToggleCommandState(); });
    // MaxMisreads is registered without an update function, as are several commands below; its
    // work runs through OnMaxMisreads.
    r.AddCommand(MaxMisreads, [this] { OnMaxMisreads(); });
    // Forward is posted only when LoadState reports true, so it runs after this command's handler
    // has returned.
    r.AddCommand(LoadState, [this] {
        // A pallet whose hand-over was cut short waits in the outbox now: it goes as soon as
        // the database takes it.
        if (restore.LoadState())
            view.Post([this] { forwarder.Forward(); });
    });
    r.AddCommand(EnterBarcode, [this] { barcodes.EnterBarcodeCommand(); });
    r.AddCommand(DeleteMarked, [this] { queueCommands.DeleteMarked(); },
                 [this] { return queueCommands.DeleteMarkedState(); });
    r.AddCommand(DeleteLastPrinted, [this] { queueCommands.DeleteLastPrinted(); },
                 [this] { return queueCommands.DeleteLastPrintedState(); });
    r.AddCommand(PackageDone, [this] { queueCommands.OnPackageDone(); });
    // InputFromScanner chooses the path. The scanner path simulates at once. The PLC path goes
    // through RunPlcEvent, so it waits for an open intake question or for a PLC event that is
    // still running.
    r.AddCommand(SimulatePackage, [this] {
        if (s.settings.InputFromScanner)
            queueCommands.SimulatePackage();
        else
            RunPlcEvent([this] { plc.SimulatePackage(); });
    });
    // Enabled only when the application type is DirectPacking.
    r.AddCommand(RequestPlcJob, [this] { plc.RequestJobData(); }, [this, state] {
        return state(RequestPlcJob, s.settings.AppType == static_cast<int>(AppType::DirectPacking));
    });
    r.AddCommand(PalletChange, [this] { pallet.ChangePallet(true); });

    // The inkjet.
    r.AddCommand(InitInkjet, [this] { m600.InitInkjet(); });
    r.AddCommand(ResetInkjetMessages, [this] { m600.ResetMessages(); });
    // The M600 and Linx choices take their whole state, text included, from the m600 area.
    r.AddCommand(InkjetM600, [this] { m600.ChooseM600(); }, [this] { return m600.M600CommandState(); });
    r.AddCommand(InkjetLinx, [this] { m600.ChooseLinx(); }, [this] { return m600.LinxCommandState(); });
    r.AddCommand(SimulatePrint, [this] { m600.SimulatePrint(); }, [this] { return m600.SimulatePrintCommandState(); });
    // Only the enabled flag of the service state is kept; the text is the table's.
    r.AddCommand(M600Service, [this] { m600.ServiceFunction(); },
                 [this, state] { return state(M600Service, m600.ServiceCommandState().enabled); });
    // BarcodeToInkjet passes false and needs only a completed M600 initialisation. DataToInkjet
    // passes true and also needs an inkjet to be present.
    r.AddCommand(BarcodeToInkjet, [this] { inkjet.SendToInkjet(false); },
                 [this, state] { return state(BarcodeToInkjet, s.state.inkjetInitialised); });
    r.AddCommand(DataToInkjet, [this] { inkjet.SendToInkjet(true); }, [this, state] {
        return state(DataToInkjet, s.state.inkjetPresent && s.state.inkjetInitialised);
    });

    // The pallet ticket and the supplementary ticket.
    for (CommandId id : PrintJob::Commands())
        r.AddCommand(id, [this, id] { printJob.Execute(id); }, [this, id] { return printJob.Update(id); });
}

// Each about entry shows a component's about text in an information box titled with the plain menu
// text, and each is enabled by its own test.
void StationAreas::WireAboutBoxes(StationRoutes& r)
{
    using enum CommandId;
    OperatorUi& ui = s.ui;
    // text() is called only when the command runs, so the box shows the component's text at that
    // moment and not at wiring time.
    const auto about = [&r, &ui](CommandId id, std::function<bool()> enabled, std::function<QString()> text) {
        r.AddCommand(
            id, [&ui, id, text] { ui.messageBox(text(), plainMenuText(id), msgbox::Information); },
            [id, enabled] { return CommandState{enabled(), StationRoutes::DefaultText(id)}; });
    };
    StationComponents& comps = s.components;
    const ProductionState& state = s.state;
    const CSettings& settings = s.settings;
    // The three PLC entries share one text. AboutSimatic and AboutSimaticKey are enabled in PLC
    // mode, while AboutPlcControl is enabled whenever the PLC component is present.
    const auto plcAbout = [&comps] { return comps.plc.AboutBox(); };
    about(AboutSimatic, [&state] { return state.plcMode; }, plcAbout);
    about(AboutSimaticKey, [&state] { return state.plcMode; }, plcAbout);
    about(AboutPlcControl, [&comps] { return comps.plc.isPresent(); }, plcAbout);
    about(AboutM600Control, [&comps] { return comps.m600.isPresent(); }, [&comps] { return comps.m600.AboutBox(); });
    about(AboutScannerControl, [&comps] { return comps.scanner.isPresent(); },
          [&comps] { return comps.scanner.AboutBox(); });
    about(AboutDatabaseControl, [&comps] { return comps.database.IsBound(); },
          [&comps] { return comps.database.AboutText(); });
    // Enabled for InkjetType 1 or 2, or when a label printer is present. The text comes from the
    // M600 when InkjetType is M600, otherwise from a present label printer, otherwise it is empty.
    about(
        DeviceAbout,
        [&settings, &state] {
            const int type = settings.InkjetType;
            return type == 1 || type == 2 || state.labelPrinterPresent;
        },
        [&settings, &state, &comps] {
            if (settings.InkjetType == static_cast<int>(InkjetType::M600))
                return comps.m600.AboutBox();
            return state.labelPrinterPresent ? comps.labelPrinter.AboutBox() : QString();
        });
}

void StationAreas::WireTimers(StationRoutes& r)
{
    FormPresenter& presenter = s.presenter;
    // Each clock tick does three things in this order: it shows the clock text, then calls
    // database.Watch, then forwarder.Watch.
    r.AddTimer(formtimer::Clock, [this, &presenter] {
        presenter.ShowClock();
        database.Watch();
        forwarder.Watch();
    });
    r.AddTimer(formtimer::DbReconnect, [this] { database.OnReconnectTimer(); });
    r.AddTimer(formtimer::PalletForward, [this] { forwarder.OnRetryTimer(); });
    r.AddTimer(formtimer::BatchEdit, [this] { batches.OnEditTimer(); });
    r.AddTimer(formtimer::InkjetResend, [this] { inkjet.OnRetryTimer(); });
    // The timer is stopped before InitInkjet runs, so it serves as a one-shot delay. It cannot
    // fire again while the initialisation is still in progress.
    r.AddTimer(formtimer::M600Init, [this] {
        s.timers.stop(formtimer::M600Init);
        m600.InitInkjet();
    });
    r.AddTimer(formtimer::PreviewEnd, [this] { printJob.OnPreviewEndTimer(); });
}

void StationAreas::ConnectForm()
{
    FormModel& form = s.form;
    // Besides the batch and pack-unit fields, this also routes the max-misreads field to the input
    // area; other controls are ignored.
    QObject::connect(&form, &FormModel::edited, &receiver, [this](Control c, const QString& text) {
        switch (c) {
        case Control::MaxMisreadsEdit: input.OnMaxMisreadsEdited(text); break;
        case Control::BatchField: batches.OnFieldEdited(text); break;
        case Control::PackUnitEdit: queueCommands.OnPackUnitEdited(text); break;
        default: break;
        }
    });
    QObject::connect(&form, &FormModel::focusLeft, &receiver, [this](Control c) {
        if (c == Control::MaxMisreadsEdit)
            input.OnMaxMisreadsLeft();
        else if (c == Control::PackUnitEdit)
            queueCommands.OnPackUnitLeft();
    });
    // Every focus entry goes to the input area whatever the control; the filtering is left to it.
    QObject::connect(&form, &FormModel::focusEntered, &receiver, [this](Control c) { input.OnFocusEntered(c); });
    QObject::connect(&form, &FormModel::selectedByUser, &receiver, [this](Control c, int index) {
        if (c == Control::BarcodeSourceList)
            input.OnBarcodeSourceSelected(index);
        else if (c == Control::DelayList)
            queueCommands.OnDelaySelected(index);
    });
    // The four buttons map one to one onto their areas; any other click is ignored.
    QObject::connect(&form, &FormModel::clicked, &receiver, [this](Control c) {
        switch (c) {
        case Control::BatchChangeButton: batches.OnChangeClicked(); break;
        case Control::AblageButton: pallet.SwitchAblage(); break;
        case Control::StockReceiptButton: pallet.ToggleStockReceipt(); break;
        case Control::SupplementButton: queueCommands.ReloadSupplementTexts(); break;
        default: break;
        }
    });
    QObject::connect(&form, &FormModel::contextClicked, &receiver, [this](Control c) {
        if (c == Control::BatchField)
            batches.OnFieldContextClick();
    });
}

void StationAreas::ConnectDevices()
{
    StationComponents& c = s.components;
    // Scanner reads and misreads go straight to the intake, without the PLC serialization.
    QObject::connect(&c.scanner, &ScannerComponent::BarcodeRead, &receiver,
                     [this](const QString& text, int16_t flag) { barcodes.OnScannerBarcode(text, flag); });
    QObject::connect(&c.scanner, &ScannerComponent::Misread, &receiver,
                     [this](int16_t flag) { barcodes.OnScannerMisread(flag); });
    // ConnectPlc is not used for PackageMarked and PalletChange. These two are connected below and
    // post a command, so they run later through the command routes.
    ConnectPlc();
    QObject::connect(&c.plc, &SimaticComponent::PackageMarked, &receiver,
                     [this] { view.PostCommand(CommandId::PackageDone); });
    QObject::connect(&c.plc, &SimaticComponent::PalletChange, &receiver,
                     [this] { view.PostCommand(CommandId::PalletChange); });
    // The database area gets every status first. Only status 0 starts a hand-over, and that is
    // posted, so it runs after this handler.
    QObject::connect(&c.database, &CDB_OBJs::databaseStatus, &receiver, [this](long status) {
        database.OnDatabaseStatus(status);
        // Back with the database: what waited for it goes now.
        if (status == 0)
            view.Post([this] { forwarder.Forward(); });
    });
    QObject::connect(&c.labelPrinter, &ZebraComponent::PortFailure, &receiver,
                     [this](const QString& text) { labels.OnPortFailure(text); });
    // The M600's notices go straight to the m600 area and are not serialized.
    CM600& device = c.m600;
    QObject::connect(&device, &M600Component::InitProgress, &receiver,
                     [this](int32_t code) { m600.OnInitProgress(code); });
    QObject::connect(&device, &M600Component::StatusChanged, &receiver,
                     [this](int16_t state) { m600.OnStatusChanged(state); });
    QObject::connect(&device, &M600Component::PrinterState, &receiver,
                     [this](int16_t state) { m600.OnPrinterState(state); });
    QObject::connect(&device, &M600Component::PrinterError, &receiver,
                     [this](int32_t code) { m600.OnPrinterError(code); });
    QObject::connect(&device, &M600Component::DelayChanged, &receiver,
                     [this](int32_t delay) { m600.OnDelayChanged(delay); });
    // Input changes on the I/O board go to the inkjet area.
    QObject::connect(&c.ioBoard, &ApciComponent::ChannelChanged, &receiver,
                     [this](int16_t channel, int16_t value) { inkjet.OnChannelChanged(channel, value); });
}

void StationAreas::ConnectPlc()
{
    // Every job, count, batch and mark notice is wrapped in RunPlcEvent. The arguments are
    // captured by value because the handler may run later, after the signal has returned.
    SimaticComponent& device = s.components.plc;
    const auto serialized = [this](std::function<void()> event) { RunPlcEvent(std::move(event)); };
    QObject::connect(&device, &SimaticComponent::NewJob, &receiver, [this, serialized](int32_t job) {
        serialized([this, job] { plc.OnNewJobSimaticwctrl(job); });
    });
    QObject::connect(&device, &SimaticComponent::PackagesDone, &receiver,
                     [this, serialized](int16_t quarterHour, int32_t timeCode, int16_t count) {
                         serialized([=, this] { plc.OnPlcPackagesDone(quarterHour, timeCode, count); });
                     });
    QObject::connect(&device, &SimaticComponent::MarkData, &receiver,
                     [this, serialized](int16_t quarterHour, int32_t timeCode) {
                         serialized([=, this] { plc.OnPlcMarkData(quarterHour, timeCode); });
                     });
    // The two pallet-full signals share one handler and are told apart by the stack number, 1 or
    // 2; the stack counts work the same way.
    QObject::connect(&device, &SimaticComponent::PalletFull1, &receiver, [this, serialized](int16_t count) {
        serialized([this, count] { plc.OnPlcPalletFull(1, count); });
    });
    QObject::connect(&device, &SimaticComponent::PalletFull2, &receiver, [this, serialized](int16_t count) {
        serialized([this, count] { plc.OnPlcPalletFull(2, count); });
    });
    QObject::connect(&device, &SimaticComponent::StackCount1, &receiver, [this, serialized](int32_t count) {
        serialized([this, count] { plc.SyncStackCount(1, count); });
    });
    QObject::connect(&device, &SimaticComponent::StackCount2, &receiver, [this, serialized](int32_t count) {
        serialized([this, count] { plc.SyncStackCount(2, count); });
    });
    QObject::connect(&device, &SimaticComponent::BatchNumber, &receiver, [this, serialized](const QString& batch) {
        serialized([this, batch] { plc.OnPlcBatch(batch); });
    });
    QObject::connect(&device, &SimaticComponent::TakePendingJob, &receiver,
                     [this, serialized] { serialized([this] { plc.TakePendingJob(); }); });
    QObject::connect(&device, &SimaticComponent::ApplyBatch, &receiver,
                     [this, serialized] { serialized([this] { plc.ApplyPlcBatch(); }); });
    // Link changes are not serialized. When the frame pointer is null, the change is not shown.
    QObject::connect(&device, &SimaticComponent::LinkStateChanged, &receiver, [this](int state, const QString& text) {
        if (FramePort* frame = s.frame)
            frame->setLinkText(Link::Plc, text, state != 2);
    });
    // A discarded PLC message is reported three ways: a journal warning, the error text and a
    // message for the operator.
    QObject::connect(&device, &SimaticComponent::ProtocolError, &receiver, [this](const QString& text) {
        JournalEvent(lcPlc()).device(QStringLiteral("Simatic")).reason(text)
            .warning(QStringLiteral("Fehlerhafte Meldung der SPS verworfen"));
        view.SetErrMsg(text);
        view.ShowMessage(text, QStringLiteral("SPS"), msgbox::Exclamation);
    });
}

// There are two stages. WhenIdle holds the event while an intake question is open, then plcEvents
// queues it behind a PLC event that is still running. Example: PalletFull1 arrives while NewJob's
// handler waits for the operator; it is queued and runs once that handler returns.
void StationAreas::RunPlcEvent(std::function<void()> event)
{
    // After a question of the intake (an "Offline" station scans too), then one at a time.
    barcodes.WhenIdle([this, event = std::move(event)]() mutable { plcEvents.Run(std::move(event)); });
}

// Stopping production, setting the error text and opening the hand entry all wait until the intake
// is idle.
void StationAreas::OnMaxMisreads()
{
    // Not from inside an open question of the intake: after it, in the order things came.
    barcodes.WhenIdle([this] {
        // The stop comes before the prompt, so when a relay device is bound the line is already
        // halted when the entry opens.
        s.machine.StopProduction();
        view.SetErrMsg(QStringLiteral("Maximale Anzahl der Fehllesungen erreicht!"));
        // The line scanner rests while the code is typed, as for "&Barcode eingeben":
        // its no-reads would otherwise be bridged past the limit.
        barcodes.EnterBarcodeCommand();
    });
}

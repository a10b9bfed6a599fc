#include "CTessanoApp.h"

#include "AboutDialog.h"
#include "AdminDialog.h"
#include "AccountName.h"
#include "AppIcon.h"
#include "CMainFrame.h"
#include "CIPTalk.h"
#include "CScanners.h"
#include "CTessanoDoc.h"
#include "ComponentRegistry.h"
#include "CTessanoView.h"
#include "DatabaseFactory.h"
#include "DemoAckLog.h"
#include "DemoCrashAfterHandOver.h"
#include "DemoFolder.h"
#include "DemoLine.h"
#include "DesktopRegistration.h"
#include "FormModel.h"
#include "InstanceGuard.h"
#include "JournalEvent.h"
#include "LogCategories.h"
#include "LabelLayout.h"
#include "OperatorDialogs.h"
#include "OperatorUi.h"
#include "PluginFolder.h"
#include "ProductionState.h"
#include "QtOperatorUi.h"
#include "QtPrintPort.h"
#include "QueueModel.h"
#include "SettingsIo.h"
#include "ServerConnectWindow.h"
#include "SettingsStore.h"
#include "StateFiles.h"
#include "StationContext.h"
#include "TerminationSignals.h"
#include "TessanoForm.h"
#include "VersionInfo.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QStatusBar>

#include <cstdio>

const QString CTessanoApp::kAlreadyRunningText =
    QStringLiteral("Die Applikation 'Tessano' läuft schon und kann nicht nochmal gestartert werden!");

CTessanoApp::CTessanoApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tessano"));
    setOrganizationName(QStringLiteral("Qorm"));
    setApplicationVersion(QStringLiteral(TESSANO_VERSION));
    setWindowIcon(tessanoIcon());
    // The station ends with its main window, not with the last error box still open.
    setQuitOnLastWindowClosed(false);
    commandLine = CommandLine::parse(arguments());

    QtOperatorUi::Options uiOptions;
    uiOptions.owner = [this]() -> QWidget* {
        if (QWidget* active = activeWindow())
            return active;
        return frame.get();
    };
    if (qEnvironmentVariableIntValue("TESSANO_TEST_AUTOCLOSE") > 0)
        uiOptions.autoCloseMs = 300;
    ui = std::make_unique<QtOperatorUi>(popUps, std::move(uiOptions));
}

CTessanoApp::~CTessanoApp()
{
    closeWindows();
    ui.reset();
    popUps.unload();
}

int CTessanoApp::run()
{
    if (!InitInstance()) {
        ExitInstance();
        return exitStatus;
    }
    // A termination that came while a box of the start-up was open ended only that box's
    // loop; the main loop would never hear of it.
    if (!terminationRequested)
        exec();
    closeWindows();
    ExitInstance();
    return exitStatus;
}

bool CTessanoApp::InitInstance()
{
    // 1. One station at a time; a refused start touches nothing else.
    if (refuseSecondInstance())
        return false;
    // 2. Registration switches end the process without a window.
    if (handleRegistration())
        return false;
    // A document that is not there would become a new state file under the misspelt name.
    if (refuseMissingDocument())
        return false;
    if (!commandLine.error().isEmpty())
        qWarning("Tessano: %s", qUtf8Printable(commandLine.error()));
    termination = std::make_unique<TerminationSignals>();
    connect(termination.get(), &TerminationSignals::terminationRequested, this, [this] {
        terminationRequested = true;
        if (frame)
            frame->close();
        // exit, not quit: quit does nothing before the main loop runs, and a box of the
        // start-up must end too.
        exit(0);
    });
    // 4.-5. Settings, once.
    loadSettings();
    // 8. Started as a server for other programs: no window.
    if (commandLine.embedded())
        return true;
    // 9. Document, frame and form; the window opens in the normal state.
    if (!createWindows()) {
        exitStatus = CommandLine::ExitFailure;
        return false;
    }
    // 10. The pop-up library; its absence is reported and the station runs on.
    loadPopUpLibrary();
    startDemo();
    return true;
}

bool CTessanoApp::refuseSecondInstance()
{
    QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtimeDir.isEmpty())
        runtimeDir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    instanceGuard = std::make_unique<InstanceGuard>(runtimeDir);
    if (instanceGuard->acquire()) {
        connect(instanceGuard.get(), &InstanceGuard::raiseRequested, this, &CTessanoApp::raiseMainWindow);
        return false;
    }
    instanceGuard->askRunningInstanceToRaise();
    JournalEvent(lcApp()).warning(QStringLiteral("Start abgelehnt: Tessano läuft schon"));
    ui->messageBox(kAlreadyRunningText, QStringLiteral("Tessano"), msgbox::Stop);
    instanceGuard.reset();
    exitStatus = CommandLine::ExitAlreadyRunning;
    return true;
}

bool CTessanoApp::handleRegistration()
{
    if (commandLine.registration() == CommandLine::Registration::None)
        return false;
    const DesktopRegistration registration(dataHome(), applicationFilePath());
    const QString error = commandLine.registration() == CommandLine::Registration::Register
                              ? registration.install()
                              : registration.uninstall();
    if (!error.isEmpty())
        qWarning("Tessano: %s", qUtf8Printable(error));
    exitStatus = error.isEmpty() ? CommandLine::ExitOk : CommandLine::ExitFailure;
    return true;
}

bool CTessanoApp::refuseMissingDocument()
{
    const QString path = commandLine.documentPath();
    if (path.isEmpty() || commandLine.embedded() || QFileInfo(path).isFile())
        return false;
    const QString text = QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(path);
    std::fprintf(stderr, "Tessano: %s\n", qUtf8Printable(text));
    // Started from a desktop, the operator sees no standard error.
    const QString platform = platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        ui->messageBox(text, QStringLiteral("Tessano"), msgbox::Stop);
    exitStatus = 1;
    return true;
}

void CTessanoApp::loadSettings()
{
    store = std::make_unique<SettingsStore>(settingsFilePath(prepareDemo(commandLine.configPath())));
    const QString error = LoadSettings(settingsRecord, inkJet, *store);
    // The station runs on its defaults when the file cannot be used; nothing is shown.
    if (!error.isEmpty())
        JournalEvent(lcConfig()).file(store->path()).reason(error).warning(QStringLiteral("Tessano: %1").arg(error));
    settingsLoaded = true;
    JournalEvent(lcApp()).station(QString::number(settingsRecord.AppNr)).file(store->path())
        .info(QStringLiteral("Tessano %1 gestartet").arg(applicationVersion()));
    journalledSettings = SettingsJournal::snapshot(settingsRecord, inkJet);
    SettingsJournal::logDump(journalledSettings, store->path());
}

void CTessanoApp::saveSettings()
{
    if (!store)
        return;
    // An opened document is not the configured state file (unless the administrator has
    // chosen another path meanwhile, which is then saved).
    const bool documentOpened = !openedDocument.empty() && settingsRecord.SavePath == openedDocument;
    if (documentOpened)
        settingsRecord.SavePath = configuredSavePath;
    const QString error = SaveSettings(settingsRecord, *store);
    if (documentOpened)
        settingsRecord.SavePath = openedDocument;
    journalSettingsSaved(error);
}

void CTessanoApp::saveAllSettings()
{
    saveSettings();
    if (!store)
        return;
    journalSettingsSaved(SaveInkjetSettings(inkJet, *store));
    if (deviceChoicesEdited) {
        deviceChoicesEdited = false;
        if (const QString deviceError = SaveDeviceChoices(settingsRecord, *store); !deviceError.isEmpty())
            JournalEvent(lcConfig()).file(store->path()).reason(deviceError).warning(QStringLiteral("Tessano: %1").arg(deviceError));
    }
}

// Which keys a save changed; a failed save keeps the old state as the one to compare with.
void CTessanoApp::journalSettingsSaved(const QString& error)
{
    if (!error.isEmpty()) {
        JournalEvent(lcConfig()).file(store->path()).reason(error).warning(QStringLiteral("Tessano: %1").arg(error));
        return;
    }
    SettingsJournal::Snapshot now = SettingsJournal::snapshot(settingsRecord, inkJet);
    const int changed = SettingsJournal::logChanges(journalledSettings, now, store->path());
    if (changed > 0)
        JournalEvent(lcConfig()).file(store->path()).count(changed)
            .info(QStringLiteral("Einstellungen gespeichert, %1 geändert").arg(changed));
    journalledSettings = std::move(now);
}

bool CTessanoApp::createWindows()
{
    doc = std::make_unique<CTessanoDoc>([this](const QString& message) {
        ui->messageBox(message, {}, msgbox::Exclamation);
    });
    form = std::make_unique<FormModel>();

    CMainFrame::CommandHandlers handlers;
    handlers.execute = [this](CommandId id) { executeCommand(id); };
    handlers.update = [this](CommandId id) { return updateCommand(id); };
    frame = std::make_unique<CMainFrame>(std::move(handlers));
    frame->Create();
    frame->setDocumentTitleSource([this](const QString& formTitle) {
        doc->SetTitle(formTitle);
        return doc->GetTitle();
    });
    // A new document: its title is made of the empty text.
    frame->setWindowTitle(QString());
    connect(frame.get(), &CMainFrame::closing, this, [this] {
        if (controller)
            controller->OnDestroy();
        quit();
    });

    DeviceContext devices;
    devices.timers = &deviceTimers;
    devices.serialDevice = [this](int port) {
        return QString::fromStdString(settingsRecord.serialDevice(port));
    };
    devices.modbus = ModbusConfig::fromSettings(settingsRecord);
    // The label printers print the package label of the printing layer at the printer's resolution.
    const int labelDpi = settingsRecord.LabelDpi;
    devices.labelZpl = [labelDpi](const MachineRecord& machine, const ProductionRecord& record, int16_t count,
                                  int16_t typeCode) { return LabelZpl(machine, record, count, typeCode, labelDpi); };
    devices.labelPng = [labelDpi](const MachineRecord& machine, const ProductionRecord& record, int16_t typeCode) {
        return LabelPng(machine, record, typeCode, labelDpi);
    };
    devices.labelHost = QString::fromStdString(settingsRecord.LabelTcpHost);
    devices.labelPort = settingsRecord.LabelTcpPort;
    devices.labelPngFolder = QString::fromStdString(settingsRecord.LabelPngFolder);
    auto createDatabase = [this]() -> std::unique_ptr<IDatabase> {
        DatabaseFactory::Options options;
        options.timers = &deviceTimers;
        options.clock = &clock;
        if (demoFolder)
            options.dataDir = demoFolder->databaseFolder();
        QString name = QString::fromStdString(settingsRecord.component("Database"));
        if (name.isEmpty())
            name = QStringLiteral("sqlite");
        std::unique_ptr<IDatabase> database = DatabaseFactory(options).Create(name);
        if (database && demoFolder && commandLine.demo().crashAfterHandOver > 0) {
            if (!handOversBeforeCrash)
                handOversBeforeCrash = std::make_shared<int>(commandLine.demo().crashAfterHandOver);
            database = std::make_unique<DemoCrashAfterHandOver>(std::move(database), handOversBeforeCrash);
        }
        return database;
    };

    installDialogs(devices);

    StationContext context{
        settingsRecord, inkJet, emergency, *form, *ui, frame.get(), viewTimers, clock, *doc,
        pluginFolder(applicationDirPath()), devices, createDatabase,
        [this] { saveSettings(); },
        [this] { saveAllSettings(); },
    };
    QtPrintPort::Options printOptions;
    printOptions.owner = [this]() -> QWidget* { return frame.get(); };
    printOptions.printer = [this]() -> QPrinter& { return printer(); };
    if (qEnvironmentVariableIntValue("TESSANO_TEST_AUTOCLOSE") > 0)
        printOptions.autoCloseMs = 300;
    printPort = std::make_unique<QtPrintPort>(settingsRecord, std::move(printOptions));
    context.printPort = printPort.get();
    // The Linx message texts are configuration: they lie beside the settings file.
    context.configDir = QFileInfo(store->path()).absolutePath();
    // The IP server window over the form; its link is the implementation the settings name
    // for "IPTalk" ("tcp" on a station with a central server).
    context.createServerWindow = [this, devices](ServerSelectFn onSelect) -> std::unique_ptr<ServerWindow> {
        ServerConnectWindow::Setup setup{settingsRecord, *ui, std::move(onSelect), AccountName::current(),
                                         [this, devices](CIPTalk& link) {
                                             ComponentRegistry registry(componentChoices(), pluginFolder(applicationDirPath()),
                                                                        devices, [this](const QString& text) {
                                                                            ui->messageBox(text, QString(), msgbox::Ok);
                                                                        });
                                             registry.bindIPTalk(link);
                                         }};
        return std::make_unique<ServerConnectWindow>(std::move(setup), formWidget);
    };
    // The database's status -2: the program ends with exit code 0.
    context.exitProgram = [this](int code) {
        exitStatus = code;
        quit();
    };
    controller = std::make_unique<CTessanoView>(context);

    formWidget = new TessanoForm(*form, &controller->queue());
    frame->setForm(formWidget);
    if (!commandLine.documentPath().isEmpty())
        openDocument(commandLine.documentPath());
    // Builds the form and posts the load of the state file (the opened document's, if any).
    controller->OnInitialUpdate();
    formWidget->renderAll();
    frame->fitToForm();

    // The plain "show", whatever state the caller asked for.
    frame->setWindowState(Qt::WindowNoState);
    frame->show();
    frame->update();
    controller->OnShowWindow();
    return true;
}

// The station keeps its queue in the state file and reloads it when the form starts. An
// opened ".tsn" file therefore becomes the state file of this run: the queue comes from it
// and every save goes to it. The configured path stays what the settings file keeps.
void CTessanoApp::openDocument(const QString& path)
{
    openedDocument = QFileInfo(path).absoluteFilePath().toStdString();
    configuredSavePath = settingsRecord.SavePath;
    settingsRecord.SavePath = openedDocument;
    if (controller)
        controller->stateFiles().UseStateFileAsDocument();
}

// The production steps' dialogs. The hand-entry dialog's scanner is the implementation the
// settings name for the scanner, bound afresh for every dialog.
void CTessanoApp::installDialogs(const DeviceContext& devices)
{
    ProductionDialogs dialogs;
    OperatorDialogs::Context dialogContext;
    dialogContext.ui = ui.get();
    dialogContext.bindHandScanner = [this, devices](CScanners& scanner) {
        ComponentRegistry registry(componentChoices(), pluginFolder(applicationDirPath()), devices,
                                   [this](const QString& text) { ui->messageBox(text, QString(), msgbox::Ok); });
        registry.bindScanner(scanner);
    };
    OperatorDialogs::install(dialogs, dialogContext);
    AdminDialog::install(dialogs, *ui, [this] { deviceChoicesEdited = true; });
    ui->setDialogs(std::move(dialogs));
}

QMap<QString, QString> CTessanoApp::componentChoices() const
{
    QMap<QString, QString> choices;
    for (const auto& [key, value] : settingsRecord.Components)
        choices.insert(QString::fromStdString(key), QString::fromStdString(value));
    return choices;
}

// "--demo": the demo folder's settings file (unless --config names another) with the demo's
// devices and paths written into it, and its database set up before the station connects.
QString CTessanoApp::prepareDemo(const QString& configPath)
{
    if (!commandLine.demo().enabled)
        return configPath;
    demoFolder = std::make_unique<DemoFolder>(commandLine.demo().folder);
    const QString settingsFile = configPath.isEmpty() ? demoFolder->settingsFile() : configPath;
    if (configPath.isEmpty()) {
        if (const QString error = demoFolder->prepareSettings(commandLine.demo()); !error.isEmpty())
            qWarning("Tessano-Demo: %s", qUtf8Printable(error));
    }
    if (const QString error = demoFolder->prepareDatabase(clock); !error.isEmpty())
        qWarning("Tessano-Demo: %s", qUtf8Printable(error));
    qInfo("Tessano-Demo: Ordner %s", qUtf8Printable(demoFolder->path()));
    return settingsFile;
}

void CTessanoApp::startDemo()
{
    if (!demoFolder || !controller)
        return;
    DemoLine::Hooks hooks;
    hooks.execute = [this](CommandId id) { executeCommand(id); };
    hooks.window = [this]() -> QWidget* { return frame.get(); };
    hooks.quit = [this] {
        if (frame)
            frame->close();
        quit();
    };
    if (const QString path = commandLine.demo().ackLog; !path.isEmpty()) {
        ackLog = std::make_unique<DemoAckLog>(path);
        QString error;
        if (ackLog->open(&error))
            controller->stateFiles().SetSavedHook([this](const CPrintList& stack) { ackLog->saved(stack); });
        else
            qWarning("Tessano-Demo: kann %s nicht schreiben: %s", qUtf8Printable(path), qUtf8Printable(error));
    }
    demoLine = std::make_unique<DemoLine>(*controller, *demoFolder, commandLine.demo(), clock, std::move(hooks));
    if (!demoLine->start())
        demoLine.reset();
}

void CTessanoApp::loadPopUpLibrary()
{
    popUps.load(PopUpLibrary::fileIn(pluginFolder(applicationDirPath())),
                [this](const QString& text, const QString& caption) {
                    ui->messageBox(text, caption, msgbox::Stop);
                });
}

void CTessanoApp::ExitInstance()
{
    if (settingsLoaded)
        saveAllSettings();
    popUps.unload();
    if (settingsLoaded)
        JournalEvent(lcApp()).info(QStringLiteral("Tessano beendet (Rückgabewert %1)").arg(exitStatus));
}

void CTessanoApp::closeWindows()
{
    demoLine.reset();  // it drives the form
    if (controller)
        controller->stateFiles().SetSavedHook({});
    ackLog.reset();
    if (frame && frame->isVisible())
        frame->close();
    controller.reset();
    frame.reset();
    formWidget = nullptr;
    form.reset();
    doc.reset();
}

void CTessanoApp::raiseMainWindow()
{
    if (!frame)
        return;
    frame->setWindowState((frame->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    frame->show();
    frame->raise();
    frame->activateWindow();
}

QPrinter& CTessanoApp::printer()
{
    if (!printerSetup)
        printerSetup = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printerSetup;
}

namespace {

bool ownedByView(CommandId id)
{
    const CommandInfo* info = findCommand(id);
    return info && info->owner == CommandOwner::View;
}

QString menuTextOf(CommandId id)
{
    const CommandInfo* info = findCommand(id);
    return info ? QString::fromUtf8(info->text) : QString();
}

} // namespace

void CTessanoApp::executeCommand(CommandId id)
{
    if (ownedByView(id)) {
        if (controller)
            controller->ExecuteCommand(id);
        return;
    }
    switch (id) {
    case CommandId::About:
    case CommandId::Help:
        showAbout();
        break;
    case CommandId::Exit:
        if (frame)
            frame->close();
        break;
    case CommandId::StatusBar:
        if (frame)
            frame->toggleStatusBar();
        break;
    case CommandId::PrintSetup:
        printSetup();
        break;
    case CommandId::SaveDocument:
        saveDocument();
        break;
    default:
        break;
    }
}

CommandState CTessanoApp::updateCommand(CommandId id) const
{
    if (ownedByView(id))
        return controller ? controller->UpdateCommand(id) : CommandState{false, menuTextOf(id)};
    CommandState state;
    state.text = menuTextOf(id);
    switch (id) {
    case CommandId::StatusBar:
        state.checkable = true;
        state.checked = frame && frame->statusBar() && !frame->statusBar()->isHidden();
        break;
    case CommandId::SaveDocument:
        state.enabled = doc && !doc->GetPathName().isEmpty();
        break;
    case CommandId::NewDocument:
        // Re-initialising the form would drop the queue the state file holds.
        state.enabled = false;
        break;
    default:
        break;
    }
    return state;
}

void CTessanoApp::showAbout()
{
    AboutDialog about(VersionInfo::ofProgram(), frame.get());
    about.exec();
}

void CTessanoApp::printSetup()
{
    QPrintDialog dialog(&printer(), frame.get());
    dialog.setWindowTitle(QStringLiteral("Druckereinrichtung"));
    dialog.exec();
}

void CTessanoApp::saveDocument()
{
    if (!controller)
        return;
    StateFiles& files = controller->stateFiles();
    files.SaveAs(files.DocumentPath());
}

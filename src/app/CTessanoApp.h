#pragma once
// The application object: refuses a second instance, handles the registration switches,
// loads the settings, builds document, frame, form and controller, loads the pop-up
// library, and at the end saves the settings and releases what it loaded. It owns the
// settings records and hands each part what it needs.
#include "CSettings.h"
#include "ClockPort.h"
#include "CommandLine.h"
#include "Commands.h"
#include "InkJetParams.h"
#include "PopUpLibrary.h"
#include "QtTimerPort.h"
#include "SettingsJournal.h"

#include <QApplication>
#include <QMap>

#include <memory>

class CMainFrame;
struct DeviceContext;
class CTessanoDoc;
class CTessanoView;
class DemoAckLog;
class DemoFolder;
class DemoLine;
class FormModel;
class InstanceGuard;
class QPrinter;
class QtOperatorUi;
class QtPrintPort;
class SettingsStore;
class TessanoForm;
class TerminationSignals;

class CTessanoApp : public QApplication {
    Q_OBJECT
public:
    CTessanoApp(int& argc, char** argv);
    ~CTessanoApp() override;

    // Start-up, the event loop and shutdown; the process's exit code.
    int run();

    // Start-up in the station's order. False: the process ends (exitCode() says how).
    bool InitInstance();
    // Shutdown: saves the settings (when they were loaded) and unloads the pop-up library.
    void ExitInstance();
    int exitCode() const { return exitStatus; }

    CSettings& settings() { return settingsRecord; }
    InkJetParams& inkJetParams() { return inkJet; }
    bool& emergencyMode() { return emergency; }
    PopUpLibrary& popUpLibrary() { return popUps; }
    QtOperatorUi& operatorUi() { return *ui; }
    CMainFrame* mainFrame() const { return frame.get(); }
    CTessanoView* view() const { return controller.get(); }
    // The printer that "Drucker&einrichtung..." sets up, for the ticket print job.
    QPrinter& printer();

    static const QString kAlreadyRunningText;

private:
    bool refuseSecondInstance();
    bool handleRegistration();
    bool refuseMissingDocument();
    void loadSettings();
    void saveSettings();
    void saveAllSettings();
    void journalSettingsSaved(const QString& error);
    bool createWindows();
    void openDocument(const QString& path);
    void loadPopUpLibrary();
    void installDialogs(const DeviceContext& devices);
    // Section "Components" of the settings, for binding a component afresh.
    QMap<QString, QString> componentChoices() const;
    QString prepareDemo(const QString& configPath);
    void startDemo();
    void raiseMainWindow();
    void closeWindows();

    void executeCommand(CommandId id);
    CommandState updateCommand(CommandId id) const;
    void showAbout();
    void printSetup();
    void saveDocument();

    CommandLine commandLine;
    int exitStatus = 0;
    bool terminationRequested = false;  // SIGTERM / SIGINT received
    // Emergency mode, settings and the inkjet block: read by every part through here.
    bool emergency = false;
    CSettings settingsRecord;
    InkJetParams inkJet{};
    bool settingsLoaded = false;
    // What the settings were at load or the last save, for the journal's change events.
    SettingsJournal::Snapshot journalledSettings;
    // The administrator form changed a device file or a device's implementation: the next
    // save of all settings writes them, which are otherwise kept as the file has them.
    bool deviceChoicesEdited = false;
    // A ".tsn" file named on the command line, and the state file the settings name.
    std::string openedDocument;
    std::string configuredSavePath;

    std::unique_ptr<InstanceGuard> instanceGuard;
    std::unique_ptr<TerminationSignals> termination;
    PopUpLibrary popUps;
    std::unique_ptr<QtOperatorUi> ui;
    std::unique_ptr<SettingsStore> store;
    QtTimerPort viewTimers;
    QtTimerPort deviceTimers;
    SystemClock clock;
    std::unique_ptr<QPrinter> printerSetup;
    std::unique_ptr<QtPrintPort> printPort;  // outlives the form that prints through it
    std::unique_ptr<CTessanoDoc> doc;
    std::unique_ptr<FormModel> form;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CTessanoView> controller;
    TessanoForm* formWidget = nullptr;  // owned by the frame
    std::unique_ptr<DemoFolder> demoFolder;  // "--demo" only
    std::unique_ptr<DemoLine> demoLine;
    // Aids of the crash test, set only by their demo options.
    std::unique_ptr<DemoAckLog> ackLog;
    std::shared_ptr<int> handOversBeforeCrash;
};

// A station is turned from a scanner-fed line with an M600 into a direct-packing line and
// back through the administrator form alone, and starts again each time: as the station in
// memory, and finally as the program.
#include "StationFixture.h"

#include "AdminDialog.h"
#include "FormModel.h"
#include "SettingsIo.h"
#include "SettingsStore.h"
#include "SimScanner.h"
#include "SimSimatic.h"
#include "WidgetDriver.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>

namespace {

// The real administrator form, driven by the test; every other question answered from a
// script.
class FormBackedUi final : public OperatorUi {
public:
    using Drive = std::function<void(AdminDialog&)>;
    // The script is held by reference and must outlive this object; StationRun declares script
    // before ui, so it is built first and destroyed last.
    FormBackedUi(ScriptedOperatorUi& script, Drive drive) : script(script), drive(std::move(drive)) {}

    int messageBox(const QString& text, const QString& caption, int type) override
    {
        return script.messageBox(text, caption, type);
    }
    void modelessMessage(const QString& text, const QString& caption, int type) override
    {
        script.modelessMessage(text, caption, type);
    }
    void popUp(PopUpCall call, const QString& caption, const QString& text) override
    {
        script.popUp(call, caption, text);
    }
    void sound(int type) override { script.sound(type); }
    void waitCursor(bool on) override { script.waitCursor(on); }
    bool passwordPrompt(const QString& prompt, const StoredPassword& expected) override
    {
        return script.passwordPrompt(prompt, expected);
    }
    std::optional<QString> handEntry(const HandEntryRequest& r) override { return script.handEntry(r); }
    std::optional<QString> batchDialog(const BatchRequest& r) override { return script.batchDialog(r); }
    std::optional<int> quantityDialog(const QuantityRequest& r) override { return script.quantityDialog(r); }
    std::optional<std::vector<CorrectionRow>> correctionList(const CorrectionRequest& r) override
    {
        return script.correctionList(r);
    }
    std::optional<ConnectChoice> connectDialog() override { return script.connectDialog(); }
    std::optional<IpSettings> ipSettings(const IpSettings& s) override { return script.ipSettings(s); }

    // Shows the real dialog, waits until it is exposed, then lets the test's drive callback
    // operate it; the callback must close it. A rejected dialog gives nullopt, any other result
    // code is cast to AdminResult.
    std::optional<AdminResult> adminForm(const AdminFormContext& context) override
    {
        AdminDialog form(context, session, {});
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        drive(form);
        EXPECT_FALSE(form.isVisible()) << "the form was not closed";
        // Read while the dialog still exists; StationRun's saveAllSettings uses this flag to
        // decide whether device choices are written as well.
        deviceChoicesChanged = form.deviceChoicesChanged();
        if (form.result() == QDialog::Rejected)
            return std::nullopt;
        return static_cast<AdminResult>(form.result());
    }

    bool deviceChoicesChanged = false;

private:
    ScriptedOperatorUi& script;
    Drive drive;
    AdminDialog::Session session;
};

// Finds a child widget by object name; a missing one records a test failure and the caller gets
// nullptr.
template <class W>
W* in(AdminDialog& form, const char* name)
{
    W* widget = form.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void choose(AdminDialog& form, const char* list, int index)
{
    // Fails when the box is missing or disabled, or when picking from the opened list did not
    // leave that index selected.
    EXPECT_TRUE(driver::choose(in<QComboBox>(form, list), index)) << list;
}

void save(AdminDialog& form)
{
    driver::click(in<QPushButton>(form, "savePushButton"));
}

// One run of the station program on the settings file, as the application builds it.
class StationRun {
public:
    // Loads the settings from the file and wires the view's context to the same store, so the
    // station's saves go back into that file; OnInitialUpdate then starts the station and posted
    // events are drained so it is fully up before any check.
    StationRun(const QString& settingsFile, FormBackedUi::Drive drive)
        : store(settingsFile), ui(script, std::move(drive))
    {
        EXPECT_TRUE(LoadSettings(settings, params, store).isEmpty());
        StationContext ctx{settings, params, emergencyMode, form, ui, &frame, timers, clock, doc,
                           {}, {}, {}, {}, {}};
        ctx.configDir = QFileInfo(settingsFile).absolutePath();
        // A NiceMock database answers every call with gmock defaults and no warnings; the station
        // runs in emergency mode anyway.
        ctx.createDatabase = []() -> std::unique_ptr<IDatabase> {
            return std::make_unique<::testing::NiceMock<MockDatabase>>();
        };
        // saveSettings ignores the result, while saveAllSettings, run when the form is saved,
        // checks each write and writes device choices only when the form changed them.
        ctx.saveSettings = [this] { SaveSettings(settings, store); };
        ctx.saveAllSettings = [this] {
            EXPECT_TRUE(SaveSettings(settings, store).isEmpty());
            EXPECT_TRUE(SaveInkjetSettings(params, store).isEmpty());
            if (ui.deviceChoicesChanged) {
                EXPECT_TRUE(SaveDeviceChoices(settings, store).isEmpty());
            }
        };
        view = std::make_unique<CTessanoView>(ctx);
        view->OnInitialUpdate();
        processPosted();
    }

    // "&Konfiguration" with the administrator password; the form is driven by the test.
    void configure()
    {
        // The password answer is queued before the command, because the configuration command asks
        // for it through the scripted UI.
        script.answerPassword({QStringLiteral("Schaltmeister")});
        view->ExecuteCommand(CommandId::Configuration);
        processPosted();
    }

    bool visible(Control c) const { return form.state(c).visible; }
    const CallLog& scanner() { return simOf<SimScanner>(view->components().scanner)->log(); }
    const CallLog& plc() { return simOf<SimSimatic>(view->components().plc)->log(); }
    // The station mode is the text of the frame's second status pane.
    QString stationMode() const { return frame.pane(1).text; }

    SettingsStore store;
    CSettings settings;
    InkJetParams params;
    bool emergencyMode = true;  // no database here; configuring is allowed in emergency mode
    FormModel form;
    ScriptedOperatorUi script;
    FormBackedUi ui;
    RecordingFramePort frame;
    FakeTimerPort timers;
    FixedClock clock;
    CTessanoDoc doc;
    std::unique_ptr<CTessanoView> view;
};

class StationSwitchTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder: the settings file written here only points the save
    // path into it, and the default Linx message file is placed beside it.
    StationSwitchTest()
    {
        // A fresh station: its state file in the test's folder, every device simulated.
        SettingsStore initial(settingsFile());
        initial.writeText(QStringLiteral("Paths"), QStringLiteral("Save Path"), dir.filePath(QStringLiteral("T.tsn")));
        EXPECT_TRUE(initial.commit().isEmpty());
        LinxMessages::WriteDefaultFile(LinxMessages::filePathIn(dir.path()));
    }

    QString settingsFile() const { return dir.filePath(QStringLiteral("Tessano.ini")); }

    // Starts the station, lets the administrator change it through the form and saves.
    void reconfigure(const FormBackedUi::Drive& drive)
    {
        // The run lives only for this call, so its view is destroyed after the form has saved and
        // before the next StationRun reads the file; scriptDone checks that every scripted answer
        // was used.
        StationRun run(settingsFile(), drive);
        run.configure();
        EXPECT_TRUE(run.script.scriptDone());
    }

    // The expected scanner line: app type 0 and inkjet type 2, no mode text, the scanner opened
    // once, the M600 control shown, and the PLC neither shown nor opened.
    void expectScannerLineWithM600(StationRun& run)
    {
        EXPECT_EQ(run.settings.AppType, 0);
        EXPECT_EQ(run.settings.InkjetType, 2);
        EXPECT_TRUE(run.stationMode().isEmpty());
        EXPECT_EQ(run.scanner().count(QStringLiteral("OpenScanner")), 1);
        EXPECT_TRUE(run.visible(Control::M600Control));
        EXPECT_FALSE(run.visible(Control::PlcControl));
        EXPECT_EQ(run.plc().count(QStringLiteral("OpenPlc")), 0);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(StationSwitchTest, ScannerLineBecomesDirectPackingAndBackThroughTheFormAlone)
{
    // The scanner on COM1, the M600 on COM2.
    reconfigure([](AdminDialog& form) {
        // In these port lists the index is the port number, as the later SimaticPort check for
        // index 3 confirms.
        choose(form, "scannerPortComboBox", 1);
        choose(form, "inkjetPortComboBox", 2);
        save(form);
    });
    {
        // A run with an empty drive never opens the form; it only reads back what the previous run
        // saved.
        StationRun run(settingsFile(), {});
        expectScannerLineWithM600(run);
    }

    // Direct packing fed by the PLC on COM3, the machine on the I/O board.
    reconfigure([](AdminDialog& form) {
        choose(form, "appTypeComboBox", 2);
        choose(form, "simaticPortComboBox", 3);
        choose(form, "relaisTypeComboBox", 2);
        save(form);
    });
    {
        StationRun run(settingsFile(), {});
        EXPECT_EQ(run.settings.AppType, 2);
        EXPECT_EQ(run.settings.SimaticPort, 3);
        EXPECT_EQ(run.stationMode(), QStringLiteral("Direktverpackung"));
        EXPECT_TRUE(run.visible(Control::PlcControl));
        EXPECT_EQ(run.plc().count(QStringLiteral("OpenPlc")), 1);
        EXPECT_TRUE(run.visible(Control::BarcodeSourceList));  // "Inline" / "Offline"
    }

    // Back to the scanner line.
    reconfigure([](AdminDialog& form) {
        // Only the app type and relay type are set back; the scanner and M600 ports chosen in the
        // first step must still be in the file for the checks below to pass.
        choose(form, "appTypeComboBox", 0);
        choose(form, "relaisTypeComboBox", 0);
        save(form);
    });
    {
        StationRun run(settingsFile(), {});
        expectScannerLineWithM600(run);
    }

    // And the program itself starts on that file, binding every device.
    QProcess program;
    // The last step starts the real executable in its own process on the same settings file; with
    // the offscreen platform Qt needs no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TESSANO_TEST_AUTOCLOSE"), QStringLiteral("1"));
    // Private XDG folders inside the temporary folder keep the program's runtime and state files
    // out of the user's home; owner-only permissions are set because Qt warns about a runtime
    // folder that others can read.
    for (const char* variable : {"XDG_RUNTIME_DIR", "XDG_STATE_HOME", "XDG_DATA_HOME"}) {
        const QString folder = dir.filePath(QString::fromLatin1(variable));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(variable), folder);
    }
    program.setProcessEnvironment(env);
    // Merged channels put stderr into the same buffer that readAll checks at the end.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(TESSANO_EXECUTABLE), {QStringLiteral("--config"), settingsFile()});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The program must still be running after three seconds; terminate then asks it to quit, and a
    // normal exit with code 0 is expected.
    QTest::qWait(3000);
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // Its output must not contain the message about a device that could not be bound.
    EXPECT_FALSE(program.readAll().contains("nicht einbinden"));
}

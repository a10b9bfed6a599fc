// "Administratormaske": the layout of each mode, the selections that take effect at once,
// "&Zurück", saving into the settings file, the corrections on opening, the machine list,
// the M600 page's closing codes and the device choice.
#include "AdminFormFixture.h"

#include "CDirivProp.h"
#include "CInkJet2Prop.h"
#include "CM600Props.h"
#include "PopUpLibrary.h"
#include "QtOperatorUi.h"
#include "SettingsIo.h"
#include "SettingsStore.h"
#include "StoredPassword.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// The expected layout of one mode. Each flag covers one group of controls: simatic is its label,
// port and button (shown and enabled); inkjetGroup is the inkjet labels, port and group box;
// directPacking is the pallet slip title and the second stacker.
struct ModeCase {
    int mode;
    bool simatic;
    bool inkjetGroup;
    bool inkjetTypeList;
    bool relaisList;
    bool relaisLabel;
    bool directPacking;
};
// Gives test failures the mode number instead of raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << "mode " << c.mode;
}

class ModeLayoutTest : public AdminFormTest, public ::testing::WithParamInterface<ModeCase> {
protected:
    // Checks every group against the case. The machine list shows in every mode, and a hidden
    // inkjet type list must stand at "Keiner".
    void expectLayout(const ModeCase& c)
    {
        for (const char* name : {"simaticLabel", "simaticComLabel", "simaticPortComboBox", "simaticPushButton"})
            EXPECT_EQ(shown(name), c.simatic) << name;
        EXPECT_EQ(find("simaticPushButton")->isEnabled(), c.simatic);
        for (const char* name : {"inkjetLabel", "inkjetComLabel", "inkjetPortComboBox", "inkjetTypeLabel",
                                 "inkjetGroupBox"})
            EXPECT_EQ(shown(name), c.inkjetGroup) << name;
        EXPECT_EQ(shown("inkjetTypeComboBox"), c.inkjetTypeList);
        EXPECT_EQ(shown("relaisTypeComboBox"), c.relaisList);
        EXPECT_EQ(shown("relaisTypeLabel"), c.relaisLabel);
        for (const char* name : {"palZettelLabel", "palZettelLineEdit", "ableger2Label", "ableger2PushButton"})
            EXPECT_EQ(shown(name), c.directPacking) << name;
        EXPECT_TRUE(shown("machineComboBox"));
        if (!c.inkjetTypeList) {
            EXPECT_EQ(list("inkjetTypeComboBox")->currentText(), QStringLiteral("Keiner"));
        }
    }
};

} // namespace

// Each mode is reached in two ways: by opening with it stored, and by choosing it after opening
// with another mode. Both must give the same layout.
TEST_P(ModeLayoutTest, OpeningAndChoosingTheModeShowTheSameLayout)
{
    const ModeCase& c = GetParam();
    settings.AppType = c.mode;
    open();
    EXPECT_EQ(list("appTypeComboBox")->currentIndex(), c.mode);
    expectLayout(c);

    // From the other end of the list: the choice is applied at once.
    settings.AppType = c.mode == 3 ? 0 : 3;
    open();
    choose("appTypeComboBox", c.mode);
    // Choosing the mode writes it to the settings at once, without saving.
    EXPECT_EQ(settings.AppType, c.mode);
    expectLayout(c);
    // The list only shows "Keiner" in mode 1; the type in memory is changed by saving.
    EXPECT_EQ(settings.InkjetType, 2);
}

// Mode 1 hides every optional group. Mode 2 alone shows the direct packing controls. The relay
// label shows only in mode 0.
INSTANTIATE_TEST_SUITE_P(Modes, ModeLayoutTest,
                         ::testing::Values(ModeCase{0, false, true, true, true, true, false},
                                           ModeCase{1, false, false, false, false, false, false},
                                           ModeCase{2, true, true, true, true, false, true},
                                           ModeCase{3, true, true, true, false, false, false}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             // Test names "Mode0" to "Mode3".
                             return "Mode" + std::to_string(info.param.mode);
                         });

// The list positions are the stored values: mode 2 is "Directverpackung", and inkjet type 2 is "M
// 600".
TEST_F(AdminFormTest, ModeListOffersFourModesAndTheOtherListsTheirTexts)
{
    open();
    const auto texts = [this](const char* name) {
        QStringList items;
        for (int i = 0; i < list(name)->count(); ++i)
            items << list(name)->itemText(i);
        return items;
    };
    EXPECT_EQ(texts("appTypeComboBox"), (QStringList{QStringLiteral("Tessano"), QStringLiteral("Halbautomat"),
                                                     QStringLiteral("Directverpackung"),
                                                     QStringLiteral("Großraumverpackung")}));
    EXPECT_EQ(texts("inkjetTypeComboBox"),
              (QStringList{QStringLiteral("Keiner"), QStringLiteral("Linx 6000"), QStringLiteral("M 600")}));
    EXPECT_EQ(texts("relaisTypeComboBox"), (QStringList{QStringLiteral("Keins"), QStringLiteral("Nur Ausgang"),
                                                        QStringLiteral("Aus- und Eingang")}));
    EXPECT_EQ(texts("barcodeLengthComboBox"),
              (QStringList{QStringLiteral("16 stellig"), QStringLiteral("18 stellig")}));
    // Nine scanner ports and six I/O board ports for the M600.
    EXPECT_EQ(texts("scannerPortComboBox").size(), 9);
    EXPECT_EQ(texts("m600ApciPortComboBox").size(), 6);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Administratormaske"));
}

// Each case makes one selection that takes effect at once and also changes the scanner port, which
// does not. After "Ab&brechen" the first must stay in the settings and the second must be lost.
TEST_F(AdminFormTest, SelectionsAppliedAtOnceStayAfterCancel)
{
    struct Case {
        const char* name;
        std::function<void(CSettings&)> before;
        std::function<void(AdminFormTest&)> act;
        std::function<void(const CSettings&, AdminFormTest&)> check;
    };
    // The IP settings dialog is answered with fixed values, which the last case expects in the
    // settings.
    hooks.ipSettings = [](const IpSettings&) {
        return std::optional<IpSettings>(
            IpSettings{QStringLiteral("10.1.2.3"), QStringLiteral("PROD"), QStringLiteral("PRODBAK")});
    };
    // Mode 2, inkjet type "M 600" and relay "Aus- und Eingang": the setup in which the M600's I/O
    // board choice is offered.
    const auto m600OnIoBoard = [](CSettings& s) {
        s.AppType = 2;
        s.InkjetType = 2;
        s.RelaisType = 2;
    };
    const std::vector<Case> cases = {
        {"mode", {}, [](AdminFormTest& t) { t.choose("appTypeComboBox", 1); },
         [](const CSettings& s, AdminFormTest&) { EXPECT_EQ(s.AppType, 1); }},
        {"inkjet type", {},
         [](AdminFormTest& t) { t.choose("inkjetTypeComboBox", 1); },
         [](const CSettings& s, AdminFormTest& t) {
             EXPECT_EQ(s.InkjetType, 1);
             // Choosing "Linx 6000" leaves only its page in the inkjet sheet.
             EXPECT_EQ(t.tabs(), QStringList{QStringLiteral("Linx 6000")});
         }},
        {"relay type", {}, [](AdminFormTest& t) { t.choose("relaisTypeComboBox", 1); },
         [](const CSettings& s, AdminFormTest&) { EXPECT_EQ(s.RelaisType, 1); }},
        {"I/O board for the M600", m600OnIoBoard,
         [](AdminFormTest& t) {
             // Before the I/O board is chosen, its port list stays hidden; choosing entry 1 shows
             // it.
             EXPECT_TRUE(t.shown("apciForM600ComboBox"));
             EXPECT_FALSE(t.shown("m600ApciPortComboBox"));
             t.choose("apciForM600ComboBox", 1);
         },
         [](const CSettings& s, AdminFormTest& t) {
             EXPECT_EQ(s.Apci1500ForM600, 1);
             EXPECT_TRUE(t.shown("m600ApciPortComboBox"));
         }},
        {"I/O board port of the M600",
         [&](CSettings& s) {
             // The port list is already visible here. Choosing entry 3 must store port 4, the list
             // position plus one.
             m600OnIoBoard(s);
             s.Apci1500ForM600 = 1;
         },
         [](AdminFormTest& t) { t.choose("m600ApciPortComboBox", 3); },
         [](const CSettings& s, AdminFormTest&) { EXPECT_EQ(s.M600ApciPort, 4); }},
        {"server database and its settings", {},
         [](AdminFormTest& t) {
             // The settings button appears only once the server database is switched on, and it
             // appears right after the click.
             EXPECT_FALSE(t.shown("ipSettingsToolButton"));
             t.click("ipTalkPushButton");
             EXPECT_EQ(t.find<QPushButton>("ipTalkPushButton")->text(), QStringLiteral("Ja"));
             ASSERT_TRUE(t.shown("ipSettingsToolButton"));  // at once
             t.click("ipSettingsToolButton");
         },
         [](const CSettings& s, AdminFormTest&) {
             // The server values come from the hook's answer.
             EXPECT_EQ(s.UseIPTalk, 1);
             EXPECT_EQ(s.RemoteIP, "10.1.2.3");
             EXPECT_EQ(s.DefaultDB, "PROD");
             EXPECT_EQ(s.BackupDB, "PRODBAK");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh CSettings for every case, so no case builds on the one before.
        settings = CSettings();
        if (c.before)
            c.before(settings);
        open();
        c.act(*this);
        // Not applied at once: lost with "Ab&brechen".
        choose("scannerPortComboBox", 5);
        // Cancelling rejects the dialog.
        click("cancelPushButton");
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        c.check(settings, *this);
        // 0 is the value of the fresh CSettings; the choice of port 5 was dropped.
        EXPECT_EQ(settings.ScannerPort, 0);
    }
}

// "&Zurück" leaves the dialog open and reloads every control from the settings in memory: the
// scanner port, the path, the emptied password and the label printer toggle go back. The mode
// stays 2 because choosing it had already written it, and the Simatic button is shown as mode 2
// requires.
TEST_F(AdminFormTest, BackReloadsEveryControlFromMemory)
{
    settings.ScannerPort = 2;
    settings.SavePath = "/var/lib/tessano/Tessano.tsn";
    open();
    choose("scannerPortComboBox", 7);
    type("savePathLineEdit", QStringLiteral("/tmp/anders.tsn"));
    type("adminPasswordLineEdit", QStringLiteral("geheim"));
    click("zebraPushButton");
    ASSERT_TRUE(shown("etiketPortComboBox"));
    choose("appTypeComboBox", 2);  // applied at once: memory has it

    click("backPushButton");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(list("scannerPortComboBox")->currentIndex(), 2);
    EXPECT_EQ(find<QLineEdit>("savePathLineEdit")->text(), QStringLiteral("/var/lib/tessano/Tessano.tsn"));
    EXPECT_TRUE(find<QLineEdit>("adminPasswordLineEdit")->text().isEmpty());
    EXPECT_EQ(find<QPushButton>("zebraPushButton")->text(), QStringLiteral("Nein"));
    EXPECT_FALSE(shown("etiketPortComboBox"));
    EXPECT_EQ(list("appTypeComboBox")->currentIndex(), 2);
    EXPECT_TRUE(shown("simaticPushButton"));
}

// Modes 4 to 6 are not in the list. Opening beeps once with the exclamation sound, selects nothing
// and lays the dialog out as mode 0, and saving leaves the stored mode as it was.
TEST_F(AdminFormTest, StoredModeTheListNoLongerOffersBeepsAndIsKept)
{
    for (const int mode : {4, 5, 6}) {
        SCOPED_TRACE(mode);
        sounds.clear();
        settings.AppType = mode;
        open();
        EXPECT_EQ(sounds, std::vector<int>{msgbox::Exclamation});
        EXPECT_EQ(list("appTypeComboBox")->currentIndex(), -1);
        EXPECT_TRUE(shown("relaisTypeLabel"));  // laid out as the standard machine
        click("savePushButton");
        EXPECT_EQ(dialog->result(), static_cast<int>(AdminResult::Save));
        EXPECT_EQ(settings.AppType, mode);
    }
}

// The relay type is reset to 0 as soon as the dialog opens. Bar code option 9 becomes 4 but its
// list selects nothing. Label port 12 selects nothing in its list and is saved as -1.
TEST_F(AdminFormTest, OutOfRangeValuesAreCorrectedOnOpening)
{
    settings.RelaisType = 7;
    settings.EtiketPort = 12;
    params.BarCodeOption = 9;
    open();
    EXPECT_EQ(settings.RelaisType, 0);
    EXPECT_EQ(list("relaisTypeComboBox")->currentText(), QStringLiteral("Keins"));
    EXPECT_EQ(params.BarCodeOption, 4);
    EXPECT_EQ(dialog->inkjetSheet().linxPage().findChild<QComboBox*>(QStringLiteral("barCodeOptionComboBox"))
                  ->currentIndex(),
              -1);
    EXPECT_EQ(list("etiketPortComboBox")->currentIndex(), -1);
    click("savePushButton");
    EXPECT_EQ(params.BarCodeOption, 4);
    EXPECT_EQ(settings.EtiketPort, -1);  // read as missing at the next start
}

TEST_F(AdminFormTest, MachineListShowsTheMachineTableAndSetsTheStationNumber)
{
    settings.AppNr = 5;
    settings.TessanoID = 9;
    open();
    // With no machine table the list is disabled and empty, and saving keeps the station number
    // and id.
    EXPECT_FALSE(list("machineComboBox")->isEnabled());
    EXPECT_EQ(list("machineComboBox")->count(), 0);
    click("savePushButton");
    EXPECT_EQ(settings.AppNr, 5);
    EXPECT_EQ(settings.TessanoID, 9);

    machines = {machine(3, "Linie 3"), machine(9, "Großraum 9")};
    open();
    QComboBox* box = list("machineComboBox");
    ASSERT_TRUE(box->isEnabled());
    EXPECT_EQ(box->itemText(0), QStringLiteral("3 - Linie 3"));
    // Items read "<id> - <name>", and the current one is the machine whose id equals TessanoID.
    EXPECT_EQ(box->currentText(), QStringLiteral("9 - Großraum 9"));
    choose("machineComboBox", 0);
    EXPECT_EQ(settings.TessanoID, 9);  // taken by saving only
    click("savePushButton");
    // Saving sets both the station number and the id from the chosen machine.
    EXPECT_EQ(settings.AppNr, 3);
    EXPECT_EQ(settings.TessanoID, 3);
}

// The label printer toggle shows "Ja" and its port at once. The Simatic button sends PLC mode 1 in
// mode 3 and 0 in mode 2, in the order clicked.
TEST_F(AdminFormTest, CaptionsFollowTheSwitchesAndTheSimaticButtonSendsThePlcMode)
{
    open();
    EXPECT_FALSE(shown("etiketPortComboBox"));
    click("zebraPushButton");
    EXPECT_EQ(find<QPushButton>("zebraPushButton")->text(), QStringLiteral("Ja"));
    EXPECT_TRUE(shown("etiketComLabel"));
    EXPECT_TRUE(shown("etiketPortComboBox"));

    choose("appTypeComboBox", 3);
    click("simaticPushButton");
    choose("appTypeComboBox", 2);
    click("simaticPushButton");
    EXPECT_EQ(plcModes, (std::vector<int>{1, 0}));
    click("ableger2PushButton");
    // One click on the second stacker button shows "Nein", and saving stores 0.
    EXPECT_EQ(find<QPushButton>("ableger2PushButton")->text(), QStringLiteral("Nein"));

    click("savePushButton");
    EXPECT_EQ(settings.ZebraDrucker, 1);
    EXPECT_EQ(settings.Ableger2, 0);
}

// Round trip through a real settings file in a temporary folder. Loading the empty file already
// yields a hashed emergency password.
TEST_F(AdminFormTest, SaveWritesTheSettingsFileWithPasswordsHashed)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("Tessano.ini")));
    ASSERT_TRUE(LoadSettings(settings, params, store).isEmpty());
    const std::string emergencyBefore = settings.EmergencyPassword;
    ASSERT_TRUE(StoredPassword::isHashString(emergencyBefore));

    open();
    EXPECT_TRUE(find<QLineEdit>("adminPasswordLineEdit")->text().isEmpty());
    // The password field starts empty but carries a tooltip.
    EXPECT_FALSE(find<QLineEdit>("adminPasswordLineEdit")->toolTip().isEmpty());
    type("adminPasswordLineEdit", QStringLiteral("Neues Kennwort"));
    choose("scannerPortComboBox", 3);
    choose("inkjetPortComboBox", 4);
    click("checkSumOnRadioButton");
    type("palZettelLineEdit", QStringLiteral("Linie Süd"));
    choose("appTypeComboBox", 2);
    type("com1LineEdit", QStringLiteral("/dev/ttyUSB0"));
    list("simaticComponentComboBox")->setCurrentText(QStringLiteral("modbus"));
    // The print delay lives on the Linx page of the inkjet sheet.
    QSpinBox* delay = dialog->inkjetSheet().linxPage().findChild<QSpinBox*>(QStringLiteral("printDelaySpinBox"));
    delay->setValue(250);
    click("savePushButton");
    ASSERT_EQ(dialog->result(), static_cast<int>(AdminResult::Save));
    // The serial device and the Simatic component were changed, so the device sections need
    // writing.
    EXPECT_TRUE(dialog->deviceChoicesChanged());

    // What the station writes after "&Speichern".
    ASSERT_TRUE(SaveSettings(settings, store).isEmpty());
    ASSERT_TRUE(SaveInkjetSettings(params, store).isEmpty());
    ASSERT_TRUE(SaveDeviceChoices(settings, store).isEmpty());

    // A second store reads the file back from disk rather than from memory.
    SettingsStore file(store.path());
    ASSERT_TRUE(file.reload().isEmpty());
    const auto text = [&file](const char* section, const char* key) {
        return file.textValue(QString::fromUtf8(section), QString::fromUtf8(key), QStringLiteral("?"));
    };
    const QString admin = text("Words", "Admin");
    EXPECT_TRUE(StoredPassword::isHashString(admin.toStdString()));
    EXPECT_TRUE(StoredPassword(admin.toStdString()).verify(QStringLiteral("Neues Kennwort")));
    EXPECT_EQ(text("Words", "Emergency").toStdString(), emergencyBefore);  // empty field: kept
    EXPECT_EQ(text("Ports", "ScannerPort"), QStringLiteral("3"));
    EXPECT_EQ(text("Ports", "InkJetPort"), QStringLiteral("4"));
    // The inkjet port is copied into the inkjet parameters as well.
    EXPECT_EQ(params.port, 4);
    EXPECT_EQ(text("Flags", "UseCheckSum"), QStringLiteral("1"));
    EXPECT_EQ(text("Flags", "AppType"), QStringLiteral("2"));
    EXPECT_EQ(text("Words", "PalZettel-Titel"), QStringLiteral("Linie Süd"));
    EXPECT_EQ(text("InkJet", "Print Delay"), QStringLiteral("250"));
    EXPECT_EQ(text("Serial", "COM1"), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(text("Components", "Simatic"), QStringLiteral("modbus"));
    QFile raw(store.path());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The password is never stored as plain text.
    EXPECT_FALSE(raw.readAll().contains("Neues Kennwort"));

    // Nothing of the devices changed: nothing for the device sections to write.
    open();
    // Opening again and saving without changes reports no device change.
    click("savePushButton");
    EXPECT_FALSE(dialog->deviceChoicesChanged());
}

TEST_F(AdminFormTest, DeviceGroupShowsWhatEachComNumberAndDeviceUses)
{
    // SerialDevices[2] is shown in the COM3 field. COM1, which is not set, shows "/dev/ttyS0", and
    // the database component shows "sqlite".
    settings.SerialDevices[2] = "/dev/ttyUSB1";
    settings.Components["Zebra"] = "zpl-tcp";
    // An unknown component name is shown as typed.
    settings.Components["Scanner"] = "meinscanner";  // a plugin
    open();
    EXPECT_EQ(find<QLineEdit>("com3LineEdit")->text(), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(find<QLineEdit>("com1LineEdit")->text(), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(list("zebraComponentComboBox")->currentText(), QStringLiteral("zpl-tcp"));
    EXPECT_EQ(list("scannerComponentComboBox")->currentText(), QStringLiteral("meinscanner"));
    EXPECT_EQ(list("databaseComponentComboBox")->currentText(), QStringLiteral("sqlite"));
    EXPECT_GE(list("relaisComponentComboBox")->findText(QStringLiteral("modbus")), 0);
    EXPECT_TRUE(shown("devicesNoteLabel"));

    // A plugin is named, never given as a path.
    QComboBox* apci = list("apciComponentComboBox");
    // What is typed is cut down to a plain name: "../lib/x" becomes "libx", and that is what is
    // saved.
    apci->lineEdit()->clear();
    QTest::keyClicks(apci->lineEdit(), QStringLiteral("../lib/x"));
    EXPECT_EQ(apci->currentText(), QStringLiteral("libx"));
    click("savePushButton");
    EXPECT_EQ(settings.Components["Apci"], "libx");
    EXPECT_TRUE(dialog->deviceChoicesChanged());
}

// Ticking the reverse side box adds its page at once. The page's stop jet setting is saved and is
// still set when the dialog opens again.
TEST_F(AdminFormTest, ReverseSideChoiceAndItsPageAreKeptForTheRun)
{
    settings.InkjetType = 1;
    open();
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("Linx 6000")});
    click("reverseSideCheckBox");
    EXPECT_EQ(tabs(), (QStringList{QStringLiteral("Linx 6000"), QStringLiteral("Rückseitencodierung")}));
    QCheckBox* stopJet = dialog->inkjetSheet().reverseSidePage().findChild<QCheckBox*>(QStringLiteral("stopJetCheckBox"));
    ASSERT_NE(stopJet, nullptr);
    EXPECT_EQ(stopJet->text(), QStringLiteral("Stop Strahl verwenden"));
    stopJet->setChecked(true);
    click("savePushButton");

    open();
    EXPECT_EQ(tabs(), (QStringList{QStringLiteral("Linx 6000"), QStringLiteral("Rückseitencodierung")}));
    stopJet = dialog->inkjetSheet().reverseSidePage().findChild<QCheckBox*>(QStringLiteral("stopJetCheckBox"));
    ASSERT_NE(stopJet, nullptr);
    EXPECT_TRUE(stopJet->isChecked());
}

// Each M600 page button ends the modal form with its own result code. The scanner port changed in
// the form before the click is not copied into the settings.
TEST_F(AdminFormTest, M600PageButtonsCloseTheFormWithTheirCodesAndCopyNothing)
{
    struct Case {
        const char* button;
        AdminResult code;
    };
    const Case cases[] = {{"initSettingsPushButton", AdminResult::InitSettings},
                          {"labelSettingsPushButton", AdminResult::LabelSettings},
                          {"interfaceSettingsPushButton", AdminResult::InterfaceSettings},
                          {"initialisePushButton", AdminResult::InitInkjet}};
    PopUpLibrary popUps;
    QtOperatorUi operatorUi(popUps, {});
    ProductionDialogs dialogs;
    int deviceSaves = 0;
    // The callback counts how often the device choices are written.
    AdminDialog::install(dialogs, operatorUi, [&deviceSaves] { ++deviceSaves; });
    operatorUi.setDialogs(std::move(dialogs));
    AdminFormContext context;
    context.settings = &settings;
    context.inkJetParams = &params;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The timer fires once adminForm's modal loop is running; the form is then the active
        // modal widget.
        QTimer::singleShot(0, [&c] {
            auto* form = qobject_cast<AdminDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            auto* scanner = form->findChild<QComboBox*>(QStringLiteral("scannerPortComboBox"));
            scanner->setCurrentIndex(6);
            auto* button = form->inkjetSheet().m600Page().findChild<QPushButton*>(QString::fromLatin1(c.button));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        // adminForm returns only after the click has closed the form.
        EXPECT_EQ(operatorUi.adminForm(context), std::optional<AdminResult>(c.code));
        EXPECT_EQ(settings.ScannerPort, 0);
    }

    // "Ab&brechen" ends the form without a result; "&Speichern" with its own.
    QTimer::singleShot(0, [] {
        QTest::mouseClick(QApplication::activeModalWidget()->findChild<QPushButton*>(QStringLiteral("cancelPushButton")),
                          Qt::LeftButton);
    });
    // A cancelled form gives no result.
    EXPECT_EQ(operatorUi.adminForm(context), std::nullopt);
    QTimer::singleShot(0, [] {
        auto* form = QApplication::activeModalWidget();
        // Only this save changes a device, and the count shows that none of the earlier runs wrote
        // the device choices.
        form->findChild<QLineEdit*>(QStringLiteral("com2LineEdit"))->setText(QStringLiteral("/dev/ttyACM0"));
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("savePushButton")), Qt::LeftButton);
    });
    EXPECT_EQ(operatorUi.adminForm(context), std::optional<AdminResult>(AdminResult::Save));
    EXPECT_EQ(deviceSaves, 1);
}

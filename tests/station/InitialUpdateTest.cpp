// The form's start-up per operating mode, the marking devices it prepares, the database
// connection it starts and the components it binds.
#include "StationFixture.h"

#include "SimM600.h"
#include "SimScanner.h"
#include "SimSimatic.h"
#include "SimZebra.h"

using ::testing::_;
using ::testing::Return;

namespace {

// Checks the form's initial update for each AppType. That covers PLC mode, which controls are
// shown, the mode text in frame pane 1, whether the scanner and PLC are opened, and whether the
// barcode source is forced. Other tests cover the common start-up steps and the one-second clock
// timer. Others build the delay list for the inkjet type, round a delay down to the list's steps,
// and report error 1 when nothing matches. The rest cover the label printer's port check, when the
// database session opens, and a failed component binding reported in a plain box while the station
// runs on. Sim components log their calls as text, and the tests compare those logs.
struct ModeCase {
    const char* name;
    int appType;
    int inputFromScanner;
    // expectations
    bool plcMode;
    int inputAfter;
    bool barcodeSourceShown;
    int barcodeSourceSelected;
    bool stockReceiptShown;
    bool misreadGroupShown;
    const char* modePane;  // null: pane 1 untouched
    bool ablageShown;
    bool scannerOpened;
    bool scannerShown;
    const char* plcOpen;   // null: OpenPlc not called
};

// AppType 1 forces scanner input from 0 to 1. Only AppType 2 shows the barcode source list and the
// stock receipt button, and it keeps the chosen input. AppType 3 swaps the misread group for the
// bulk-packing label. Types 2 and 3 open the PLC and run in PLC mode. Type 0 leaves pane 1
// unwritten and opens nothing on the PLC.
const ModeCase kModes[] = {
    {"Standard", 0, 0, false, 1, false, -1, false, true, nullptr, false, true, true, nullptr},
    {"SemiAutomaticForcesScanner", 1, 0, false, 1, false, -1, false, true, "Halbautomat", false, true, true, nullptr},
    {"DirectInline", 2, 0, true, 0, true, 0, true, true, "Direktverpackung", true, false, false, "OpenPlc(3, 0)"},
    {"DirectOffline", 2, 1, true, 1, true, 1, true, true, "Direktverpackung", false, true, true, "OpenPlc(3, 0)"},
    {"BulkPacking", 3, 0, true, 1, false, -1, false, false, "Direktverpackung", false, true, true, "OpenPlc(3, 0)"},
    {"CuttingLine", 4, 1, false, 1, false, -1, false, true, "Direktverpackung", false, true, true, nullptr},
};

// Runs FormFollowsTheMode for every row of kModes, named by the row's name.
class InitialUpdateByMode : public StationTest, public ::testing::WithParamInterface<ModeCase> {};

} // namespace

TEST_P(InitialUpdateByMode, FormFollowsTheMode)
{
    const ModeCase& m = GetParam();
    settings.AppType = m.appType;
    settings.InputFromScanner = m.inputFromScanner;
    // SimaticPort 3 appears as the first argument in the expected "OpenPlc(3, 0)".
    settings.SimaticPort = 3;
    start();

    EXPECT_EQ(view->state().plcMode, m.plcMode);
    // Shows the effect of forcing: the setting after start can differ from the one set before it.
    EXPECT_EQ(settings.InputFromScanner, m.inputAfter);
    EXPECT_EQ(control(Control::BarcodeSourceList).visible, m.barcodeSourceShown);
    EXPECT_EQ(control(Control::BarcodeSourceLabel).visible, m.barcodeSourceShown);
    if (m.barcodeSourceShown) {
        EXPECT_EQ(control(Control::BarcodeSourceList).selected, m.barcodeSourceSelected);
    }
    EXPECT_EQ(control(Control::StockReceiptButton).visible, m.stockReceiptShown);
    EXPECT_EQ(view->state().stockReceipt, m.stockReceiptShown);
    if (m.stockReceiptShown) {
        EXPECT_EQ(control(Control::StockReceiptButton).caption, QStringLiteral("Lagerzugang"));
    }

    EXPECT_EQ(control(Control::MisreadGroup).visible, m.misreadGroupShown);
    EXPECT_EQ(control(Control::MaxMisreadsEdit).visible, m.misreadGroupShown);
    EXPECT_EQ(control(Control::ActualMisreadsField).visible, m.misreadGroupShown);
    // The bulk-packing label is shown exactly when the misread group is hidden.
    EXPECT_EQ(control(Control::BulkPackingLabel).visible, !m.misreadGroupShown);

    if (m.modePane) {
        EXPECT_EQ(frame.pane(1).text, QString::fromUtf8(m.modePane));
        EXPECT_FALSE(frame.pane(1).alarm);
    } else {
        // Checking the write count proves pane 1 was never written at all, not just left empty.
        EXPECT_EQ(frame.pane(1).writes, 0);
    }

    EXPECT_EQ(control(Control::AblageButton).visible, m.ablageShown);
    if (m.ablageShown) {
        EXPECT_EQ(control(Control::AblageButton).caption, QStringLiteral("Ablage 1"));
    }
    EXPECT_EQ(control(Control::ScannerControl).visible, m.scannerShown);
    const QStringList scannerCalls = simOf<SimScanner>(components().scanner)->log().texts();
    // On failure, streaming the whole scanner log shows which calls were made instead.
    EXPECT_EQ(scannerCalls.contains(QStringLiteral("OpenScanner(1, 3)")), m.scannerOpened) << scannerCalls.join(u' ').toStdString();

    const QStringList plcCalls = simOf<SimSimatic>(components().plc)->log().texts();
    if (m.plcOpen) {
        EXPECT_TRUE(plcCalls.contains(QString::fromUtf8(m.plcOpen))) << plcCalls.join(u' ').toStdString();
        // In PLC mode, the PLC is told the scanner input that holds after any forcing.
        EXPECT_TRUE(plcCalls.contains(QStringLiteral("SetScannerInput(%1)").arg(m.inputAfter)));
    } else {
        EXPECT_TRUE(plcCalls.isEmpty()) << plcCalls.join(u' ').toStdString();
    }
    EXPECT_EQ(control(Control::PlcControl).visible, m.plcMode);
}

INSTANTIATE_TEST_SUITE_P(Modes, InitialUpdateByMode, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationTest, InitialUpdateCommonSteps)
{
    settings.MaxErrors = 4;
    // The backup path is the save path with ".tsn" replaced by ".bak", so Linie.tsn becomes
    // Linie.bak, as checked below.
    settings.SavePath = dir.filePath(QStringLiteral("Linie.tsn")).toStdString();
    start();

    EXPECT_EQ(frame.status(), QStringLiteral("Warte auf Barcode"));
    EXPECT_EQ(frame.pane(2).writes, 1);
    EXPECT_EQ(frame.pane(3).writes, 1);
    EXPECT_TRUE(frame.pane(2).text.isEmpty());
    EXPECT_EQ(frame.fitCalls, 1);
    EXPECT_EQ(view->state().backupPath, dir.filePath(QStringLiteral("Linie.bak")));
    // Timer 1 is the clock, ticking every 1000 ms.
    EXPECT_EQ(timers.intervalOf(1), 1000);
    EXPECT_FALSE(view->state().initializing);
    EXPECT_EQ(control(Control::MaxMisreadsEdit).text, QStringLiteral("4"));
    // The wait cursor is switched on once and off once around the start-up.
    EXPECT_EQ(ui.waitCursorCalls, (std::vector<bool>{true, false}));

    // The queue replaces the article variant fields.
    for (Control c : {Control::ArticleVariantLabel, Control::ArticleVariantEdit, Control::ArticleVariant2Label,
                      Control::ArticleVariant2Field})
        EXPECT_FALSE(control(c).visible);

    // Fonts, colours and limits set once.
    EXPECT_EQ(control(Control::PrintedCountField).font, FontHint::Big);
    EXPECT_EQ(control(Control::PrintedCountField).textColor, (Rgb{255, 0, 0}));
    EXPECT_EQ(control(Control::PrintedCountField).toolTip, QStringLiteral("Keine Pakete bedruckt"));
    EXPECT_EQ(control(Control::ActualMisreadsField).background, (Rgb{190, 190, 190}));
    EXPECT_EQ(control(Control::ActualMisreadsField).toolTip, QStringLiteral("Keine Fehllesungen"));
    // Two characters are enough for the 1 to 9 limit, and ten for a batch such as C240517007.
    EXPECT_EQ(control(Control::MaxMisreadsEdit).maxLength, 2);
    EXPECT_EQ(control(Control::BatchField).maxLength, 10);
    EXPECT_EQ(control(Control::ClockField).textColor, (Rgb{64, 0, 255}));
}

TEST_F(StationTest, ClockShowsTimeAndDateInItsTooltip)
{
    // The German locale supplies the day and month names in the tooltip. It is reset at the end so
    // later tests see the C locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    start();
    // fire reports whether timer 1 was active, and it runs one tick.
    ASSERT_TRUE(timers.fire(1));
    EXPECT_EQ(control(Control::ClockField).text, QStringLiteral("14:03:09"));
    EXPECT_EQ(control(Control::ClockField).toolTip, QStringLiteral("Dienstag, der 05. März, 2024, 14:03:09"));
    // Adding 61 seconds moves 14:03:09 to 14:04:10, changing both minutes and seconds.
    clock.time = clock.time.addSecs(61);
    timers.fire(1);
    EXPECT_EQ(control(Control::ClockField).text, QStringLiteral("14:04:10"));
    QLocale::setDefault(QLocale::c());
}

TEST_F(StationTest, DatabaseIsConnectedAtOnceOnlyOnDirectPacking)
{
    // Both types run in one test. view.reset at the end of each pass lets start build a fresh form
    // for the next.
    for (int appType : {0, 2}) {
        SCOPED_TRACE(appType);
        settings.AppType = appType;
        useDatabase();
        std::vector<long> sessions;
        // Records the mode of every OpenSession call and reports success with 0.
        ON_CALL(*database, OpenSession(_)).WillByDefault([&sessions](long mode) {
            sessions.push_back(mode);
            return 0L;
        });
        start();
        // Direct packing connects inside the initial update; the others right after it.
        EXPECT_EQ(sessions.size(), appType == 2 ? 1u : 0u);
        processPosted();
        // After the queue has run, each type has exactly one session in mode 1. So direct packing
        // does not open a second session later.
        EXPECT_EQ(sessions, std::vector<long>{1});
        view.reset();
    }
}

TEST_F(StationTest, IpServerStationWaitsForTheServerBeforeConnecting)
{
    settings.UseIPTalk = 1;
    useDatabase();
    // With UseIPTalk set, no session opens even after the queue, because the station waits for the
    // server.
    EXPECT_CALL(*database, OpenSession(_)).Times(0);
    start();
    processPosted();
}

TEST_F(StationTest, M600ClampsALongDelayAndOffersShortDelays)
{
    settings.InkjetType = 2;
    // For the M600 (InkjetType 2), a delay of 800 is lowered to 200 in the parameters themselves.
    params.PrintDelay = 800;
    start();
    EXPECT_EQ(params.PrintDelay, 200);
    const ControlState& list = control(Control::DelayList);
    ASSERT_GE(list.items.size(), 5);
    // The M600 list starts with the short delays 25 to 150 and ends at 1700.
    EXPECT_EQ(list.items.mid(0, 5), (strs({"25", "50", "75", "100", "150"})));
    EXPECT_EQ(list.items.last(), QStringLiteral("1700"));
    // value returns the item at the selected index, so this checks that the selection is the
    // clamped 200.
    EXPECT_EQ(list.items.value(list.selected), QStringLiteral("200"));
    EXPECT_FALSE(control(Control::LabelPrinterControl).visible);
    EXPECT_TRUE(control(Control::M600Control).visible);
}

TEST_F(StationTest, DelayRoundsDownToTheListsSteps)
{
    settings.InkjetType = 2;
    params.PrintDelay = 174;  // M600: multiples of 25; the list has 150 and 200 there
    start();
    // The selection rounds 174 down to the 150 entry, while the stored delay stays 174. Rounding
    // only picks the list entry.
    EXPECT_EQ(control(Control::DelayList).items.value(control(Control::DelayList).selected), QStringLiteral("150"));
    EXPECT_EQ(params.PrintDelay, 174);
}

TEST_F(StationTest, DelayWithoutItsOwnEntryIsNotShownAsAnother)
{
    settings.InkjetType = 2;
    params.PrintDelay = 137;  // 125: no entry, and "1250" is not it
    start();
    // No entry is selected. The error comes from a posted report, so its notice appears only after
    // processPosted.
    EXPECT_EQ(control(Control::DelayList).selected, -1);
    processPosted();
    const auto notices = ui.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, QStringLiteral("01 Ungültiger Delay"));
}

TEST_F(StationTest, DelayOutsideTheListReportsError1)
{
    settings.InkjetType = 1;
    // InkjetType 1 is not the M600, and 5000 lies outside its list, so error 1 follows as well.
    params.PrintDelay = 5000;
    start();
    EXPECT_FALSE(control(Control::M600Control).visible);
    EXPECT_EQ(control(Control::DelayList).selected, -1);
    processPosted();
    const auto notices = ui.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, QStringLiteral("01 Ungültiger Delay"));
}

TEST_F(StationTest, LabelPrinterStationChecksItsPortAndClosesIt)
{
    settings.InkjetType = 0;
    settings.ZebraDrucker = 1;
    settings.EtiketPort = 4;
    start();
    EXPECT_FALSE(control(Control::DelayGroup).visible);
    EXPECT_FALSE(control(Control::DelayList).visible);
    EXPECT_FALSE(control(Control::M600Control).visible);
    EXPECT_TRUE(control(Control::LabelPrinterControl).visible);
    auto* zebra = simOf<SimZebra>(components().labelPrinter);
    // During start, the label printer's port is opened on EtiketPort 4 and closed again at once.
    EXPECT_EQ(zebra->log().texts(), (strs({"OpenPort(4, 9600, 1, 8)", "ClosePort()"})));
    EXPECT_FALSE(zebra->isOpen());
    EXPECT_FALSE(view->state().labelPortOpen);
}

TEST_F(StationTest, ShutdownClosesAnOpenLabelPort)
{
    settings.InkjetType = 0;
    settings.ZebraDrucker = 1;
    start();
    auto* zebra = simOf<SimZebra>(components().labelPrinter);
    // Marking the port open makes OnDestroy close it, raising the count from 1 to 2. The second
    // OnDestroy finds the flag cleared and closes nothing.
    view->state().labelPortOpen = true;
    view->OnDestroy();
    EXPECT_EQ(zebra->log().count(QStringLiteral("ClosePort")), 2);
    EXPECT_FALSE(view->state().labelPortOpen);
    view->OnDestroy();
    EXPECT_EQ(zebra->log().count(QStringLiteral("ClosePort")), 2);
}

TEST_F(StationTest, LabelPrinterStaysHiddenBesideAnInkjet)
{
    settings.InkjetType = 2;
    settings.ZebraDrucker = 1;
    start();
    // Even a later refresh keeps the label printer hidden when an inkjet is configured, and its
    // port is never touched.
    view->RefreshControls();
    EXPECT_FALSE(control(Control::LabelPrinterControl).visible);
    EXPECT_TRUE(simOf<SimZebra>(components().labelPrinter)->log().texts().isEmpty());
}

TEST_F(StationTest, StationWithoutMarkingDeviceHidesBoth)
{
    settings.InkjetType = 0;
    settings.ZebraDrucker = 0;
    start();
    EXPECT_FALSE(control(Control::DelayGroup).visible);
    EXPECT_FALSE(control(Control::LabelPrinterControl).visible);
    EXPECT_FALSE(control(Control::M600Control).visible);
    EXPECT_TRUE(simOf<SimZebra>(components().labelPrinter)->log().texts().isEmpty());
}

// --- Binding ---

namespace {

struct BindingCase {
    const char* key;
    int relaisType;
    const char* message;  // null: no message
};

// key names the settings.Components entry that is made unbindable. relaisType decides whether the
// relay (1) or the I/O board (2) is bound at all.
const BindingCase kBindings[] = {
    {"Scanner", 0, "Konnte Scanner.ocx nicht einbinden!"},
    {"Zebra", 0, "Konnte Zebra105.ocx nicht einbinden!"},
    {"Simatic", 0, "Konnte SimaticW.ocx nicht einbinden!"},
    {"M600", 0, "Konnte m600.ocx nicht einbinden!"},
    {"Relais", 1, "Konnte Relais.ocx nicht einbinden!"},
    {"Apci", 2, "Konnte Apci.ocx nicht einbinden!"},
    // Only the relay type's own device is bound, so only its failure is reported.
    {"Relais", 2, nullptr},
    {"Apci", 1, nullptr},
};

class Binding : public StationTest, public ::testing::WithParamInterface<BindingCase> {};

} // namespace

TEST_P(Binding, FailureIsReportedInAPlainBoxAndTheStationRunsOn)
{
    const BindingCase& b = GetParam();
    settings.RelaisType = b.relaisType;
    // An entry that names nothing installed makes binding that component fail.
    settings.Components[b.key] = "nicht-installiert";
    if (b.message)
        ui.answerMessageBox(msgbox::IdOk);
    start();
    if (b.message) {
        ASSERT_EQ(ui.asked.size(), 1u);
        EXPECT_EQ(ui.asked[0].text, QString::fromUtf8(b.message));
        EXPECT_TRUE(ui.asked[0].caption.isEmpty());
        EXPECT_EQ(ui.asked[0].type, msgbox::Ok);
    }
    // The station goes on: machine control and refresh check presence.
    view->HaltMachine();
    view->ToggleProduction();
    view->RefreshControls();
    EXPECT_EQ(frame.status(), QStringLiteral("Warte auf Barcode"));
}

INSTANTIATE_TEST_SUITE_P(Components, Binding, ::testing::ValuesIn(kBindings), [](const auto& info) {
    // For example, "RelaisRelais2" is the relay row whose failure goes unreported.
    return std::string(info.param.key) + "Relais" + std::to_string(info.param.relaisType);
});

TEST_F(StationTest, SeveralFailuresComeInTheFormsOrder)
{
    settings.RelaisType = 1;
    for (const char* key : {"Relais", "M600", "Scanner"})
        settings.Components[key] = "fehlt";
    // One answer is queued for each of the three expected boxes.
    for (int i = 0; i < 3; ++i)
        ui.answerMessageBox(msgbox::IdOk);
    start();
    ASSERT_EQ(ui.asked.size(), 3u);
    // The boxes come in the form's order, Scanner, m600, Relais, whatever order the settings were
    // filled in.
    EXPECT_EQ(ui.asked[0].text, QStringLiteral("Konnte Scanner.ocx nicht einbinden!"));
    EXPECT_EQ(ui.asked[1].text, QStringLiteral("Konnte m600.ocx nicht einbinden!"));
    EXPECT_EQ(ui.asked[2].text, QStringLiteral("Konnte Relais.ocx nicht einbinden!"));
    // An absent control is never shown.
    EXPECT_FALSE(control(Control::M600Control).visible);
    EXPECT_FALSE(control(Control::RelayControl).visible);
}

TEST_F(StationTest, DeviceControlsVisibleByConfiguration)
{
    // Direct packing with the I/O board and the M600 shows their controls and the PLC's. The
    // database control is visible but disabled.
    settings.AppType = 2;
    settings.RelaisType = 2;
    settings.InkjetType = 2;
    start();
    EXPECT_TRUE(control(Control::IoBoardControl).visible);
    EXPECT_FALSE(control(Control::RelayControl).visible);
    EXPECT_TRUE(control(Control::M600Control).visible);
    EXPECT_TRUE(control(Control::PlcControl).visible);
    EXPECT_FALSE(control(Control::LabelPrinterControl).visible);
    EXPECT_TRUE(control(Control::DatabaseControl).visible);
    EXPECT_FALSE(control(Control::DatabaseControl).enabled);
}

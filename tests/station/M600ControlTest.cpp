// The M600 on the main form: its initialisation with the progress shown, its states and
// messages in the status panes, the delays it reports, and its commands.
#include "StationFixture.h"

#include "FormTimers.h"
#include "M600Control.h"
#include "SimApci.h"
#include "SimM600.h"

namespace {

// Fixture for the M600 tests: its constructor sets the settings before any test calls
// startStation, and calls() compares only what the M600 was asked after start-up.
class M600Test : public StationTest {
protected:
    M600Test()
    {
        // Type 2 is the one the InkjetM600 command selects (see the type-switch test); tests that
        // need Linx or no inkjet overwrite it before starting.
        settings.InkjetType = 2;
        // A non-zero port makes initialisation open the printer; with port 0 it completes without
        // an OpenInkjet call.
        params.port = 1;
    }

    void startStation()
    {
        start();
        // Handles the messages posted during start-up, so their M600 calls fall before the mark.
        processPosted();
        // Records the log length so that calls() returns only what a test itself causes.
        mark = m600().log().texts().size();
    }

    SimM600& m600() { return *simOf<SimM600>(components().m600); }
    // The M600's calls since the mark.
    QStringList calls() { return m600().log().texts().mid(mark); }
    // Log index that calls() starts from; a test may move it by hand to look at a later step
    // alone.
    qsizetype mark = 0;
    // The printer's replies to a reset come after the call returns.
    void replies()
    {
        processPosted();
        // A zero advance fires the timers that are already due without moving time forward.
        timers.advance(0);
    }
};

} // namespace

TEST_F(M600Test, InitialisationShowsItsProgressAndMakesTheNextTransferUnconditional)
{
    startStation();
    form.setText(Control::PackUnitEdit, QStringLiteral("40"));
    // Three 500 ms steps each report a waiting count, and the fourth step completes, as the loop
    // and the step after it check.
    m600().setInitSequence(3, 500);
    view->ExecuteCommand(CommandId::InitInkjet);  // F12
    // The pack unit typed into the edit, 40, is sent before the port is opened.
    EXPECT_EQ(calls(), strs({"SetPiecesPerPackage(40)", "OpenInkjet(0, )"}));

    for (int n = 1; n <= 3; ++n) {
        timers.advance(500);
        EXPECT_EQ(frame.pane(3).text, QStringLiteral("Warte auf M600: %1").arg(n));
        EXPECT_TRUE(frame.pane(3).alarm);
        EXPECT_FALSE(view->state().inkjetInitialised);
    }
    // Cleared here so that the check after processPosted() shows the posted ready message setting
    // it.
    view->state().resendLayout = false;
    timers.advance(500);
    EXPECT_EQ(frame.pane(3).text, QStringLiteral("Initialisierung M600 abgeschlossen"));
    EXPECT_FALSE(frame.pane(3).alarm);
    EXPECT_TRUE(view->state().inkjetInitialised);
    EXPECT_EQ(frame.pane(2).text, QStringLiteral("S: OK"));

    // WM_INKJET_READY is posted: the layout goes again and the messages are reset.
    EXPECT_FALSE(view->state().resendLayout);
    processPosted();
    EXPECT_TRUE(view->state().resendLayout);
    EXPECT_EQ(m600().log().count(QStringLiteral("ResetMessages")), 1);
    // Without this the reply to ResetMessages has not arrived, and pane 3 would still show the
    // completion text.
    replies();
    EXPECT_EQ(frame.pane(3).text, QStringLiteral("M600 OK"));

    // The count starts again after a completed initialisation; ready stays.
    view->ExecuteCommand(CommandId::InitInkjet);
    timers.advance(500);
    EXPECT_EQ(frame.pane(3).text, QStringLiteral("Warte auf M600: 1"));
    EXPECT_TRUE(view->state().inkjetInitialised);
}

TEST_F(M600Test, WithoutInkjetPortTheInitialisationIsCompleteAtOnce)
{
    params.port = 0;
    startStation();
    view->ExecuteCommand(CommandId::InitInkjet);
    EXPECT_EQ(m600().log().count(QStringLiteral("OpenInkjet")), 0);
    EXPECT_EQ(frame.pane(3).text, QStringLiteral("Initialisierung M600 abgeschlossen"));
    EXPECT_TRUE(view->state().inkjetInitialised);
    processPosted();
    EXPECT_EQ(m600().log().count(QStringLiteral("ResetMessages")), 1);
}

TEST_F(M600Test, PortThatDoesNotOpenIsReportedAndTheM600StaysNotReady)
{
    startStation();
    // An open result of -1 is passed straight back by InitInkjet, as the next check shows.
    m600().setOpenResult(-1);
    // Scripts the answer to the stop box in advance, because InitInkjet shows it while the call
    // runs.
    ui.answerMessageBox(msgbox::IdOk);
    EXPECT_EQ(view->m600().InitInkjet(), -1);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, QStringLiteral("M600 Port konnte nicht geöffnet werden!\nBitte Einstellungen prüfen!"));
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("M600 Initialisierung"));
    EXPECT_EQ(ui.asked[0].type, msgbox::Stop);
    EXPECT_FALSE(view->state().inkjetInitialised);
}

TEST_F(M600Test, Timer45InitialisesTheM600Once)
{
    startStation();
    timers.start(formtimer::M600Init, 4000);
    // fire() returns whether the timer was running; the M600Init timer must stop itself after one
    // expiry, so only one OpenInkjet is logged.
    ASSERT_TRUE(timers.fire(formtimer::M600Init));
    EXPECT_FALSE(timers.isActive(formtimer::M600Init));
    EXPECT_EQ(m600().log().count(QStringLiteral("OpenInkjet")), 1);
}

namespace {

// Chooses which of the four simulator signals a case emits.
enum class Note { Progress, Status, State, Message };

// One notification case: the code sent, the status pane expected to change (2 or 3), its text and
// whether it turns red.
struct PaneCase {
    const char* name;
    Note note;
    int code;
    int pane;
    const char* text;
    bool red;
};

const PaneCase kPanes[] = {
    {"ProgressFailed", Note::Progress, 102, 3, "Fehler beim initialisieren des M600", true},
    {"ProgressPortError", Note::Progress, -4, 3, "Fehler beim Öffnen der Schnittstelle für M600", true},
    {"ProgressOther", Note::Progress, 42, 3, "", true},
    {"ProgressZero", Note::Progress, 0, 3, "", false},
    {"StatusChangedZero", Note::Status, 0, 2, "", false},
    {"StatusChangedOther", Note::Status, 2, 2, "", true},
    {"StateOk", Note::State, 0, 2, "S: OK", false},
    {"StateInit", Note::State, 1, 2, "S: Init", true},
    {"StateWaiting", Note::State, 2, 2, "S: Wartet", true},
    {"StateStop", Note::State, 3, 2, "S: Stop", true},
    {"StateUnknown", Note::State, 7, 2, "S: 7??", true},
    {"StateNegative", Note::State, -1, 2, "S: -1??", true},
    {"MessageOk", Note::Message, 0, 3, "M600 OK", false},
    {"MessageHead", Note::Message, 1, 3, "Druckkopf", true},
    {"MessageCartridge", Note::Message, 2, 3, "Kartusche", true},
    {"MessageMemory", Note::Message, 3, 3, "Speicherfehler!", true},
    {"MessageSettings", Note::Message, 4, 3, "Fehler in Einstellungen", true},
    {"MessageNoAnswer", Note::Message, 18, 3, "Keine Antwort vom Drucker!!", true},
    {"MessageOther", Note::Message, 5, 3, "Fehler 5", true},
};

class M600Panes : public M600Test, public ::testing::WithParamInterface<PaneCase> {};

} // namespace

TEST_P(M600Panes, ShowTheirTextRedUnlessTheCodeIsZero)
{
    const PaneCase& c = GetParam();
    startStation();
    SimM600& sim = m600();
    switch (c.note) {
    case Note::Progress: emit sim.InitProgress(c.code); break;
    // The state and status signals take 16-bit codes; every code in the table fits.
    case Note::Status: emit sim.StatusChanged(static_cast<int16_t>(c.code)); break;
    case Note::State: emit sim.PrinterState(static_cast<int16_t>(c.code)); break;
    case Note::Message: emit sim.PrinterError(c.code); break;
    }
    processPosted();
    const auto& pane = frame.pane(c.pane);
    EXPECT_EQ(pane.text, QString::fromUtf8(c.text));
    EXPECT_EQ(pane.alarm, c.red);
    const auto& status = view->state().inkjetStatus;
    // State and status notifications both store their code in the state field, messages in the
    // error field, and progress notifications store in neither.
    if (c.note == Note::State || c.note == Note::Status) {
        EXPECT_EQ(status[M600Control::kStateField], c.code);
    }
    if (c.note == Note::Message) {
        EXPECT_EQ(status[M600Control::kErrorField], c.code);
    }
}

// The generator names each instance after its case, for example Notifications/M600Panes.StateOk,
// so the names must stay unique and consist only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Notifications, M600Panes, ::testing::ValuesIn(kPanes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(M600Test, MessagesAreIgnoredWithoutInkjet)
{
    settings.InkjetType = 0;
    startStation();
    // Comparing the pane's write count, not its text, also catches a write of unchanged text.
    const int writes = frame.pane(3).writes;
    emit m600().PrinterError(18);
    processPosted();
    EXPECT_EQ(frame.pane(3).writes, writes);
}

namespace {

// A delay the printer reports and what the delay list should then select, for the given inkjet
// type.
struct DelayCase {
    const char* name;
    int inkjetType;
    int reported;
    const char* shown;  // null: error 1, nothing selected anew
};

// An M600 report of 160 selects 150 and 10 selects 25, while 130 selects nothing; a Linx report of
// 40 selects 100 and 1730 selects 1700.
const DelayCase kDelays[] = {
    {"M600RoundsTo25", 2, 160, "150"},
    {"M600NotListed", 2, 130, nullptr},
    {"M600Minimum", 2, 10, "25"},
    {"LinxMinimum", 1, 40, "100"},
    {"LinxTop", 1, 1730, "1700"},
};

class ReportedDelay : public M600Test, public ::testing::WithParamInterface<DelayCase> {};

} // namespace

TEST_P(ReportedDelay, IsShownInTheListWithoutChangingTheSetting)
{
    const DelayCase& c = GetParam();
    settings.InkjetType = c.inkjetType;
    // Set to a value that no case reports, so the last check shows the report never reaches the
    // setting.
    params.PrintDelay = 300;
    startStation();
    const int before = control(Control::DelayList).selected;
    emit m600().DelayChanged(c.reported);
    processPosted();
    const ControlState& list = control(Control::DelayList);
    if (c.shown) {
        EXPECT_EQ(list.items.value(list.selected), QString::fromUtf8(c.shown));
        EXPECT_TRUE(ui.takeNotices().empty());
    } else {
        // On an invalid report the previous selection stays and exactly one notice is shown.
        EXPECT_EQ(list.selected, before);
        const auto notices = ui.takeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text, QStringLiteral("01 Ungültiger Delay"));
    }
    EXPECT_EQ(params.PrintDelay, 300);
}

INSTANTIATE_TEST_SUITE_P(Delays, ReportedDelay, ::testing::ValuesIn(kDelays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(M600Test, InkjetTypeCommandsSwitchBetweenM600AndLinx)
{
    startStation();
    CommandState m600State = view->UpdateCommand(CommandId::InkjetM600);
    CommandState linxState = view->UpdateCommand(CommandId::InkjetLinx);
    EXPECT_FALSE(m600State.enabled);
    EXPECT_TRUE(m600State.checked);
    EXPECT_TRUE(linxState.enabled);
    EXPECT_FALSE(linxState.checked);

    // All eight fields are non-zero so that the equality check after the switch shows that each
    // one is cleared.
    view->state().inkjetStatus = {7, 18, 1, 1, 1, 1, 1, 1};
    view->ExecuteCommand(CommandId::InkjetLinx);
    EXPECT_EQ(settings.InkjetType, 1);
    EXPECT_FALSE(control(Control::M600Control).visible);
    EXPECT_EQ(view->state().inkjetStatus, (std::array<int32_t, 8>{}));
    // Switching to Linx opens nothing on the M600; switching back to the M600 opens it once.
    EXPECT_FALSE(calls().join(u' ').contains(QStringLiteral("OpenInkjet")));
    EXPECT_TRUE(view->UpdateCommand(CommandId::InkjetM600).enabled);
    EXPECT_TRUE(view->UpdateCommand(CommandId::InkjetLinx).checked);
    EXPECT_FALSE(view->UpdateCommand(CommandId::M600Service).enabled);

    view->ExecuteCommand(CommandId::InkjetM600);
    EXPECT_EQ(settings.InkjetType, 2);
    EXPECT_TRUE(control(Control::M600Control).visible);
    EXPECT_EQ(m600().log().count(QStringLiteral("OpenInkjet")), 1);

    // Neither is offered on a station without inkjet.
    view.reset();
    settings.InkjetType = 0;
    startStation();
    EXPECT_FALSE(view->UpdateCommand(CommandId::InkjetM600).enabled);
    EXPECT_FALSE(view->UpdateCommand(CommandId::InkjetLinx).enabled);
}

TEST_F(M600Test, MenuCommandsReachTheM600AndTheIoBoard)
{
    // Type 2 drives the I/O board; the print simulation then sets the configured M600 channel,
    // here 4, to 1.
    settings.RelaisType = 2;
    settings.M600ApciPort = 4;
    startStation();
    view->ExecuteCommand(CommandId::ResetInkjetMessages);
    view->ExecuteCommand(CommandId::M600Service);  // Ctrl+F11
    ASSERT_TRUE(view->UpdateCommand(CommandId::SimulatePrint).enabled);
    view->ExecuteCommand(CommandId::SimulatePrint);
    // The print simulation only sets the I/O channel and adds no M600 call; it is absent from this
    // list.
    EXPECT_EQ(calls(), strs({"ResetMessages(0)", "ServiceFunction(0)"}));
    EXPECT_EQ(simOf<SimApci>(components().ioBoard)->log().texts().last(), QStringLiteral("SetChannel(4, 1)"));

    view.reset();
    settings.RelaisType = 0;
    startStation();
    // With no relay type the print simulation is not offered.
    EXPECT_FALSE(view->UpdateCommand(CommandId::SimulatePrint).enabled);
}

TEST_F(M600Test, AdministratorFormCodesRunTheM600Settings)
{
    startStation();
    M600Control& control = view->m600();
    control.RunAdminCode(AdminResult::LabelSettings);
    control.RunAdminCode(AdminResult::InitSettings);
    control.RunAdminCode(AdminResult::InterfaceSettings);
    control.RunAdminCode(AdminResult::InitInkjet);
    // The pack unit edit is untouched here, so the initialisation sends 0 pieces per package.
    EXPECT_EQ(calls(), strs({"LabelSettings(0)", "InitSettings(0)", "InterfaceSettings(0)", "SetPiecesPerPackage(0)",
                             "OpenInkjet(0, )"}));
}

TEST_F(M600Test, SavedAdministratorFormCutsTheDelayAndInitialisesANewType)
{
    // Starts as Linx with a delay of 300, then changes both settings the way the administrator
    // form would before AfterAdminSave is called.
    settings.InkjetType = 1;
    params.PrintDelay = 300;
    startStation();
    settings.InkjetType = 2;
    params.PrintDelay = 174;
    view->m600().AfterAdminSave(1);
    EXPECT_TRUE(control(Control::M600Control).visible);
    // 174 is cut down to 150; the printer is initialised before the new delay is sent, and the
    // list selects the same value.
    EXPECT_EQ(params.PrintDelay, 150);
    EXPECT_EQ(calls(), strs({"SetPiecesPerPackage(0)", "OpenInkjet(0, )", "SetPrintDelay(150)"}));
    const ControlState& list = control(Control::DelayList);
    EXPECT_EQ(list.items.value(list.selected), QStringLiteral("150"));

    // The type unchanged: no initialisation; the delay is cut to a multiple of 50.
    settings.InkjetType = 1;
    // Moves the mark so that calls() shows only the second save.
    mark = m600().log().texts().size();
    params.PrintDelay = 260;
    view->m600().AfterAdminSave(1);
    EXPECT_EQ(params.PrintDelay, 250);
    EXPECT_EQ(calls(), strs({"SetPrintDelay(250)"}));
}

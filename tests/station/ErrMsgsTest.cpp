// Coded errors in boxes that never block production, the status line and the misread
// limit.
#include "StationFixture.h"

#include "ErrMsgs.h"
#include "SimRelais.h"

namespace {

// Checks how a numeric error code becomes a notice that never blocks the caller. ReportError only
// posts the report, so nothing shows until processPosted runs the queue; then exactly one
// Stop-type notice with the module caption appears, and the error module keeps the last code. Code
// 0 only brings the error module into being, and type 3 records the code but shows nothing.
// Reports made in one handler appear in the order given, and a report whose form is destroyed
// before the queue runs is dropped. SetErrMsg writes the frame's status line, or raises a modal
// box when there is no frame.
struct CodeText {
    long code;
    const char* text;
};

// Codes 1 to 23 each have a row whose text starts with the two-digit code. From 24 on, and for the
// negative code, the number moves into the middle of a generic sentence instead, so the table
// proves the fallback as well as the known texts.
const CodeText kTable[] = {
    {1, "01 Ungültiger Delay"},
    {2, "02 Ungültiges Prüfbit°"},
    {3, "03 Falsche UNR\nProduktion wird angehalten"},
    {4, "04 Neues Produkt. Maschine wird angehalten!"},
    {5, "05 Neues Produkt. Produktion kann nicht fortgesetzt werden"},
    {6, "06 Neues Produkt. Maschine wird angehalten!"},
    {7, "07 Neues Produkt. Produktion kann nicht fortgesetzt werden"},
    {8, "08 Das Produkt is gesperrt und kann nicht verpackt werden"},
    {9, "09 Achtung Fehllesung beim Start\nKein Barcode vorhanden!"},
    {10, "10 Versuch eine ungültige Palette einzulagern"},
    {11, "11 Fehler beim Löschen des zuletzt bedruckten packets!"},
    {12, "12 Unbekannter Fehler"},
    {13, "13 Unbekannter Fehler"},
    {14, "14 Unbekannter Fehler"},
    {15, "15 Unbekannter Fehler"},
    {16, "16 Unbekannter Fehler"},
    {17, "17 Unbekannter Fehler"},
    {18, "18 Unbekannter Fehler"},
    {19, "19 Unbekannter Fehler"},
    {20, "20 Unbekannter Fehler"},
    {21, "21 Unbekannter Fehler"},
    {22, "22 Unbekannter Fehler"},
    {23, "23 Unbekannter Fehler"},
    {24, "Unbekannter Fehler: 24 aufgetreten"},
    {99999, "Unbekannter Fehler: 99999 aufgetreten"},
    // A negative code has no row either.
    {-3, "Unbekannter Fehler: -3 aufgetreten"},
};

// Runs ShowsItsTextUnderTheModuleCaption once for every row of kTable.
class ErrorCode : public StationTest, public ::testing::WithParamInterface<CodeText> {};

} // namespace

TEST_P(ErrorCode, ShowsItsTextUnderTheModuleCaption)
{
    start();
    // The second argument 1 is the type that produces a visible notice.
    // OtherTypesAreAcceptedAndIgnored shows that type 3 records the code without a notice.
    view->ReportError(GetParam().code, 1);
    // Handed over, not shown yet: the caller goes on at once.
    EXPECT_TRUE(ui.takeNotices().empty());
    // Runs the posted report, which is the step that actually creates the notice.
    processPosted();
    const auto notices = ui.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(notices[0].caption, QStringLiteral("Tessano Modul"));
    EXPECT_EQ(notices[0].type, msgbox::Stop);
    // The error module is reached only through the view and keeps the code of the report it just
    // handled.
    EXPECT_EQ(view->errorModule()->LastCode(), GetParam().code);
    // Never a modal box.
    EXPECT_TRUE(ui.asked.empty());
}

// Test names may only contain letters, digits and underscores, so a minus sign cannot appear. For
// example, -3 becomes "Minus3" and 24 becomes "Code24".
INSTANTIATE_TEST_SUITE_P(Table, ErrorCode, ::testing::ValuesIn(kTable), [](const auto& info) {
    const long c = info.param.code;
    return c < 0 ? "Minus" + std::to_string(-c) : "Code" + std::to_string(c);
});

TEST_F(StationTest, CodeZeroStartsTheModuleButShowsNothing)
{
    start();
    // No error module exists before the first report.
    EXPECT_EQ(view->errorModule(), nullptr);
    view->ReportError(0, 1);
    processPosted();
    // The module is created while the posted report runs, even though code 0 shows nothing.
    EXPECT_NE(view->errorModule(), nullptr);
    EXPECT_TRUE(ui.takeNotices().empty());
}

TEST_F(StationTest, OtherTypesAreAcceptedAndIgnored)
{
    start();
    // Type 3 with a code that has its own text: no notice appears, yet LastCode is still updated.
    view->ReportError(5, 3);
    processPosted();
    EXPECT_TRUE(ui.takeNotices().empty());
    EXPECT_EQ(view->errorModule()->LastCode(), 5);
}

TEST_F(StationTest, ReportsQueuedInOneHandlerAllAppearInOrder)
{
    start();
    // Both reports are queued before the queue runs once, and the notices keep that order, 02
    // before 09.
    view->ReportError(2, 1);
    view->ReportError(9, 1);
    processPosted();
    const auto notices = ui.takeNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_TRUE(notices[0].text.startsWith(u"02"));
    EXPECT_TRUE(notices[1].text.startsWith(u"09"));
}

TEST_F(StationTest, ReportAfterTheFormIsGoneIsDropped)
{
    start();
    view->ReportError(4, 1);
    // The form is destroyed while its report is still queued, and the queued report must then do
    // nothing.
    view.reset();
    processPosted();
    EXPECT_TRUE(ui.takeNotices().empty());
}

TEST_F(StationTest, StatusTextGoesToTheFrame)
{
    start();
    // SetErrMsg acts at once, without processPosted, and never opens a box.
    view->SetErrMsg(QStringLiteral("Barcode eingelesen"));
    EXPECT_EQ(frame.status(), QStringLiteral("Barcode eingelesen"));
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(StationTest, StatusTextWithoutFrameSaysSo)
{
    // Step 5 of the start-up already writes a status text.
    ui.answerMessageBox(msgbox::IdOk);
    // The answer is queued before start, because the box is modal and comes up during start-up.
    // The false argument leaves the form without a frame, as the expected box text shows.
    start(false);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, QStringLiteral("No MainFrame Window!"));
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("CTessanoView::SetErrMsg"));
    EXPECT_EQ(ui.asked[0].type, msgbox::Exclamation);
}

TEST_F(StationTest, MisreadLimitStopsProductionAndSaysWhy)
{
    // RelaisType 1 binds the relay component, whose sim logs the Stop() call checked below.
    settings.RelaisType = 1;
    start();
    view->StartProduction();
    view->PostCommand(CommandId::MaxMisreads);
    EXPECT_TRUE(view->IsMachineRunning());  // posted: runs after the current handler
    ui.answerHandEntry(std::nullopt);       // the hand entry that follows is cancelled
    processPosted();
    EXPECT_FALSE(view->IsMachineRunning());
    // The halt goes through the relay's Stop(), not only through the running flag.
    EXPECT_TRUE(simOf<SimRelais>(components().relais)->log().texts().contains(QStringLiteral("Stop()")));
    EXPECT_EQ(frame.status(), QStringLiteral("Maximale Anzahl der Fehllesungen erreicht!"));
}

// The IP server window's logic with the simulated link and fake timers, where the counts of
// the procedure matter: requests, reconnect, connect dialog, reception and the station's
// lines.
#include "CServerConnect.h"

#include "CSettings.h"
#include "FakeTimerPort.h"
#include "ScriptedOperatorUi.h"
#include "SimIPTalk.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Selection = std::pair<int, std::optional<QString>>;

// The exact database-name request, line feed included; tests compare sent lines against it and
// count how often it went out.
const QString kRequest = QStringLiteral("05:DB-name?\n");

// Runs the event loop twice, so that events posted by handlers during the first pass are delivered
// too; posted station lines and the program line rely on this.
void processPosted()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class ServerConnectTest : public ::testing::Test {
protected:
    // Each test starts with IP talk on, this remote address and app type 0; a test that needs
    // other values changes `settings` before calling create().
    ServerConnectTest()
    {
        settings.UseIPTalk = 1;
        settings.RemoteIP = "10.1.2.3";
        settings.AppType = 0;
    }

    // The window as the form creates it: bound link, then initialised.
    CServerConnect& create(bool initialize = true)
    {
        // The selection callback records every (selection, text) pair the window hands to the
        // form, so tests can check both the number and whether a name came with it; "anna" is the
        // user name that later goes out as "02:anna\n".
        window = std::make_unique<CServerConnect>(CServerConnect::Ports{
            settings, ui, timers,
            [this](int selection, const std::optional<QString>& text) { selections.emplace_back(selection, text); },
            QStringLiteral("anna")});
        // The link runs on its own fake timers, separate from the window's, so a test can let the
        // server answer without firing timer 42. `sim` is taken before ownership moves into the
        // window, and configureLink runs before bind, so a silent or refusing link is set up
        // before the window first connects.
        auto owned = std::make_unique<SimIPTalk>(linkTimers, QStringLiteral("BARCODE"));
        sim = owned.get();
        if (configureLink)
            configureLink(*sim);
        window->ipTalk().bind(std::move(owned));
        // create(false) leaves Initialize() to the test, so it can call show() first and then
        // check that initialisation hides the window.
        if (initialize)
            window->Initialize();
        return *window;
    }

    // Lets the simulated server answer (its answer comes 200 ms after the request).
    void serverAnswers() { linkTimers.advance(200); }

    // Everything the link was asked, as "Connect", "Disconnect" or the text of a sent line.
    std::vector<QString> linkCalls() const
    {
        // Send calls are replaced by the sent text, so connects, disconnects and lines appear in
        // one list in the order the link saw them.
        std::vector<QString> out;
        for (const DeviceCall& call : sim->log().calls())
            out.push_back(call.name == QLatin1String("Send") ? call.args.at(0).toString() : call.name);
        return out;
    }
    // Only the sent texts, without Connect or Disconnect, for tests that care about what went out
    // rather than about reconnects.
    std::vector<QString> sentLines() const
    {
        std::vector<QString> out;
        for (const DeviceCall& call : sim->log().calls())
            if (call.name == QLatin1String("Send"))
                out.push_back(call.args.at(0).toString());
        return out;
    }
    // Counts exact matches in linkCalls(), so count("Connect") counts connect attempts and
    // count(kRequest) counts name requests.
    int count(const QString& what) const
    {
        const auto calls = linkCalls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), what));
    }

    CSettings settings;
    ScriptedOperatorUi ui;
    FakeTimerPort timers;      // the window's: timer 42 and the 100 ms pauses
    FakeTimerPort linkTimers;  // the simulated server's answers
    std::vector<Selection> selections;
    // Empty by default, which leaves the simulated link answering normally.
    std::function<void(SimIPTalk&)> configureLink;
    // Not owning: the link belongs to the window once bound, and the pointer is valid only while
    // `window` lives.
    SimIPTalk* sim = nullptr;
    // Declared last so it is destroyed first, before the settings, operator UI and timers it holds
    // references to; the UI's own leftover-script checks then run after the window is gone.
    std::unique_ptr<CServerConnect> window;
};

// --- The name from the server ---------------------------------------------------------------

class NameFromServer : public ServerConnectTest, public ::testing::WithParamInterface<int> {};

// Run for every app type: on creation the window connects, sends one request, and starts timer 42
// at one second.
TEST_P(NameFromServer, IsHandedToTheFormAndTheStationAnnouncesItself)
{
    settings.AppType = GetParam();
    CServerConnect& w = create();
    EXPECT_EQ(linkCalls(), (std::vector<QString>{QStringLiteral("Connect"), kRequest}));
    // The first link call is Connect, with the remote address from the settings and port 1042.
    EXPECT_EQ(sim->log().calls().front().args, (QVariantList{QStringLiteral("10.1.2.3"), 1042}));
    EXPECT_TRUE(w.isConnectedToServer());
    EXPECT_TRUE(timers.isActive(CServerConnect::kTimerId));
    EXPECT_EQ(timers.intervalOf(CServerConnect::kTimerId), 1000);

    serverAnswers();
    // After the 200 ms answer the form gets selection 0 with the name, and the retry count goes
    // back to 0.
    EXPECT_EQ(selections, (std::vector<Selection>{{0, QStringLiteral("BARCODE")}}));
    EXPECT_TRUE(w.dbNameReceived());
    EXPECT_EQ(w.serverDbName(), QStringLiteral("BARCODE"));
    EXPECT_EQ(w.retryCount(), 0);

    // Program at once (not for bulk packing or the types beyond 5), the user 100 ms later.
    processPosted();
    // With the range 0 to 6, the program line is expected for types 0, 1, 2, 4 and 5, and not for
    // 3 or 6.
    const bool program = GetParam() != 3 && GetParam() <= 5;
    std::vector<QString> expected{kRequest};
    if (program)
        expected.push_back(QStringLiteral("09:Tessano\n"));
    EXPECT_EQ(sentLines(), expected);
    // At 99 ms the user line has not gone out; the 100th millisecond sends it.
    timers.advance(99);
    EXPECT_EQ(sentLines(), expected);
    timers.advance(1);
    expected.push_back(QStringLiteral("02:anna\n"));
    EXPECT_EQ(sentLines(), expected);

    // The next tick only stops the timer; no more requests.
    EXPECT_TRUE(timers.fire(CServerConnect::kTimerId));
    // Once the name has arrived, the next tick stops the timer instead of requesting again, so the
    // request count stays at 1.
    EXPECT_FALSE(timers.isActive(CServerConnect::kTimerId));
    EXPECT_EQ(count(kRequest), 1);

    // Three pop-ups in all; only the second and third are checked here: the connecting notice and
    // its close on the reply.
    ASSERT_EQ(ui.popUps.size(), 3u);
    EXPECT_EQ(ui.popUps[1].call, PopUpCall::StartPopUp);
    EXPECT_EQ(ui.popUps[1].caption, QStringLiteral("IP-Verbindung"));
    EXPECT_EQ(ui.popUps[1].text, QStringLiteral("Verbinde mit Server"));
    EXPECT_EQ(ui.popUps[2].call, PopUpCall::StopPopUp);  // the reply closes it
}

// Range is half-open: app types 0 through 6.
INSTANTIATE_TEST_SUITE_P(AppTypes, NameFromServer, ::testing::Range(0, 7));

TEST_F(ServerConnectTest, WithoutIpTalkTheWindowOnlyHides)
{
    // With IP talk off, neither Initialize() call touches the link, and the shown window ends up
    // hidden.
    settings.UseIPTalk = 0;
    CServerConnect& w = create();
    w.show();
    w.Initialize();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(linkCalls().empty());
}

// --- A silent server ------------------------------------------------------------------------

struct SilentCase {
    const char* name;
    // The operator's answer to the connect dialog; nullopt stands for a dialog closed without a
    // choice.
    std::optional<ConnectChoice> answer;
    std::optional<int> selection;  // nullopt: another round
};

class SilentServer : public ServerConnectTest, public ::testing::WithParamInterface<SilentCase> {};

// Initialize() made the first request, so the loop numbers ticks from 2 and expects the retry
// count to equal the tick after each one.
TEST_P(SilentServer, TwentyOneRequestsWithAReconnectThenTheConnectDialog)
{
    const SilentCase& c = GetParam();
    configureLink = [](SimIPTalk& link) { link.setSilent(true); };
    CServerConnect& w = create();
    for (int tick = 2; tick <= 21; ++tick) {
        ASSERT_TRUE(timers.fire(CServerConnect::kTimerId)) << tick;
        EXPECT_EQ(w.retryCount(), tick);
    }
    // Eleven requests, the link opened afresh, ten more.
    std::vector<QString> expected{QStringLiteral("Connect")};
    // The initial request plus ticks 2 to 11 make eleven; at tick 12 the link is closed and
    // reopened before its request, and ticks 12 to 21 add ten more.
    expected.insert(expected.end(), 11, kRequest);
    expected.push_back(QStringLiteral("Disconnect"));
    expected.push_back(QStringLiteral("Connect"));
    expected.insert(expected.end(), 10, kRequest);
    EXPECT_EQ(linkCalls(), expected);
    // The log holds only the 21 requests; Connect and Disconnect are not logged.
    EXPECT_EQ(w.logModel().entries(), QStringList(QList<QString>(21, kRequest)));

    // The 22nd tick asks the operator instead of requesting again.
    ui.answerConnect(c.answer);
    // Tick 22 asks the operator instead of sending a 22nd request.
    ASSERT_TRUE(timers.fire(CServerConnect::kTimerId));
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].kind, ScriptedOperatorUi::Kind::Connect);
    // Standard, Backup and Emergency give selections 1, 2 and 3 with no text, reset the retry
    // count, stop the timer, and add no link calls.
    if (c.selection) {
        EXPECT_EQ(selections, (std::vector<Selection>{{*c.selection, std::nullopt}}));
        EXPECT_EQ(w.retryCount(), 0);
        EXPECT_FALSE(timers.isActive(CServerConnect::kTimerId));
        EXPECT_EQ(linkCalls().size(), expected.size());
    } else {
        // "Wiederholen": the link is closed and the round starts over.
        EXPECT_TRUE(selections.empty());
        // Retry, and a closed dialog as well, reopens the link and sends one request, so the retry
        // count starts again at 1 with the timer running.
        expected.push_back(QStringLiteral("Disconnect"));
        expected.push_back(QStringLiteral("Connect"));
        expected.push_back(kRequest);
        EXPECT_EQ(linkCalls(), expected);
        EXPECT_EQ(w.retryCount(), 1);
        EXPECT_TRUE(timers.isActive(CServerConnect::kTimerId));
    }
}

// The generator names each instance after its case, such as SilentServer/Answers.Retry.
INSTANTIATE_TEST_SUITE_P(
    Answers, SilentServer,
    ::testing::Values(SilentCase{"Standard", ConnectChoice::Standard, 1},
                      SilentCase{"Backup", ConnectChoice::Backup, 2},
                      SilentCase{"Emergency", ConnectChoice::Emergency, 3},
                      SilentCase{"Retry", ConnectChoice::Retry, std::nullopt},
                      SilentCase{"ClosedDialogIsRetry", std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

// --- No connection --------------------------------------------------------------------------

struct RefusedCase {
    const char* name;
    // false: Connect is refused at once; true: Connect starts and fails 50 ms later.
    bool failsLater;  // Connect starts, the attempt fails afterwards (as over TCP)
};

class RefusedConnection : public ServerConnectTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedConnection, ShowsTheBoxHidesAndAsksTheOperator)
{
    const bool later = GetParam().failsLater;
    // The connect result 2 is used just as the test gives it; the later case makes the server
    // absent with a 50 ms failure delay.
    configureLink = [later](SimIPTalk& link) {
        if (later)
            link.setServerAbsent(true, 50);
        else
            link.setConnectResult(2);
    };
    // Four answers in order: error box, Retry, error box, Backup. The scripted UI fails the test
    // if the questions come in another order or if one is left unasked.
    ui.answerMessageBox(msgbox::IdOk);
    ui.answerConnect(ConnectChoice::Retry);  // another round, refused again
    ui.answerMessageBox(msgbox::IdOk);
    ui.answerConnect(ConnectChoice::Backup);
    // Shown before Initialize() so the test can see the refused connection hide the window.
    CServerConnect& w = create(false);
    w.show();
    w.Initialize();
    // In the later case Initialize() returns with the link still opening and nothing asked; each
    // 50 ms step, with its posted events, lets one attempt fail: first the initial one, then the
    // one Retry started.
    if (later) {
        EXPECT_TRUE(w.isConnectedToServer());  // being opened
        EXPECT_TRUE(ui.asked.empty());
        linkTimers.advance(50);
        processPosted();
        linkTimers.advance(50);
        processPosted();
    }
    // ASSERTs stop the test before the checks below index into a short list.
    ASSERT_TRUE(ui.scriptDone());
    ASSERT_EQ(ui.asked.size(), 4u);
    EXPECT_EQ(ui.asked[0].text, QStringLiteral("Keine Verbindung zu Zentralrechner!\nBitte Administrator benachrichtigen"));
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Fehler beim Prüfen des Datenbanknamens"));
    EXPECT_EQ(ui.asked[0].type, msgbox::Stop);
    EXPECT_EQ(ui.asked[1].kind, ScriptedOperatorUi::Kind::Connect);
    // After Backup the window is hidden and disconnected with timer 42 stopped; the form got
    // selection 2; there were exactly two connect attempts.
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.isConnectedToServer());
    EXPECT_FALSE(timers.isActive(CServerConnect::kTimerId));
    EXPECT_EQ(selections, (std::vector<Selection>{{2, std::nullopt}}));
    EXPECT_EQ(count(QStringLiteral("Connect")), 2);
    EXPECT_EQ(w.retryCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, RefusedConnection,
                         ::testing::Values(RefusedCase{"AtOnce", false}, RefusedCase{"Later", true}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// --- The server closes the connection -------------------------------------------------------

TEST_F(ServerConnectTest, ServerClosingIsLoggedAndLinesAreDropped)
{
    // Brings the window to rest: name received, the program and user lines sent, and timer 42
    // stopped by the next tick.
    CServerConnect& w = create();
    serverAnswers();
    processPosted();
    timers.advance(100);
    timers.fire(CServerConnect::kTimerId);  // stops timer 42
    const auto before = linkCalls();

    // Closing by the server clears both connected and name-received and logs the close.
    sim->closeByServer();
    EXPECT_FALSE(w.isConnectedToServer());
    EXPECT_FALSE(w.dbNameReceived());
    EXPECT_TRUE(w.logModel().entries().contains(QStringLiteral("Connection closed by Server!")));
    // Lines posted after the close are dropped, and the extra second of fake time shows that
    // nothing reconnects either.
    w.postLine(ServerLine::StationName, QStringLiteral("Linie 12"));
    w.postLine(ServerLine::DatabaseName, QStringLiteral("BARCODE"));
    processPosted();
    timers.advance(1000);
    EXPECT_EQ(linkCalls(), before);  // nothing sent, nothing reconnected
}

TEST_F(ServerConnectTest, ClosedBeforeTheNameTheNextRequestReconnects)
{
    // A silent link means the name never arrives, so the timer keeps requesting.
    configureLink = [](SimIPTalk& link) { link.setSilent(true); };
    CServerConnect& w = create();
    sim->closeByServer();
    timers.fire(CServerConnect::kTimerId);
    // With the link closed, the next tick connects again before sending its request; that request
    // is the second try, so the retry count is 2.
    EXPECT_EQ(linkCalls(), (std::vector<QString>{QStringLiteral("Connect"), kRequest, QStringLiteral("Connect"), kRequest}));
    EXPECT_TRUE(w.isConnectedToServer());
    EXPECT_EQ(w.retryCount(), 2);
}

// --- What the server sends -------------------------------------------------------------------

struct ReplyCase {
    const char* name;
    QByteArray reply;
    // The trailing underscore keeps this apart from the case's `name`; nullopt means the reply
    // must be ignored.
    std::optional<QString> name_;  // the database taken, or none
};

class ServerReplies : public ServerConnectTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ServerReplies, OnlyAValidNameIsTaken)
{
    const ReplyCase& c = GetParam();
    // Silent, so the only reply the window sees is the one the case injects.
    configureLink = [](SimIPTalk& link) { link.setSilent(true); };
    CServerConnect& w = create();
    sim->serverSends(c.reply);
    // Two log entries: the initial request and the injected reply.
    ASSERT_EQ(w.logModel().entries().size(), 2);
    // The logged text is the reply cut to kMaxReceived bytes and then at its first NUL; for
    // "06:BAR\0CODE" that is "06:BAR".
    const QByteArray logged = c.reply.left(CServerConnect::kMaxReceived).split('\0').front();
    EXPECT_TRUE(w.logModel().entries().contains(QString::fromLatin1(logged)));
    if (c.name_) {
        EXPECT_EQ(selections, (std::vector<Selection>{{0, c.name_}}));
        EXPECT_TRUE(w.dbNameReceived());
        return;
    }
    // Logged and otherwise ignored: the requests go on.
    EXPECT_TRUE(selections.empty());
    EXPECT_FALSE(w.dbNameReceived());
    // After an ignored reply the next tick requests again: two requests, retry count 2.
    timers.fire(CServerConnect::kTimerId);
    EXPECT_EQ(count(kRequest), 2);
    EXPECT_EQ(w.retryCount(), 2);
}

// Only the two-digit code "06" counts, and the name is taken from the fourth character whatever
// the third is: "06-Linie_12" gives "Linie_12". A trailing CR is dropped; 31 characters are
// accepted and 32 are not; an empty name, blanks, slashes, dots, non-ASCII bytes and binary are
// rejected.
INSTANTIATE_TEST_SUITE_P(
    Texts, ServerReplies,
    ::testing::Values(
        ReplyCase{"Name", "06:BARCODE", QStringLiteral("BARCODE")},
        ReplyCase{"LineEndIsNoPartOfTheName", "06:BARCODE\r", QStringLiteral("BARCODE")},
        ReplyCase{"PayloadFromTheFourthCharacter", "06-Linie_12", QStringLiteral("Linie_12")},
        ReplyCase{"LongestName", "06:" + QByteArray(31, 'a'), QString(31, QLatin1Char('a'))},
        ReplyCase{"TextEndsAtNul", QByteArray("06:BAR\0CODE", 11), QStringLiteral("BAR")},
        ReplyCase{"OtherCode", "07:BARCODE", std::nullopt},
        ReplyCase{"OneDigit", "6:BARCODE", std::nullopt},
        ReplyCase{"LetterBeforeTheDigit", "x6:BARCODE", std::nullopt},
        ReplyCase{"NonDigitsThatWouldComputeSix", "1,:BARCODE", std::nullopt},
        ReplyCase{"SixtyIsNotSix", "60:BARCODE", std::nullopt},
        ReplyCase{"TooShort", "0", std::nullopt},
        ReplyCase{"EmptyName", "06:", std::nullopt},
        ReplyCase{"Blank", "06:BAR CODE", std::nullopt},
        ReplyCase{"Path", "06:../etc/passwd", std::nullopt},
        ReplyCase{"Umlaut", "06:B\xc4RCODE", std::nullopt},
        ReplyCase{"ThirtyTwoCharacters", "06:" + QByteArray(32, 'a'), std::nullopt},
        ReplyCase{"LongerThan127Bytes", "06:" + QByteArray(200, 'N'), std::nullopt},
        ReplyCase{"Binary", QByteArray("\xff\x01\x02\x03", 4), std::nullopt}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST_F(ServerConnectTest, LongReplyIsCutTo127CharactersBeforeItIsLogged)
{
    configureLink = [](SimIPTalk& link) { link.setSilent(true); };
    CServerConnect& w = create();
    // A 303-byte reply with another code: it is logged only as its first 127 bytes.
    const QByteArray reply = "07:" + QByteArray(300, 'x');
    sim->serverSends(reply);
    EXPECT_TRUE(w.logModel().entries().contains(QString::fromLatin1(reply.left(127))));
    EXPECT_EQ(w.logModel().entries().size(), 2);
}

TEST_F(ServerConnectTest, LogSortsLinesByTheirCode)
{
    configureLink = [](SimIPTalk& link) { link.setSilent(true); };
    CServerConnect& w = create();
    // The tester checks the model's consistency on every change and aborts the test on the first
    // violation.
    QAbstractItemModelTester tester(&w.logModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The log receives 05, 05, 07, 06 and the close text, yet the expected entries hold the two 06
    // and 07 replies in code order after the requests, with the close text last.
    sim->serverSends("07:x");
    timers.fire(CServerConnect::kTimerId);
    sim->serverSends("06:BARCODE");
    sim->closeByServer();
    EXPECT_EQ(w.logModel().entries(),
              (QStringList{kRequest, kRequest, QStringLiteral("06:BARCODE"), QStringLiteral("07:x"),
                           QStringLiteral("Connection closed by Server!")}));
    // Shown without the line feed.
    EXPECT_EQ(w.logModel().data(w.logModel().index(0)).toString(), QStringLiteral("05:DB-name?"));
}

// --- Lines from the station ---------------------------------------------------------------------

struct LineCase {
    const char* name;
    ServerLine line;
    QString text;
    QByteArray sent;  // empty: nothing goes out
    // true: the line goes out only after kLineDelayMs; false: as soon as the posted events run.
    bool delayed;
};

class StationLines : public ServerConnectTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(StationLines, GoOutWithTheirCodeAndPause)
{
    const LineCase& c = GetParam();
    configureLink = [](SimIPTalk& link) { link.setSilent(true); };
    CServerConnect& w = create();
    // The initial request is already sent; only lines beyond it count.
    const std::size_t before = sentLines().size();
    w.postLine(c.line, c.text);
    EXPECT_EQ(sentLines().size(), before);  // posted, not sent from inside the caller
    processPosted();
    // A delayed line is still held after the posted events run, until the pause has passed.
    if (c.delayed && !c.sent.isEmpty()) {
        EXPECT_EQ(sentLines().size(), before);
        timers.advance(CServerConnect::kLineDelayMs);
    }
    const auto lines = sentLines();
    // For a dropped line, even a full second of fake time sends nothing.
    if (c.sent.isEmpty()) {
        timers.advance(1000);
        EXPECT_EQ(sentLines().size(), before);
        return;
    }
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), QString::fromLatin1(c.sent));
}

// A null text is dropped but an empty one is sent; a 07 number of zero is dropped while 08 sends
// "08:0"; a text that is not a number is dropped. The payload ends at its first line feed, so
// "Linie\n06:EVIL" sends only "04:Linie\n", and it is cut to 255 characters.
INSTANTIATE_TEST_SUITE_P(
    Messages, StationLines,
    ::testing::Values(
        LineCase{"ConnectionCode", ServerLine::ConnectionCode, QStringLiteral("A12"), "03:A12\n", false},
        LineCase{"Text07", ServerLine::Code07Text, QStringLiteral("x"), "07:x\n", false},
        LineCase{"Text07Null", ServerLine::Code07Text, QString(), QByteArray(), false},
        LineCase{"Text07EmptyIsSent", ServerLine::Code07Text, QStringLiteral(""), "07:\n", false},
        LineCase{"StationName", ServerLine::StationName, QStringLiteral("Linie 12"), "04:Linie 12\n", false},
        LineCase{"UserName", ServerLine::UserName, QStringLiteral("anna"), "02:anna\n", true},
        LineCase{"DatabaseName", ServerLine::DatabaseName, QStringLiteral("BARCODE"), "06:BARCODE\n", true},
        LineCase{"Number07", ServerLine::Code07Number, QStringLiteral("42"), "07:42\n", true},
        LineCase{"Number07Zero", ServerLine::Code07Number, QStringLiteral("0"), QByteArray(), true},
        LineCase{"Number08Zero", ServerLine::Code08Number, QStringLiteral("0"), "08:0\n", true},
        LineCase{"NotANumber", ServerLine::Code08Number, QStringLiteral("x"), QByteArray(), true},
        LineCase{"Text10", ServerLine::Code10Text, QStringLiteral("t"), "10:t\n", true},
        LineCase{"Text11", ServerLine::Code11Text, QStringLiteral("t"), "11:t\n", true},
        LineCase{"Text12Null", ServerLine::Code12Text, QString(), QByteArray(), true},
        LineCase{"LineEndEndsThePayload", ServerLine::StationName, QStringLiteral("Linie\n06:EVIL"), "04:Linie\n", false},
        LineCase{"LongPayloadIsCut", ServerLine::ConnectionCode, QString(400, QLatin1Char('c')),
                 "03:" + QByteArray(255, 'c') + "\n", false}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// What the form posts after each database connection, behind the program's own lines: in
// the order handed over, each delayed line holding up those behind it.
TEST_F(ServerConnectTest, StationLinesKeepTheirOrder)
{
    // The name arrives first, so the program line and the user line are already on their way
    // before the three station lines are posted.
    CServerConnect& w = create();
    serverAnswers();
    w.postLine(ServerLine::StationName, QStringLiteral("Linie 12"));
    w.postLine(ServerLine::ConnectionCode, QStringLiteral("A12"));
    w.postLine(ServerLine::DatabaseName, QStringLiteral("BARCODE"));
    processPosted();
    timers.advance(100);
    processPosted();
    timers.advance(100);
    // Expected order: request, program line, then 04 and 03 at once, then the delayed 06 line, and
    // the user line last, after the database line, in the second 100 ms step.
    EXPECT_EQ(sentLines(), (std::vector<QString>{kRequest, QStringLiteral("09:Tessano\n"), QStringLiteral("04:Linie 12\n"),
                                                 QStringLiteral("03:A12\n"), QStringLiteral("06:BARCODE\n"),
                                                 QStringLiteral("02:anna\n")}));
}

TEST_F(ServerConnectTest, ProgramLineGoesOutEvenWhenTheLinkIsClosed)
{
    // Silent so the name never arrives and the link can be closed before any user line is due.
    configureLink = [](SimIPTalk& link) { link.setSilent(true); };
    CServerConnect& w = create();
    sim->closeByServer();
    // The program line is handed to the link although it is closed; the user line is held back
    // until a link is open.
    w.postLine(ServerLine::AnnounceProgram, QString());
    processPosted();
    timers.advance(100);
    // Handed to the link, which refuses it; the user line waits for an open link.
    EXPECT_EQ(sentLines(), (std::vector<QString>{kRequest, QStringLiteral("09:Tessano\n")}));
}

TEST_F(ServerConnectTest, ShowAndHideFollowTheStation)
{
    CServerConnect& w = create();
    // show() and hide() each emit visibilityChanged, first true then false.
    QSignalSpy spy(&w, &CServerConnect::visibilityChanged);
    w.show();
    w.hide();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    EXPECT_FALSE(w.isVisible());
}

} // namespace

// Pallets finished while the production database is away wait in the outbox with a provisional
// ticket, and go to the database when it is back: in the order they were finished, each once,
// each with its final ticket. Also when the station stops in the middle of a hand-over, be it
// one from the outbox or the hand-over of the running stack. On SQLite and on PostgreSQL.
#include "ScenarioFixture.h"

#include "PalletForwarder.h"
#include "RecordingPrintPort.h"
#include "StateFiles.h"

#include <QRegularExpression>

#include <set>

namespace {

constexpr int kWaiting = 3;   // pallets finished while the database is away
constexpr int kPackages = 3;  // per pallet
constexpr int kFirstQuarter = 31;  // pallet n of the test has the codes of quarter hour 31 + n

const QString& provisionalText()
{
    static const QString text = QStringLiteral("VORLÄUFIG - Palettennummer folgt");
    return text;
}

struct StoredPallet {
    int32_t number;
    std::string key;
    QString firstCode;
    int packages;
};

class StoreAndForward : public ScenarioTest, public ::testing::WithParamInterface<const char*> {
protected:
    StoreAndForward() : ScenarioTest(GetParam())
    {
        settings.EmergencyPassword = "Notfall1";
        printPort = &port;
    }

    // One pallet: its packages read and marked, its ticket printed without the printer dialog.
    void packPallet(Station& st, int quarterHour)
    {
        for (int i = 0; i < kPackages; ++i)
            ASSERT_TRUE(st.scanner().present(scenario::code(quarterHour)));
        for (int i = 0; i < kPackages; ++i)
            st.view->ExecuteCommand(CommandId::PackageDone);
        st.ui.answerCorrection(std::vector<CorrectionRow>{});
        st.view->ExecuteCommand(CommandId::PrintDirect);
        processPosted();
    }

    // One pallet stored at once, then the database goes away and the operator packs on in
    // emergency mode: the next pallets wait in the outbox, each with a provisional ticket.
    Station& packWhileTheDatabaseIsAway()
    {
        Station& st = run();
        packPallet(st, kFirstQuarter - 1);  // code 30 has a stored batch: no question
        *dbGone = true;
        st.ui.answerMessageBox(msgbox::IdOk);  // "Keine Verbindung zur Datenbank!"
        st.ui.answerPassword(strs({"Notfall1"}));
        st.ui.answerMessageBox(msgbox::IdOk);  // no local article master here
        st.ui.answerMessageBox(msgbox::IdOk);  // nor variants
        for (int n = 0; n < kWaiting; ++n) {
            st.ui.answerBatch(QStringLiteral("C2405170%1").arg(kFirstQuarter + n));
            packPallet(st, kFirstQuarter + n);
        }
        EXPECT_TRUE(emergencyMode);
        EXPECT_TRUE(st.ui.scriptDone());
        return st;
    }

    // The database answers again; the operator ends emergency mode when asked.
    void databaseBack(Station& st)
    {
        *dbGone = false;
        st.ui.answerMessageBox(msgbox::IdYes);  // "Notfallmodus beenden?"
        ASSERT_TRUE(st.timers.fire(formtimer::DbReconnect));
        ASSERT_TRUE(settle([&st] { return st.view->components().database.IsConnected(); }));
        processPosted();
    }

    std::vector<StoredPallet> storedPallets()
    {
        std::vector<StoredPallet> pallets;
        const auto db = openDatabase();
        EXPECT_TRUE(db->ReadPallets([&pallets](const CPrintList& list, const QString&) {
            const QString first = list.entries.empty() ? QString() : fromFixed(list.entries.front().codeText);
            pallets.push_back({list.palletCode, list.handOverKey(), first, list.CountPackages(false)});
        }));
        std::sort(pallets.begin(), pallets.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
        return pallets;
    }

    // The pallet line of every ticket printed from job `from` on: the number, or the
    // provisional text.
    QStringList ticketPalletLines(std::size_t from = 0) const
    {
        static const QRegularExpression number(QStringLiteral("^\\d{8}$"));
        QStringList lines;
        for (std::size_t i = from; i < port.jobs.size(); ++i) {
            if (port.jobs[i].pages.empty())
                continue;
            QString line;
            for (const QString& text : port.jobs[i].pages.back().drawnTexts())
                if (text == provisionalText() || number.match(text).hasMatch())
                    line = text;
            lines << line;
        }
        return lines;
    }

    static QString ticketNumber(int number) { return QString::asprintf("%08d", number); }

    // Every pallet of the test stored once, numbered in the order it was finished.
    void expectEveryPalletStoredOnceInOrder(const std::vector<StoredPallet>& stored)
    {
        ASSERT_EQ(stored.size(), std::size_t{kWaiting + 1});
        std::set<std::string> keys;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].number, stored.front().number + static_cast<int32_t>(i));
            EXPECT_EQ(stored[i].key.size(), 32u);
            keys.insert(stored[i].key);
            EXPECT_EQ(stored[i].packages, kPackages) << i;
            EXPECT_EQ(stored[i].firstCode, scenario::code(kFirstQuarter - 1 + static_cast<int>(i))) << i;
        }
        EXPECT_EQ(keys.size(), stored.size());
    }

    RecordingPrintPort port;
};

TEST_P(StoreAndForward, PalletsThatWaitedAreStoredInOrderWithTheirFinalTickets)
{
    Station& st = packWhileTheDatabaseIsAway();
    EXPECT_EQ(st.view->stateFiles().Outbox().Count(), kWaiting);
    EXPECT_EQ(ticketPalletLines(), QStringList({ticketNumber(storedPallets().front().number), provisionalText(),
                                                provisionalText(), provisionalText()}));
    st.timers.fire(formtimer::Clock);
    EXPECT_EQ(st.frame.linkTexts[Link::Outbox], QStringLiteral("3 Paletten warten auf die Datenbank"));
    EXPECT_TRUE(st.frame.linkAlarms[Link::Outbox]);

    const std::size_t printedBefore = port.jobs.size();
    databaseBack(st);

    const std::vector<StoredPallet> stored = storedPallets();
    expectEveryPalletStoredOnceInOrder(stored);
    QStringList finals;
    for (int n = 1; n <= kWaiting; ++n)
        finals << ticketNumber(stored[static_cast<std::size_t>(n)].number);
    EXPECT_EQ(ticketPalletLines(printedBefore), finals);
    EXPECT_EQ(st.view->stateFiles().Outbox().Count(), 0);
    EXPECT_TRUE(st.frame.linkTexts[Link::Outbox].isEmpty());
    EXPECT_FALSE(st.frame.linkAlarms[Link::Outbox]);
    EXPECT_FALSE(emergencyMode);

    // A later look for waiting pallets finds none and stores nothing again.
    st.timers.fire(formtimer::PalletForward);
    processPosted();
    EXPECT_EQ(storedPallets().size(), stored.size());
    EXPECT_EQ(ticketPalletLines(printedBefore).size(), finals.size());
    EXPECT_TRUE(st.ui.scriptDone());
}

// The station stopped after the database took the first waiting pallet and before the pallet
// left the outbox: both hold it. The next run hands it over again and gets its number back.
TEST_P(StoreAndForward, WaitingPalletTheDatabaseTookBeforeAStopIsNotStoredTwice)
{
    Station& st = packWhileTheDatabaseIsAway();
    PalletOutbox& outbox = st.view->stateFiles().Outbox();
    ASSERT_EQ(outbox.Count(), kWaiting);
    CPrintList first;
    ASSERT_TRUE(outbox.Read(outbox.Entries().front(), first));
    ASSERT_EQ(openDatabase()->StorePrintList(first), 0);
    const int32_t firstNumber = first.palletCode;
    end(st);

    *dbGone = false;
    emergencyMode = false;  // a new run of the program
    const std::size_t printedBefore = port.jobs.size();
    Station& again = run();

    const std::vector<StoredPallet> stored = storedPallets();
    expectEveryPalletStoredOnceInOrder(stored);
    EXPECT_EQ(stored[1].number, firstNumber);
    QStringList finals;
    for (int n = 1; n <= kWaiting; ++n)
        finals << ticketNumber(stored[static_cast<std::size_t>(n)].number);
    EXPECT_EQ(ticketPalletLines(printedBefore), finals);
    EXPECT_EQ(again.view->stateFiles().Outbox().Count(), 0);
    EXPECT_TRUE(again.ui.scriptDone());
}

// The database is there and refuses the pallet; the operator has it wait. No reconnection
// will come to hand it over (the session never went), so the station tries again at its
// retry pace while the database is connected.
TEST_P(StoreAndForward, PalletTheConnectedDatabaseRefusedIsTriedAgainWithoutAReconnection)
{
    Station& st = run();
    for (int i = 0; i < kPackages; ++i)
        ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    *dbFailing = true;
    st.ui.answerCorrection(std::vector<CorrectionRow>{});
    st.ui.answerMessageBox(msgbox::IdOk);  // "Palette zwischenspeichern und später übergeben?"
    st.view->ExecuteCommand(CommandId::PrintDirect);
    ASSERT_EQ(st.view->stateFiles().Outbox().Count(), 1);
    EXPECT_EQ(ticketPalletLines(), QStringList{provisionalText()});

    // Still refused at the next try: it keeps waiting, and is tried again later.
    st.timers.fire(formtimer::Clock);
    ASSERT_TRUE(st.timers.fire(formtimer::PalletForward));
    processPosted();
    EXPECT_EQ(st.view->stateFiles().Outbox().Count(), 1);
    EXPECT_TRUE(storedPallets().empty());
    st.timers.fire(formtimer::Clock);
    EXPECT_EQ(st.timers.intervalOf(formtimer::PalletForward), PalletForwarder::kRetryMs);

    *dbFailing = false;
    ASSERT_TRUE(st.timers.fire(formtimer::PalletForward));
    processPosted();
    const std::vector<StoredPallet> stored = storedPallets();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].packages, kPackages);
    EXPECT_EQ(ticketPalletLines(), QStringList({provisionalText(), ticketNumber(stored[0].number)}));
    EXPECT_EQ(st.view->stateFiles().Outbox().Count(), 0);
    // Nothing waits: no more tries.
    st.timers.fire(formtimer::Clock);
    EXPECT_FALSE(st.timers.isActive(formtimer::PalletForward));
    EXPECT_TRUE(st.ui.scriptDone());
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreAndForward, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

// The station stopped while it handed the running stack over: the hand-over id was on disk,
// the database may or may not have taken the list. The next run must not take that stack for
// an open one: a package put onto it would be missing from the stored pallet, since handing
// the same list over again only returns the stored number.
class CutShortHandOver : public ScenarioTest,
                         public ::testing::WithParamInterface<std::tuple<const char*, bool>> {
protected:
    CutShortHandOver() : ScenarioTest(std::get<0>(GetParam())) { printPort = &port; }

    RecordingPrintPort port;
};

TEST_P(CutShortHandOver, StackGoesToTheDatabaseOnceAndNewPackagesStartTheNextPallet)
{
    const bool databaseTookIt = std::get<1>(GetParam());
    Station& st = run();
    for (int i = 0; i < kPackages; ++i)
        ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    CPrintList& stack = *st.state().intakeList;
    CPrintList::HandOverId id{};
    id.fill(0x5A);
    ASSERT_TRUE(stack.setHandOverId(id));
    const std::string key = stack.handOverKey();
    ASSERT_TRUE(st.view->stateFiles().Save());
    int32_t storedNumber = 0;
    if (databaseTookIt) {
        CPrintList copy;
        copy.CopyFrom(stack);
        ASSERT_EQ(openDatabase()->StorePrintList(copy), 0);
        storedNumber = copy.palletCode;
    }
    end(st);

    Station& again = run();
    EXPECT_TRUE(again.state().intakeList->entries.empty());
    EXPECT_EQ(again.queue().rowCount(), 0);
    EXPECT_TRUE(fileList(statePath()).entries.empty());
    EXPECT_EQ(again.view->stateFiles().Outbox().Count(), 0);
    auto db = openDatabase();
    std::vector<CPrintList> stored;
    ASSERT_TRUE(db->ReadPallets([&stored](const CPrintList& list, const QString&) { stored.push_back(list); }));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].handOverKey(), key);
    EXPECT_EQ(stored[0].CountPackages(false), kPackages);
    if (databaseTookIt) {
        EXPECT_EQ(stored[0].palletCode, storedNumber);
    }
    // Its ticket, with the number the database gave.
    ASSERT_FALSE(port.jobs.empty());
    EXPECT_TRUE(port.lastTexts().contains(QString::asprintf("%08d", stored[0].palletCode)));

    // The next package starts a new pallet, which is handed over as one of its own.
    ASSERT_TRUE(again.scanner().present(scenario::code(30)));
    const CPrintList next = fileList(statePath());
    ASSERT_EQ(next.entries.size(), 1u);
    EXPECT_FALSE(next.hasHandOverId());
    again.view->ExecuteCommand(CommandId::PackageDone);
    again.ui.answerCorrection(std::vector<CorrectionRow>{});
    again.view->ExecuteCommand(CommandId::PrintDirect);
    stored.clear();
    ASSERT_TRUE(db->ReadPallets([&stored](const CPrintList& list, const QString&) { stored.push_back(list); }));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NE(stored[0].handOverKey(), stored[1].handOverKey());
    EXPECT_EQ(stored[0].CountPackages(false) + stored[1].CountPackages(false), kPackages + 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, CutShortHandOver,
                         ::testing::Combine(::testing::Values("sqlite", "postgres"), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param))
                                    + (std::get<1>(info.param) ? "_StoredBeforeTheStop" : "_NotStoredYet");
                         });

} // namespace

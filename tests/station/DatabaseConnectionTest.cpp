// The database connection of the station: what it takes over once connected, the emergency
// mode behind its password when the database cannot be reached, the exit on status -2, the
// machine table, the IP server's choice, and a database that breaks away mid-job.
#include "StationFixture.h"

#include "ArticleLists.h"
#include "DatabaseConnection.h"
#include "DatabaseFactory.h"
#include "FixedText.h"
#include "FormTimers.h"
#include "Latin1.h"
#include "SqlDatabase.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using ::testing::_;
using ::testing::Return;

namespace {

// This is both the TessanoID in the settings and the number of one seeded station row, so that row
// is the station's own.
constexpr int kStation = 12;
constexpr int kJob = 41001;

// Builds a station row with only number, name and first extra text set.
MachineRecord stationRow(int number, const char* name, const char* text)
{
    MachineRecord m;
    m.machineNumber = number;
    toFixed(m.name, QString::fromUtf8(name));
    toFixed(m.additionalText1, QString::fromUtf8(text));
    return m;
}

// Each pass runs the queued work; four passes let work queued during an earlier pass run as well.
void settle()
{
    for (int i = 0; i < 4; ++i)
        processPosted();
}

class ConnectTest : public StationTest {
protected:
    ConnectTest()
    {
        DatabaseFactory::Options options;
        options.dataDir = dir.filePath(QStringLiteral("db"));
        options.timers = &dbTimers;
        options.clock = &clock;
        factory = DatabaseFactory(options);
        // The counter gives every test its own database name.
        dbName = QStringLiteral("linie_%1").arg(++counter);
        settings.DefaultDB = dbName.toStdString();
        // BackupDB and the emergency password are checked against in the selection and password
        // tests; AppNr 3 is the value expected to stay when no station row matches.
        settings.BackupDB = "reserve";
        settings.TessanoID = kStation;
        settings.AppNr = 3;
        settings.EmergencyPassword = "Notfall1";
        adjustContext = [this](StationContext& ctx) {
            ctx.workingDir = dir.path();
            // Exit codes are recorded instead of ending the test program.
            ctx.exitProgram = [this](int code) { exitCodes.push_back(code); };
        };
    }

    // The production database the station is to use, with two stations and one job.
    void seed(const QString& name)
    {
        // The schema and data are written through a separate direct connection before the station
        // connects on its own.
        auto admin = factory.CreateSql(QStringLiteral("sqlite"));
        admin->SetDatabaseName(name);
        ASSERT_EQ(admin->OpenDirect(true), IDatabase::StatusConnected) << admin->LastError().toStdString();
        ASSERT_TRUE(admin->InitSchema()) << admin->LastError().toStdString();
        ProductionRecord job;
        job.jobNumber = kJob;
        toFixed(job.articleNumber, QStringLiteral("TP-0300-1030"));
        toFixed(job.articleText, QStringLiteral("Thermoplatte 1030"));
        job.platesPerPackage = 50;
        const bool seeded = admin->Transaction([&] {
            // All rows go in one transaction. The current login gets the code "AB", which the
            // station later shows as its connection code.
            return admin->UpsertArticle(job) && admin->UpsertJob(job)
                   && admin->UpsertStation(stationRow(7, "Linie 7", "Zwischenlagen prüfen"))
                   && admin->UpsertStation(stationRow(kStation, "Linie 12", "Kantenschutz"))
                   && admin->UpsertUser(admin->CurrentLogin(), QStringLiteral("AB"), true);
        });
        ASSERT_TRUE(seeded) << admin->LastError().toStdString();
    }

    void useSqlite()
    {
        // The mock is dropped and a real SQLite database is handed to the station instead.
        database = nullptr;
        pendingDatabase = factory.Create(QStringLiteral("sqlite"));
    }

    void writeArticleLists()
    {
        const auto write = [this](const char* name, const QByteArray& content) {
            QFile f(QDir(dir.path()).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
        // Two articles and one variant; the emergency tests check these counts and that the second
        // article is number 43.
        write(ArticleLists::kMasterFile, "00042                   Thermo 0,30 mm    Thermoplatte CTP\r\n"
                                         "00043                   Offset 0,24 mm    Offsetplatte\r\n");
        write(ArticleLists::kVariantFile, "G01  gummiert\r\n");
    }

    DatabaseConnection& connection() { return view->databaseConnection(); }
    QString dbFile(const QString& name) const
    {
        // The SQLite file behind a database name, removed in the mid-job test.
        return QDir(dir.filePath(QStringLiteral("db"))).filePath(name + QStringLiteral(".sqlite"));
    }

    FakeTimerPort dbTimers;
    DatabaseFactory factory;
    QString dbName;
    std::vector<int> exitCodes;
    // Shared by all tests so each name stays unique for the whole run.
    static inline int counter = 0;
};

} // namespace

TEST_F(ConnectTest, ConnectedStationTakesCodeMachineRecordAndTitleFromTheDatabase)
{
    seed(dbName);
    useSqlite();
    settings.InkjetType = 2;
    // Set as if an earlier start had failed; a successful connection must clear it.
    emergencyMode = true;  // left over from a failed start
    create();
    // A job read while the database was away is filled in once it is back.
    view->state().currentRecord.jobNumber = kJob;
    view->OnInitialUpdate();
    settle();

    ASSERT_TRUE(components().database.IsConnected()) << components().database.LastError().toStdString();
    const ProductionState& st = view->state();
    EXPECT_EQ(st.connectionCode, QStringLiteral("AB"));
    EXPECT_EQ(control(Control::ConnectionCodeField).text, QStringLiteral("AB"));
    EXPECT_EQ(fixedtext::str(st.stackList1.connectionCode), "AB");
    EXPECT_EQ(fixedtext::str(st.stackList2.connectionCode), "AB");
    EXPECT_EQ(st.dbConnectMode, 0);
    EXPECT_EQ(st.dbName, dbName);
    EXPECT_FALSE(emergencyMode);

    // The machine table is kept; this station's row is found by its TessanoID.
    EXPECT_EQ(st.machineTable.size(), 2u);
    // AppNr is overwritten with the number of the matched row.
    EXPECT_EQ(settings.AppNr, kStation);
    EXPECT_EQ(params.machine.machineNumber, kStation);
    EXPECT_EQ(fixedtext::str(params.machine.name), "Linie 12");
    EXPECT_TRUE(st.supplementInfo);
    EXPECT_EQ(fromFixed(params.machine.additionalText1), QStringLiteral("Kantenschutz"));
    EXPECT_EQ(frame.titles.last(), QStringLiteral("Linie 12 / "));

    EXPECT_EQ(fixedtext::str(st.currentRecord.articleText), "Thermoplatte 1030");
    // The job's article text comes from the seeded row, and its state changes to 1.
    EXPECT_EQ(st.currentRecord.dbState, 1);

    // With an inkjet the M600 is initialised 4 s later.
    EXPECT_EQ(timers.intervalOf(formtimer::M600Init), 4000);
    EXPECT_FALSE(view->UpdateCommand(CommandId::Connect).enabled);
    EXPECT_TRUE(view->UpdateCommand(CommandId::Logoff).enabled);
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(ConnectTest, StationMissingFromTheDatabaseNamesItselfAfterItsMode)
{
    seed(dbName);
    useSqlite();
    // No row has number 99, so the table is read but nothing is taken from it.
    settings.TessanoID = 99;
    settings.AppType = 1;
    params.machine.machineNumber = 5;
    start();
    settle();

    ASSERT_TRUE(components().database.IsConnected());
    EXPECT_EQ(view->state().machineTable.size(), 2u);  // read, but no row of this station
    EXPECT_EQ(settings.AppNr, 3);
    EXPECT_FALSE(view->state().supplementInfo);
    // With AppType 1 the name is built from "Halbautomat" and the machine number.
    EXPECT_EQ(fixedtext::str(params.machine.name), "Halbautomat 5");
    EXPECT_EQ(frame.titles.last(), QStringLiteral("Halbautomat 5 / "));
}

TEST_F(ConnectTest, FailedConnectionAsksForTheEmergencyPasswordUntilItIsGiven)
{
    // No seed: the SQLite file for dbName does not exist yet, so connecting fails.
    useSqlite();  // the database named in the settings does not exist
    writeArticleLists();
    settings.InkjetType = 2;
    // Wrong, then cancelled: a new attempt. Then wrong, wrong, right.
    ui.answerPassword(strs({"falsch"}));
    ui.answerPassword(strs({"notfall1", "Notfall", "Notfall1"}));
    start();
    settle();

    // asked has one entry per dialog, not per typed answer: two dialogs for four entries.
    ASSERT_TRUE(ui.scriptDone());
    ASSERT_EQ(ui.asked.size(), 2u);
    for (const auto& q : ui.asked) {
        EXPECT_EQ(q.kind, ScriptedOperatorUi::Kind::Password);
        EXPECT_EQ(q.text, QStringLiteral("Notfall Paßwort"));
    }
    // "falsch", "notfall1" and "Notfall" are wrong; the check is case-sensitive.
    EXPECT_EQ(ui.sounds.size(), 3u);  // one error sound per wrong entry
    EXPECT_TRUE(emergencyMode);
    EXPECT_FALSE(components().database.IsConnected());
    // In emergency mode the article and variant lists are read from the working folder.
    EXPECT_EQ(view->articleLists().articles().size(), 2u);
    EXPECT_EQ(view->articleLists().articles()[1].articleNumber, 43);
    EXPECT_EQ(view->articleLists().variants().size(), 1u);
    EXPECT_TRUE(view->UpdateCommand(CommandId::Configuration).enabled);
    EXPECT_EQ(timers.intervalOf(formtimer::M600Init), 4000);

    // The database comes back: the operator connects, and emergency mode ends at once.
    seed(dbName);
    view->ExecuteCommand(CommandId::Connect);
    settle();
    EXPECT_TRUE(components().database.IsConnected());
    EXPECT_FALSE(emergencyMode);
    EXPECT_EQ(view->state().connectionCode, QStringLiteral("AB"));
}

TEST_F(ConnectTest, EmptyEmergencyPasswordGrantsWithoutPromptAndMissingListsAreReported)
{
    useSqlite();
    // With no password set, emergency mode is granted without a dialog.
    settings.EmergencyPassword.clear();
    // The two message boxes come from missing article lists, since writeArticleLists is not
    // called.
    ui.answerMessageBox(msgbox::IdOk);  // "ARTSTAM.LST"
    ui.answerMessageBox(msgbox::IdOk);  // "ARTVAR.LST"
    start();
    settle();
    EXPECT_TRUE(emergencyMode);
    ASSERT_EQ(ui.asked.size(), 2u);
    EXPECT_EQ(ui.asked[0].text, QStringLiteral("Konnte die Datei: ARTSTAM.LST nicht öffnen!"));
    EXPECT_EQ(ui.asked[1].text, QStringLiteral("Konnte die Datei: ARTVAR.LST nicht öffnen!"));
}

namespace {

// One status notification and the state the mock reports, with the expected outcome: exit,
// password prompt or the connected path.
struct StatusCase {
    const char* name;
    long status;
    bool connected;
    bool exits;
    bool asksPassword;
};

// The status alone does not decide: a connection the component reports wins.
const StatusCase kStatusCases[] = {
    {"ConnectedStatus", 0, false, false, false},
    {"FailureWhileConnected", -1, true, false, false},
    {"ExitStatusWhileConnected", -2, true, false, false},
    {"ExitStatus", -2, false, true, false},
    {"Failure", -1, false, false, true},
    {"NotBound", IDatabase::StatusNotBound, false, false, true},
};

class DatabaseStatus : public ConnectTest, public ::testing::WithParamInterface<StatusCase> {};

} // namespace

TEST_P(DatabaseStatus, DecidesBetweenConnectedPathEmergencyAndExit)
{
    const StatusCase& c = GetParam();
    settings.InkjetType = 2;
    useDatabase();
    IDatabase::StatusFn notify;
    // The handler the station installs is kept so the test can send it a status directly.
    ON_CALL(*database, SetStatusHandler(_)).WillByDefault([&notify](IDatabase::StatusFn fn) { notify = fn; });
    ON_CALL(*database, IsConnected()).WillByDefault(Return(c.connected));
    ON_CALL(*database, GetConnectionCode(_, _)).WillByDefault([](char* buf, std::size_t size) {
        std::snprintf(buf, size, "XY");
        return true;
    });
    if (c.asksPassword)
        ui.answerPassword({});  // cancelled: a new attempt follows
    start();
    settle();
    ASSERT_TRUE(notify);
    // Stopped so that afterwards the timer is active only if this notification started it.
    timers.stop(formtimer::M600Init);
    // Only the password path opens a session: the cancelled prompt leads to a new attempt.
    EXPECT_CALL(*database, OpenSession(_)).Times(c.asksPassword ? 1 : 0);

    notify(c.status);
    settle();

    // Only status -2 while not connected ends the program, with code 0.
    EXPECT_EQ(exitCodes, c.exits ? std::vector<int>{0} : std::vector<int>{});
    const bool connectedPath = !c.exits && !c.asksPassword;
    EXPECT_EQ(view->state().connectionCode, connectedPath ? QStringLiteral("XY") : QString());
    EXPECT_EQ(view->state().dbConnectMode, connectedPath ? 0 : 1);
    // Every status that does not end the program initialises the M600 4 s later.
    EXPECT_EQ(timers.isActive(formtimer::M600Init), !c.exits);
}

INSTANTIATE_TEST_SUITE_P(Statuses, DatabaseStatus, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// One call of LoadMachineRecord: what the mock component reports and what the station must take.
struct TableCase {
    const char* name;
    bool connected;
    short count;
    short filled;           // ReadStationTable's answer
    std::vector<int> rows;  // station numbers written into the table
    int tessanoId;
    int result;
    std::size_t tableSize;
    const char* name12;     // station name taken, null: record unchanged
};

const TableCase kTableCases[] = {
    {"NotConnected", false, 2, 2, {7, 12}, 12, 0, 0, nullptr},
    {"NoStations", true, 0, 0, {}, 12, 0, 0, nullptr},
    {"CountFailed", true, -1, 0, {}, 12, 0, 0, nullptr},
    {"TableReadFailed", true, 2, -1, {}, 12, 0, 0, nullptr},
    {"TableReadNothing", true, 2, 0, {}, 12, 0, 0, nullptr},
    {"FirstMatchTaken", true, 3, 3, {4, 12, 12}, 12, 1, 3, "Station 12a"},
    {"NoMatchKeepsRecord", true, 2, 2, {4, 9}, 12, 1, 2, nullptr},
    // Entries the component left empty do not stand for station 0.
    {"UnfilledEntriesNeverMatch", true, 3, 2, {4, 9}, 0, 1, 2, nullptr},
};

class MachineTable : public ConnectTest, public ::testing::WithParamInterface<TableCase> {};

} // namespace

TEST_P(MachineTable, TakesThisStationsRowByTessanoID)
{
    const TableCase& c = GetParam();
    settings.TessanoID = c.tessanoId;
    // Values that must survive when no row is taken.
    fixedtext::set(params.machine.name, "Vorher");
    params.machine.machineNumber = 77;
    useDatabase();
    start();
    settle();
    // Five rows from an earlier connection; they stay when not connected.
    view->state().machineTable.assign(5, MachineRecord{});  // a table from an earlier connection

    ON_CALL(*database, IsConnected()).WillByDefault(Return(c.connected));
    ON_CALL(*database, GetStationCount()).WillByDefault(Return(c.count));
    ON_CALL(*database, ReadStationTable(_, _)).WillByDefault([&c](MachineRecord* entries, short n) {
        EXPECT_EQ(n, c.count);
        // Writes at most n rows, as a real component given a buffer of n entries would.
        for (std::size_t i = 0; i < c.rows.size() && i < static_cast<std::size_t>(n); ++i) {
            entries[i].machineNumber = c.rows[i];
            fixedtext::set(entries[i].name, i == 1 ? "Station 12a" : "Station 12b");
        }
        return c.filled;
    });
    EXPECT_EQ(connection().LoadMachineRecord(), c.result);
    // With a count of 0 the table size is not checked.
    if (c.count != 0 || !c.connected) {
        EXPECT_EQ(view->state().machineTable.size(), c.connected ? c.tableSize : 5u);
    }
    if (c.name12) {
        EXPECT_EQ(fixedtext::str(params.machine.name), c.name12);
        EXPECT_EQ(settings.AppNr, 12);
    } else {
        EXPECT_EQ(fixedtext::str(params.machine.name), "Vorher");
        EXPECT_EQ(params.machine.machineNumber, 77);
        EXPECT_EQ(settings.AppNr, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MachineTable, ::testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectTest, DatabaseLostMidJobGivesFailureValuesAndTheStationRunsOn)
{
    seed(dbName);
    useSqlite();
    settings.InkjetType = 2;
    start();
    settle();
    ASSERT_TRUE(components().database.IsConnected());
    ProductionState& st = view->state();
    // The job is reset so the failure values written later can be told apart from seeded ones.
    st.currentRecord = ProductionRecord{};
    st.currentRecord.jobNumber = kJob;

    // The database file goes away under the running station; a late status notification
    // then runs the connected path against it.
    ASSERT_TRUE(QFile::remove(dbFile(dbName)));
    // The notification is sent directly, as a late one would arrive after the file is gone.
    connection().OnDatabaseStatus(0);
    settle();

    EXPECT_FALSE(components().database.IsConnected());
    EXPECT_TRUE(st.connectionCode.isEmpty());
    EXPECT_EQ(st.currentRecord.dbState, 0);
    EXPECT_TRUE(fixedtext::empty(st.currentRecord.articleText));
    EXPECT_EQ(st.machineTable.size(), 2u);  // the table read before stays
    // The table is kept but, unconnected, no record is taken from it any more; the earlier name
    // stays.
    EXPECT_EQ(connection().LoadMachineRecord(), 0);
    EXPECT_EQ(fixedtext::str(params.machine.name), "Linie 12");
    EXPECT_TRUE(view->UpdateCommand(CommandId::Connect).enabled);
    EXPECT_TRUE(ui.asked.empty());

    // Connecting again fails and leads to the emergency password.
    ui.answerPassword(strs({"Notfall1"}));
    // No article lists were written, so both missing-file boxes are answered.
    ui.answerMessageBox(msgbox::IdOk);  // no local article master
    ui.answerMessageBox(msgbox::IdOk);  // no local variants
    view->ExecuteCommand(CommandId::Connect);
    settle();
    EXPECT_TRUE(emergencyMode);
}

// --- The IP server window ----------------------------------------------------------------

TEST_F(ConnectTest, IpServerNamesTheDatabaseAndHearsTheStationAnnounced)
{
    seed(dbName);
    useSqlite();
    settings.UseIPTalk = 1;
    // A default database that does not exist, so connecting at all proves the server's choice was
    // used.
    settings.DefaultDB = "nicht_diese";
    start();
    settle();
    ASSERT_EQ(serverWindow.created, 1);
    EXPECT_TRUE(serverWindow.visible);
    EXPECT_FALSE(components().database.IsConnected());  // waits for the server

    serverWindow.connectedToServer = true;
    serverWindow.select(0, dbName);
    // The selection is queued; the connection is made only when the posted work runs.
    EXPECT_FALSE(components().database.IsConnected());  // taken up after the window's handler
    settle();
    ASSERT_TRUE(components().database.IsConnected());
    // A window not shown by the operator closes once a database is chosen.
    EXPECT_FALSE(serverWindow.visible);  // not marked as shown: hidden
    using L = ServerLine;
    const std::vector<std::pair<L, QString>> expected{
        {L::StationName, QStringLiteral("Linie 12")},
        {L::ConnectionCode, QStringLiteral("AB")},
        {L::DatabaseName, dbName},
    };
    // Station name, connection code and database name are announced to the server, in that order.
    EXPECT_EQ(serverWindow.lines, expected);
}

namespace {

// One server selection: its number, its optional text, the name expected on SetDatabaseName, and
// the dbName afterwards.
struct SelectionCase {
    const char* name;
    int selection;
    std::optional<QString> text;
    const char* nameSet;  // null: SetDatabaseName not called
    const char* dbNameAfter;
};

const SelectionCase kSelections[] = {
    {"ServerName", 0, QStringLiteral("BARCODE2"), "BARCODE2", "BARCODE2"},
    {"ServerWithoutName", 0, std::nullopt, nullptr, "ALT"},
    {"Standard", 1, std::nullopt, "STANDARD", "STANDARD"},
    {"Backup", 2, std::nullopt, "reserve", "reserve"},
    {"Unknown", 9, QStringLiteral("ignoriert"), "ALT", "ALT"},
};

class ServerSelection : public ConnectTest, public ::testing::WithParamInterface<SelectionCase> {};

} // namespace

TEST_P(ServerSelection, ChoosesTheDatabaseAndConnects)
{
    const SelectionCase& c = GetParam();
    settings.UseIPTalk = 1;
    settings.DefaultDB = "STANDARD";
    useDatabase();
    start();
    settle();
    // A current name that differs from every setting, so each case shows where its name came from.
    view->state().dbName = QStringLiteral("ALT");
    if (c.nameSet)
        EXPECT_CALL(*database, SetDatabaseName(QString::fromUtf8(c.nameSet)));
    else
        EXPECT_CALL(*database, SetDatabaseName(_)).Times(0);
    // Every selection case opens a session.
    EXPECT_CALL(*database, OpenSession(1));
    view->OnServerSelection(c.selection, c.text);
    EXPECT_EQ(view->state().dbName, QString::fromUtf8(c.dbNameAfter));
}

INSTANTIATE_TEST_SUITE_P(Choices, ServerSelection, ::testing::ValuesIn(kSelections),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectTest, EmergencyChoiceRefusedOpensTheServerWindowAgain)
{
    settings.UseIPTalk = 1;
    writeArticleLists();
    useDatabase();
    start();
    settle();
    EXPECT_CALL(*database, OpenSession(_)).Times(0);

    ui.answerPassword({});
    // Selection 3 asks for the emergency password; cancelling it destroys the window and builds a
    // new one.
    view->OnServerSelection(3, std::nullopt);
    EXPECT_EQ(serverWindow.created, 2);
    EXPECT_EQ(serverWindow.destroyed, 1);
    EXPECT_TRUE(serverWindow.visible);
    EXPECT_FALSE(emergencyMode);

    ui.answerPassword(strs({"Notfall1"}));
    // With the right password emergency mode starts, the window is not rebuilt and the local
    // article lists are read.
    view->OnServerSelection(3, std::nullopt);
    EXPECT_TRUE(emergencyMode);
    EXPECT_EQ(serverWindow.created, 2);
    EXPECT_EQ(view->articleLists().articles().size(), 2u);
}

TEST_F(ConnectTest, ServerWindowThatCannotBeCreatedLeadsToADirectConnection)
{
    settings.UseIPTalk = 1;
    // With no way to create the window, the station reports an internal error and connects
    // directly.
    adjustContext = [](StationContext& ctx) { ctx.createServerWindow = {}; };
    useDatabase();
    ui.answerMessageBox(msgbox::IdOk);
    EXPECT_CALL(*database, OpenSession(1));
    start();
    settle();
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, QStringLiteral("Failed to create IP connect window!"));
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Internal error"));
    EXPECT_EQ(ui.asked[0].type, msgbox::Stop);
}

TEST_F(ConnectTest, IpCommunicationShowsAndHidesTheWindow)
{
    useDatabase();
    start();
    EXPECT_FALSE(view->UpdateCommand(CommandId::IpCommunication).enabled);
    // The view is rebuilt so the next start reads UseIPTalk anew.
    view.reset();

    settings.UseIPTalk = 1;
    useDatabase();
    start();
    CommandState state = view->UpdateCommand(CommandId::IpCommunication);
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(state.checked);
    view->ExecuteCommand(CommandId::IpCommunication);
    EXPECT_TRUE(serverWindow.visible);
    EXPECT_TRUE(view->UpdateCommand(CommandId::IpCommunication).checked);
    // Marked as shown: a selection leaves it open.
    view->OnServerSelection(1, std::nullopt);
    EXPECT_TRUE(serverWindow.visible);
    view->ExecuteCommand(CommandId::IpCommunication);
    EXPECT_FALSE(serverWindow.visible);
    EXPECT_FALSE(view->UpdateCommand(CommandId::IpCommunication).checked);
}

// What the station relies on from the database component, on every back-end.
#include "DatabaseFixture.h"

#include "FixedText.h"
#include "JobCsvImport.h"
#include "Latin1.h"
#include "PostgresDatabase.h"
#include "RawConnection.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <cstring>
#include <thread>

namespace {

// Each contract test runs on a freshly created database for the parameter's back-end, with proxy
// bound and already connected before the test body starts.
class DatabaseContract : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        // When the base setup skipped or failed, nothing more is set up; gtest then does not run
        // the test body.
        if (IsSkipped() || HasFatalFailure())
            return;
        createDatabase(true);
        if (HasFatalFailure())
            return;
        proxy.Bind(make());
        ASSERT_EQ(connect(proxy), IDatabase::StatusConnected) << proxy.LastError().toStdString();
    }

    // Makes the running session fail as a lost server or a vanished file would.
    void loseConnection()
    {
        // SQLite: removing the database file and its -wal and -shm companions breaks the open
        // session. PostgreSQL: the admin connection terminates every other backend on this
        // database, waiting up to 5000 ms for each, and exactly two must be ended.
        if (isSqlite()) {
            const QString path = QDir(dir.path() + QStringLiteral("/db")).filePath(name + QStringLiteral(".sqlite"));
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(path + QString::fromLatin1(suffix));
        } else {
            EXPECT_EQ(fixture::pgAdmin("SELECT count(pg_terminate_backend(pid, 5000)) FROM pg_stat_activity"
                                       " WHERE datname = $1 AND pid <> pg_backend_pid()",
                                       name)
                          .toInt(),
                      2);  // the station's session and the fixture's
        }
    }
    // After loseConnection: what a restarted server or a restored file gives back.
    void restore()
    {
        // Only SQLite needs work: the admin handle is dropped and the file is created again. On
        // PostgreSQL the server is still running, so reconnecting is enough.
        if (isSqlite()) {
            admin.reset();
            createDatabase(true);
        }
    }

    CDB_OBJs proxy;
};

// Builds a handed-over pallet list of `entries` packages. Quarter hours start at firstQuarter and
// wrap at 96, package counts cycle 1, 2, 3 and done alternates, so the entries differ from each
// other; for example palletOf(100, 10) gives quarters 10 to 95, then 0 to 13.
CPrintList palletOf(int entries, int firstQuarter)
{
    CPrintList list;
    list.jobNumber = fixture::kJob;
    list.machineNumber = 3;
    list.stackIndex = 1;
    list.packagesPerPallet = 30;
    list.platesPerPackage = 50;
    list.format1 = 1030;
    list.format2 = 790;
    list.handedOver = 1;
    list.stationMark = '7';
    toFixed(list.articleNumber, QStringLiteral("TP-0300-1030"));
    toFixed(list.articleText, QStringLiteral("Thermoplatte CTP 0,30 mm 1030 x 790"));
    toFixed(list.connectionCode, QStringLiteral("AB"));
    toFixed(list.ticketTitle, QStringLiteral("Direktverpackung M0916"));
    toFixed(list.ticketFooter, QStringLiteral("Palettenzettel werden gesammelt – Qualitätsprüfung"));
    for (int i = 0; i < entries; ++i) {
        BarcodeFields e = fixture::packageWithBatch();
        e.quarterHour = (firstQuarter + i) % 96;
        e.sequenceNo = i + 1;
        e.packageCount = 1 + i % 3;
        e.done = i % 2;
        e.checkSumUsed = 1;
        e.extraNumber = 11111;
        list.entries.push_back(e);
    }
    // entryCount and lastSequenceNo match the entries just added, whose sequence numbers run from
    // 1 to entries.
    list.entryCount = entries;
    list.lastSequenceNo = entries;
    return list;
}

// Sets a hand-over id whose byte i is seed * (i + 1), cut to 8 bits, so the same seed always gives
// the same id; a list rebuilt with that seed looks like the same list handed over again.
CPrintList keyed(CPrintList list, uint8_t seed)
{
    CPrintList::HandOverId id{};
    for (std::size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<uint8_t>(seed * (i + 1));
    EXPECT_TRUE(list.setHandOverId(id));
    return list;
}

// A pallet row as another station's program writes it, under a fixed number.
std::string palletRow(int number, const std::string& key)
{
    return "INSERT INTO pallets (pallet_number, job_number, machine_number, stack_index, station_mark,"
           " packages_per_pallet, plates_per_package, format1, format2, article_number, article_text,"
           " connection_code, ticket_title, ticket_footer, handed_over, last_sequence_no, entry_count,"
           " stored_at"
           + std::string(key.empty() ? "" : ", hand_over_key") + ") VALUES (" + std::to_string(number)
           + ", 41001, 3, 0, '7', 30, 50, 1030, 790, 'TP-0300-1030', 'Platte', 'AB', '', '', 1, 0, 0,"
             " '2024-05-16T22:00:00+02:00'"
           + (key.empty() ? "" : ", '" + key + "'") + ")";
}

// The login: who is in the users table gets a connection code and maybe the configure
// right; anyone else still connects, without either.
class DatabaseLogin : public DatabaseFixture {
protected:
    // Unlike the contract suite, the database is created with false and the proxy is only bound,
    // so each test can set up the users table before it connects.
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createDatabase(false);
        proxy.Bind(make());
    }
    CDB_OBJs proxy;
};

TEST_P(DatabaseLogin, UnknownUserConnectsWithoutCodeOrConfigureRight)
{
    // The only user added is the current login with a suffix, so the login matches no row.
    ASSERT_TRUE(admin->UpsertUser(admin->CurrentLogin() + QStringLiteral("_x"), QStringLiteral("ZZ"), true));
    ASSERT_EQ(connect(proxy), IDatabase::StatusConnected) << proxy.LastError().toStdString();
    EXPECT_TRUE(proxy.IsConnected());
    // The buffer is prefilled with X so that the check proves the call really wrote an empty,
    // terminated string.
    char code[4] = {'X', 'X', 'X', 'X'};
    EXPECT_TRUE(proxy.GetConnectionCode(code, sizeof code));
    EXPECT_STREQ(code, "");
    EXPECT_FALSE(proxy.MayConfigure());
    EXPECT_FALSE(proxy.AboutText().isEmpty());

    // The table is read at every session start.
    addCurrentUser(QStringLiteral("AB"), true);
    // Connecting again on the same proxy picks up the new row, giving code AB and the configure
    // right.
    ASSERT_EQ(connect(proxy), IDatabase::StatusConnected);
    EXPECT_TRUE(proxy.GetConnectionCode(code, sizeof code));
    EXPECT_STREQ(code, "AB");
    EXPECT_TRUE(proxy.MayConfigure());
}

TEST_P(DatabaseLogin, ConnectionCodeNeverOverrunsTheBuffer)
{
    addCurrentUser(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"), false);  // 31 characters
    ASSERT_EQ(connect(proxy), IDatabase::StatusConnected);
    EXPECT_FALSE(proxy.MayConfigure());
    char buf[8];
    std::memset(buf, 'X', sizeof buf);
    // Size 3 receives two characters and the terminator, and bytes 3 to 7 stay untouched: the code
    // is cut to size - 1 characters and never written past the buffer.
    EXPECT_TRUE(proxy.GetConnectionCode(buf, 3));
    EXPECT_STREQ(buf, "AB");
    EXPECT_EQ(std::string(buf + 3, 5), "XXXXX");
    EXPECT_FALSE(proxy.GetConnectionCode(buf, 0));
    EXPECT_EQ(buf[0], 'A');  // size 0: not even the terminator is written
    // A null buffer fails as well.
    EXPECT_FALSE(proxy.GetConnectionCode(nullptr, 8));
    char full[32];
    // A 32-byte buffer takes all 31 characters plus the terminator.
    EXPECT_TRUE(proxy.GetConnectionCode(full, sizeof full));
    EXPECT_EQ(std::strlen(full), 31u);
}

// The suite runs once for each back-end in TESSANO_BACKENDS, and GetParam() names that back-end.
INSTANTIATE_TEST_SUITE_P(Backends, DatabaseLogin, TESSANO_BACKENDS);

// ReadJob overwrites the job fields from the stored job, keeps the package barcode and
// supplementPlates it was given, and returns 1 with dbState set to 1.
TEST_P(DatabaseContract, ReadJobFillsJobFieldsAndKeepsThePackage)
{
    const ProductionRecord expected = fixture::job41001();
    ProductionRecord r;
    r.jobNumber = fixture::kJob;
    r.barcode = fixture::packageWithBatch();
    r.supplementPlates = 4701;
    ASSERT_EQ(proxy.ReadJob(r), 1) << proxy.LastError().toStdString();
    EXPECT_EQ(r.dbState, 1);
    EXPECT_EQ(r.plateFormat1, 1030);
    EXPECT_EQ(r.plateFormat2, 790);
    EXPECT_EQ(r.completionDate, expected.completionDate);
    EXPECT_EQ(fromFixed(r.processOrder), fromFixed(expected.processOrder));
    EXPECT_EQ(fromFixed(r.articleNumber), fromFixed(expected.articleNumber));
    EXPECT_EQ(fromFixed(r.articleText), fromFixed(expected.articleText));
    EXPECT_EQ(fromFixed(r.ticketText1), fromFixed(expected.ticketText1));
    EXPECT_EQ(fromFixed(r.ticketText2), QStringLiteral("Eilauftrag ? bitte zuerst"));  // not Latin-1
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fromFixed(r.columnTexts[i]), fromFixed(expected.columnTexts[i]));
    EXPECT_EQ(fromFixed(r.ovenMix), QStringLiteral("A12"));
    EXPECT_EQ(fromFixed(r.productionText), QStringLiteral("Frühschicht"));
    EXPECT_EQ(fromFixed(r.connectionCode), QStringLiteral("AB"));
    EXPECT_EQ(r.shelfLife, 24);
    EXPECT_EQ(r.shelfLifeUnit, '2');
    EXPECT_EQ(r.platesPerPackage, 50);
    EXPECT_EQ(r.packagesPerPallet, 30);
    EXPECT_EQ(r.barcode.encode(), fixture::packageWithBatch().encode());
    EXPECT_EQ(r.supplementPlates, 4701);

    // A job without its own article text shows the article master's.
    ProductionRecord bare;
    bare.jobNumber = fixture::kJobBareArticle;
    ASSERT_EQ(proxy.ReadJob(bare), 1);
    EXPECT_EQ(fromFixed(bare.articleText), QStringLiteral("Thermoplatte CTP 0,30 mm 1030 x 790"));

    // For an unknown job ReadJob returns 0, resets dbState from 1 to 0 and leaves the text fields
    // empty.
    ProductionRecord unknown;
    unknown.jobNumber = fixture::kUnknownJob;
    unknown.dbState = 1;
    EXPECT_EQ(proxy.ReadJob(unknown), 0);
    EXPECT_EQ(unknown.dbState, 0);
    EXPECT_TRUE(fixedtext::empty(unknown.articleNumber));
}

// Another program may store a date the record cannot hold: the job is refused with the
// reason instead of printing a wrapped date on the ticket.
TEST_P(DatabaseContract, CompletionDateOutsideTheRecordRefusesTheJob)
{
    // A separate raw connection writes the dates the way another program would, without going
    // through the database component.
    RawConnection other(isSqlite(), isSqlite() ? sqliteFile() : name);
    // The accepted range is the one named in the error message below: 2040 lies after it,
    // 1901-12-01 lies before its start, and 2037-12-31 is inside it.
    const struct {
        const char* stored;
        bool refused;
    } cases[] = {
        {"2040-01-01 00:00:00", true},
        {"1901-12-01 12:00:00", true},
        {"2037-12-31 23:00:00", false},
    };
    for (const auto& c : cases) {
        other.exec(("UPDATE jobs SET completion_date = '" + std::string(c.stored) + "' WHERE job_number = 41001").c_str());
        ProductionRecord r;
        r.jobNumber = fixture::kJob;
        // 4711 marks the old value; a refused job must leave it as it was.
        r.completionDate = 4711;
        if (!c.refused) {
            ASSERT_EQ(proxy.ReadJob(r), 1) << c.stored;
            // An accepted date, converted back in local time, must format to exactly the text that
            // was stored.
            EXPECT_EQ(QDateTime::fromSecsSinceEpoch(r.completionDate).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                      QString::fromLatin1(c.stored));
            continue;
        }
        EXPECT_EQ(proxy.ReadJob(r), 0) << c.stored;
        EXPECT_EQ(r.dbState, 0);
        EXPECT_EQ(r.completionDate, 4711);
        EXPECT_EQ(proxy.LastError(),
                  QStringLiteral("Auftrag 41001: Das Fertigstellungsdatum %1 liegt außerhalb des Bereichs 13.12.1901 bis 19.01.2038.")
                      .arg(QString::fromLatin1(c.stored)));
        // FindJob refuses the job too, with a negative result that differs from kFindJobNotFound,
        // so callers can tell a bad job from a missing one.
        const short found = proxy.FindJob(r);
        EXPECT_LT(found, 0) << c.stored;
        EXPECT_NE(found, IDatabase::kFindJobNotFound) << "the job is there: not 'unknown'";
    }
}

// FindJob returns a short, so bit 15 is its sign bit: for an unknown job it is set and the value
// is negative. For a known job FindJob also fills fields such as plateFormat1.
TEST_P(DatabaseContract, FindJobSetsBit15ForAnUnknownJob)
{
    ProductionRecord r;
    r.jobNumber = fixture::kJob;
    const short found = proxy.FindJob(r);
    EXPECT_EQ(found & 0x8000, 0);
    EXPECT_EQ(r.plateFormat1, 1030);
    r.jobNumber = fixture::kUnknownJob;
    const short missing = proxy.FindJob(r);
    EXPECT_NE(missing & 0x8000, 0);
    EXPECT_LT(missing, 0);
}

// FillArticle fills from the article master only what the job lacks: the platesPerPackage of 25
// set beforehand survives. Once an article number is present, it returns 0 and changes nothing.
TEST_P(DatabaseContract, FillArticleCompletesOnlyWhatTheJobLeftOpen)
{
    ProductionRecord r;
    r.jobNumber = fixture::kJobBareArticle;
    r.platesPerPackage = 25;
    EXPECT_EQ(proxy.FillArticle(r), 1);
    EXPECT_EQ(fromFixed(r.articleNumber), QStringLiteral("TP-0300-1030"));
    EXPECT_EQ(fromFixed(r.articleText), QStringLiteral("Thermoplatte CTP 0,30 mm 1030 x 790"));
    EXPECT_EQ(r.plateFormat1, 1030);
    EXPECT_EQ(r.packagesPerPallet, 30);
    EXPECT_EQ(r.platesPerPackage, 25);
    EXPECT_EQ(r.shelfLife, 18);

    toFixed(r.articleText, QStringLiteral("eigener Text"));
    EXPECT_EQ(proxy.FillArticle(r), 0);  // article number already there
    EXPECT_EQ(fromFixed(r.articleText), QStringLiteral("eigener Text"));
}

// ReadBatch replaces the batch text with the stored one and returns 1, or clears it and returns 0
// when none is stored. For CreateBatch a low 16 bits of 0 means success, and a second CreateBatch
// for the same package replaces the first.
TEST_P(DatabaseContract, BatchesAreFoundStoredAndReplaced)
{
    BarcodeFields known = fixture::packageWithBatch();
    fixedtext::set(known.batch, "stale");
    EXPECT_EQ(proxy.ReadBatch(known), 1);
    EXPECT_STREQ(known.batch, "C240517007");

    BarcodeFields other = fixture::packageWithBatch();
    other.quarterHour = 31;
    fixedtext::set(other.batch, "C240517007");  // left over from the package before
    EXPECT_EQ(proxy.ReadBatch(other), 0);
    EXPECT_STREQ(other.batch, "");

    fixedtext::set(other.batch, "C24051700");  // 9 characters
    // A nonzero low word means refused; the ReadBatch that follows finds nothing, so nothing was
    // stored.
    EXPECT_NE(proxy.CreateBatch(other) & 0xffff, 0);
    EXPECT_EQ(proxy.ReadBatch(other), 0);

    fixedtext::set(other.batch, "C240517008");
    EXPECT_EQ(proxy.CreateBatch(other) & 0xffff, 0);
    fixedtext::set(other.batch, "");
    EXPECT_EQ(proxy.ReadBatch(other), 1);
    EXPECT_STREQ(other.batch, "C240517008");

    fixedtext::set(other.batch, "C240517099");
    EXPECT_EQ(proxy.CreateBatch(other) & 0xffff, 0);
    EXPECT_EQ(proxy.ReadBatch(other), 1);
    EXPECT_STREQ(other.batch, "C240517099");
}

// Pallet numbers are assigned by the database, so the second store gets the first's number plus
// one. ReadPallets returns both in storing order, and all 100 entries must survive byte for byte
// as compared through encode().
TEST_P(DatabaseContract, StorePrintListNumbersPalletsAndKeepsEveryEntry)
{
    CPrintList first = palletOf(100, 10);
    CPrintList second = palletOf(1, 50);
    ASSERT_EQ(proxy.StorePrintList(first) & 0xffff, 0) << proxy.LastError().toStdString();
    ASSERT_EQ(proxy.StorePrintList(second) & 0xffff, 0);
    EXPECT_GT(first.palletCode, 0);
    EXPECT_EQ(second.palletCode, first.palletCode + 1);

    std::vector<CPrintList> stored;
    std::vector<QString> times;
    ASSERT_TRUE(admin->ReadPallets([&](const CPrintList& l, const QString& at) {
        stored.push_back(l);
        times.push_back(at);
    }));
    ASSERT_EQ(stored.size(), 2u);
    const CPrintList expected = palletOf(100, 10);
    const CPrintList& got = stored[0];
    EXPECT_EQ(got.palletCode, first.palletCode);
    EXPECT_EQ(got.jobNumber, expected.jobNumber);
    EXPECT_EQ(got.machineNumber, expected.machineNumber);
    EXPECT_EQ(got.stackIndex, expected.stackIndex);
    EXPECT_EQ(got.format1, expected.format1);
    EXPECT_EQ(got.format2, expected.format2);
    EXPECT_EQ(got.packagesPerPallet, expected.packagesPerPallet);
    EXPECT_EQ(got.platesPerPackage, expected.platesPerPackage);
    EXPECT_EQ(got.handedOver, 1);
    EXPECT_EQ(got.stationMark, '7');
    EXPECT_EQ(got.lastSequenceNo, 100);
    EXPECT_STREQ(got.articleText, expected.articleText);
    EXPECT_STREQ(got.connectionCode, "AB");
    EXPECT_STREQ(got.ticketFooter, expected.ticketFooter);
    EXPECT_STREQ(got.ticketTitle, expected.ticketTitle);
    ASSERT_EQ(got.entries.size(), 100u);
    for (std::size_t i = 0; i < got.entries.size(); ++i)
        ASSERT_EQ(got.entries[i].encode(), expected.entries[i].encode()) << "entry " << i;
    EXPECT_EQ(stored[1].entries.size(), 1u);
    EXPECT_TRUE(times[0].startsWith(QStringLiteral("2024-05-17T08:15:00")));
}

// The process ends after the database has the pallet but before the state file is emptied:
// the list comes back from the state file and is handed over again at the next print.
TEST_P(DatabaseContract, KeyedListHandedOverTwiceIsOnePallet)
{
    // Same seed, same key: storing an identical list with palletCode 0 finds the existing pallet
    // by its key and reports that number instead of inserting.
    CPrintList first = keyed(palletOf(31, 0), 1);
    ASSERT_EQ(proxy.StorePrintList(first) & 0xffff, 0) << proxy.LastError().toStdString();
    ASSERT_GT(first.palletCode, 0);
    CPrintList again = keyed(palletOf(31, 0), 1);  // palletCode 0, as loaded from the file
    ASSERT_EQ(proxy.StorePrintList(again) & 0xffff, 0) << proxy.LastError().toStdString();
    EXPECT_EQ(again.palletCode, first.palletCode);

    CPrintList second = keyed(palletOf(5, 40), 2);
    CPrintList third = keyed(palletOf(5, 60), 3);
    ASSERT_EQ(proxy.StorePrintList(second) & 0xffff, 0);
    ASSERT_EQ(proxy.StorePrintList(third) & 0xffff, 0);
    // Different keys get consecutive numbers, so the repeated hand-over used up no number.
    EXPECT_EQ(second.palletCode, first.palletCode + 1);
    EXPECT_EQ(third.palletCode, first.palletCode + 2);

    // Without a key, as before: every hand-over is a pallet of its own.
    CPrintList plain = palletOf(2, 80);
    CPrintList plainAgain = palletOf(2, 80);
    ASSERT_EQ(proxy.StorePrintList(plain) & 0xffff, 0);
    ASSERT_EQ(proxy.StorePrintList(plainAgain) & 0xffff, 0);
    EXPECT_EQ(plainAgain.palletCode, plain.palletCode + 1);

    std::vector<CPrintList> stored;
    ASSERT_TRUE(admin->ReadPallets([&](const CPrintList& l, const QString&) { stored.push_back(l); }));
    // Five pallets: the keyed 31-entry list once, the two keyed 5-entry lists, and both unkeyed
    // 2-entry lists; 31 + 5 + 5 + 2 + 2 = 45 entries, so the repeat added no entries either.
    ASSERT_EQ(stored.size(), 5u);
    std::size_t entries = 0;
    for (const CPrintList& l : stored)
        entries += l.entries.size();
    EXPECT_EQ(entries, 31u + 5 + 5 + 2 + 2);
    EXPECT_EQ(stored[0].handOverKey(), first.handOverKey());
    EXPECT_EQ(stored[2].handOverKey(), third.handOverKey());
    EXPECT_FALSE(stored[3].hasHandOverId());
}

// Two connections hand the same list over at once (a station and its restarted self, or a
// retry racing the first attempt): the unique key lets one pallet in, and the other
// hand-over reports that pallet's number.
TEST_P(DatabaseContract, SameKeyFromTwoConnectionsAtOnceIsOnePallet)
{
    // The other connection opens a transaction and inserts pallet 900 with this list's key without
    // committing, so the station's hand-over has to wait for it.
    CPrintList list = keyed(palletOf(30, 0), 7);
    const std::string key = list.handOverKey();
    RawConnection other(isSqlite(), isSqlite() ? sqliteFile() : name);
    ASSERT_TRUE(other.isOpen());
    other.exec(isSqlite() ? "BEGIN IMMEDIATE" : "BEGIN");
    other.exec(palletRow(900, key).c_str());

    DatabaseFactory::Options options;
    options.dataDir = dir.path() + QStringLiteral("/db");
    options.clock = &clock;
    options.sqliteBusyTimeoutMs = 20000;  // waits for the other's commit instead of giving up
    const std::unique_ptr<SqlDatabase> station = DatabaseFactory(options).CreateSql(QString::fromLatin1(GetParam()));
    station->SetDatabaseName(name);
    ASSERT_EQ(station->OpenDirect(false), IDatabase::StatusConnected) << station->LastError().toStdString();

    short result = 1;
    // The hand-over runs on its own thread because it blocks until the other transaction ends;
    // result starts at 1 so that a hand-over that never finished fails the check.
    std::thread handOver([&] { result = station->StorePrintList(list); });
    // PostgreSQL: the station's insert waits on the other's uncommitted key. SQLite lets no
    // second writer in at all, so the station waits at the start of its transaction.
    if (isSqlite()) {
        QThread::msleep(200);
    } else {
        // Polls every 10 ms, at most 1000 times, until some session on this database is waiting on
        // a lock, which shows the station's insert has reached the uncommitted key.
        for (int i = 0; i < 1000 && other.exec("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                                " AND wait_event_type = 'Lock'") == QLatin1String("0");
             ++i)
            QThread::msleep(10);
    }
    // Once committed, the station's insert meets the unique key: it reports pallet 900 and writes
    // no entries of its own, so pallet_entries stays empty because the raw row had none.
    other.exec("COMMIT");
    handOver.join();
    EXPECT_EQ(result, 0) << station->LastError().toStdString();
    EXPECT_EQ(list.palletCode, 900);
    EXPECT_EQ(other.exec(("SELECT count(*) FROM pallets WHERE hand_over_key = '" + key + "'").c_str()),
              QStringLiteral("1"));
    EXPECT_EQ(other.exec("SELECT count(*) FROM pallet_entries"), QStringLiteral("0"));
}

// The fixture has three stations. ReadStationTable fills at most count records and returns how
// many it filled, with machine numbers 2, 5 and 7 in that order; a count of 0 is a failure.
TEST_P(DatabaseContract, StationTableCountAndRecord)
{
    EXPECT_EQ(proxy.GetStationCount(), 3);
    MachineRecord table[3] = {};
    EXPECT_EQ(proxy.ReadStationTable(table, 2), 2);
    EXPECT_EQ(table[0].machineNumber, 2);
    EXPECT_EQ(table[1].machineNumber, 5);
    EXPECT_EQ(table[2].machineNumber, 0);  // beyond count: untouched
    EXPECT_STREQ(table[1].name, "Direktverpackung 5");
    EXPECT_EQ(proxy.ReadStationTable(table, 3), 3);
    EXPECT_EQ(table[2].machineNumber, 7);
    EXPECT_EQ(fromFixed(table[2].additionalText1), QStringLiteral("Zwischenlagen prüfen"));
    EXPECT_EQ(proxy.ReadStationTable(table, 0), IDatabase::kShortFailure);

    // ReadStationRecord looks a station up by machineNumber: it returns 1 when found and 0 for an
    // unknown number.
    MachineRecord own;
    own.machineNumber = 7;
    EXPECT_EQ(proxy.ReadStationRecord(own), 1);
    EXPECT_STREQ(own.name, "Tessano 7");
    EXPECT_EQ(fromFixed(own.standardText1), QStringLiteral("Vor Nässe schützen"));
    MachineRecord none;
    none.machineNumber = 99;
    EXPECT_EQ(proxy.ReadStationRecord(none), 0);

    // "Z": new texts from the database, the station's own name stays.
    ASSERT_TRUE(admin->UpsertStation(fixture::station(7, "Tessano 7", "Nachtschicht: doppelt umreifen")));
    fixedtext::set(own.name, "Tessano 7 (lokal)");
    EXPECT_TRUE(proxy.ReloadStationTexts(own));
    EXPECT_STREQ(own.additionalText1, "Nachtschicht: doppelt umreifen");
    EXPECT_STREQ(own.name, "Tessano 7 (lokal)");
    EXPECT_FALSE(proxy.ReloadStationTexts(none));
}

// After the loss every call returns its failure value instead of stale data (0, a negative value,
// kLongFailure, kShortFailure or a nonzero low word), the list keeps palletCode 0, and the
// connection code and configure right are gone.
TEST_P(DatabaseContract, LostConnectionGivesFailureValuesUntilReconnected)
{
    loseConnection();
    ProductionRecord r;
    r.jobNumber = fixture::kJob;
    EXPECT_EQ(proxy.ReadJob(r), 0);
    EXPECT_FALSE(proxy.IsConnected());
    EXPECT_LT(proxy.FindJob(r), 0);
    EXPECT_EQ(proxy.FillArticle(r), IDatabase::kLongFailure);
    BarcodeFields f = fixture::packageWithBatch();
    EXPECT_EQ(proxy.ReadBatch(f), IDatabase::kShortFailure);
    fixedtext::set(f.batch, "C240517001");
    EXPECT_NE(proxy.CreateBatch(f) & 0xffff, 0);
    CPrintList list = palletOf(2, 0);
    EXPECT_NE(proxy.StorePrintList(list) & 0xffff, 0);
    EXPECT_EQ(list.palletCode, 0);
    EXPECT_EQ(proxy.GetStationCount(), IDatabase::kShortFailure);
    MachineRecord m;
    m.machineNumber = 7;
    EXPECT_EQ(proxy.ReadStationRecord(m), 0);
    char code[8] = "XX";
    EXPECT_FALSE(proxy.GetConnectionCode(code, sizeof code));
    EXPECT_FALSE(proxy.MayConfigure());

    // After restore, connecting the same proxy again brings every call back, and the list that
    // failed before can now be stored.
    restore();
    ASSERT_EQ(connect(proxy), IDatabase::StatusConnected) << proxy.LastError().toStdString();
    EXPECT_EQ(proxy.ReadJob(r), 1);
    EXPECT_EQ(proxy.StorePrintList(list) & 0xffff, 0);
    EXPECT_GT(list.palletCode, 0);
}

// Connecting to a name that does not exist must fail with a status other than connected or
// cancelled, and must not create the database, either as a file or on the server.
TEST_P(DatabaseContract, MissingDatabaseFailsAndIsNotCreated)
{
    const QString missing = name + QStringLiteral("_missing");
    const long status = connect(proxy, missing);
    EXPECT_NE(status, IDatabase::StatusConnected);
    EXPECT_NE(status, IDatabase::StatusLoginCancelled);
    EXPECT_FALSE(proxy.IsConnected());
    if (isSqlite()) {
        EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/db/") + missing + QStringLiteral(".sqlite")));
    } else {
        EXPECT_EQ(fixture::pgAdmin("SELECT count(*) FROM pg_database WHERE datname = $1", missing), QStringLiteral("0"));
    }
}

TEST_P(DatabaseContract, BadDatabaseNamesFailWithStatusAndTouchNothing)
{
    // Each name must be refused: a parent-folder path, a semicolon, a null string, 32 letters, an
    // embedded space with key=value, and a non-ASCII letter.
    const QString names[] = {QStringLiteral("../x"), QStringLiteral("a;b"), QString(),
                             QString(32, QLatin1Char('a')), QStringLiteral("x host=evil"),
                             QStringLiteral("Bärcode")};
    // The listings taken before and compared after show that nothing was created in the test
    // folder or its db folder.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QStringList dbBefore = QDir(dir.path() + QStringLiteral("/db")).entryList(QDir::Files | QDir::Hidden);
    for (const QString& bad : names) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(connect(proxy, bad), IDatabase::StatusBadName);
        EXPECT_FALSE(proxy.IsConnected());
        EXPECT_FALSE(proxy.LastError().isEmpty());
        // Opening directly refuses the same names with the same status.
        auto direct = factory.CreateSql(QString::fromLatin1(GetParam()));
        direct->SetDatabaseName(bad);
        EXPECT_EQ(direct->OpenDirect(true), IDatabase::StatusBadName);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/db")).entryList(QDir::Files | QDir::Hidden), dbBefore);
    // Other tests create and drop their own databases meanwhile: look for the bad names only.
    if (!isSqlite()) {
        // The null name is looked up on the server as an empty name.
        for (const QString& bad : names)
            EXPECT_EQ(fixture::pgAdmin("SELECT count(*) FROM pg_database WHERE datname = $1",
                                      bad.isNull() ? QStringLiteral("") : bad),
                      QStringLiteral("0")) << bad.toStdString();
    }
    // 31 characters is still a name.
    EXPECT_TRUE(SqlDatabase::IsValidName(QString(31, QLatin1Char('a'))));
}

// Row 4 has a non-numeric format, counting the header as row 1. The import is all or nothing, so
// job 42001 from the valid row 2 is absent as well.
TEST_P(DatabaseContract, JobImportWithABadRowImportsNothing)
{
    const QByteArray bad = "jobNumber;articleNumber;plateFormat1;completionDate;platesPerPackage;packagesPerPallet\n"
                           "42001;TP-0300-1030;1030;05.03.2031 14:30;50;30\n"
                           "42002;TP-0300-1030;745;;50;30\n"
                           "42003;TP-0300-1030;breit;;50;30\n";
    const JobCsvImport::Result failed = JobCsvImport::Import(*admin, bad);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.startsWith(QStringLiteral("Zeile 4:"))) << failed.error.toStdString();
    ProductionRecord r;
    r.jobNumber = 42001;
    EXPECT_EQ(proxy.ReadJob(r), 0);

    // With the bad cell replaced, all three rows are imported; the date text in the file must give
    // the same stored value as job 41001, and the missing article text is taken from the article
    // master.
    QByteArray good = bad;
    good.replace("breit", "510");
    const JobCsvImport::Result done = JobCsvImport::Import(*admin, good);
    ASSERT_TRUE(done.ok) << done.error.toStdString();
    EXPECT_EQ(done.jobs, 3);
    ASSERT_EQ(proxy.ReadJob(r), 1);
    EXPECT_EQ(r.completionDate, fixture::job41001().completionDate);
    EXPECT_EQ(fromFixed(r.articleText), QStringLiteral("Thermoplatte CTP 0,30 mm 1030 x 790"));
}

// An export with a few columns changes those fields of the stored jobs and nothing else.
TEST_P(DatabaseContract, JobImportWritesOnlyTheColumnsOfTheFile)
{
    // Only the named columns are written: ticketText1 gets the new text, productionText is named
    // with an empty cell and is emptied, every column the file leaves out keeps its stored value,
    // and no job is created.
    const JobCsvImport::Result partial = JobCsvImport::Import(
        *admin, "jobNumber;ticketText1;productionText\n41001;Kunde: Druckerei Lange;\n");
    ASSERT_TRUE(partial.ok) << partial.error.toStdString();
    EXPECT_EQ(partial.created, 0);
    ProductionRecord r;
    r.jobNumber = fixture::kJob;
    ASSERT_EQ(proxy.ReadJob(r), 1);
    ProductionRecord expected = fixture::job41001();
    toFixed(expected.ticketText1, QStringLiteral("Kunde: Druckerei Lange"));
    toFixed(expected.productionText, QString());  // named with an empty cell: emptied
    EXPECT_EQ(fromFixed(r.ticketText1), fromFixed(expected.ticketText1));
    EXPECT_EQ(fromFixed(r.productionText), QString());
    EXPECT_EQ(r.platesPerPackage, expected.platesPerPackage);
    EXPECT_EQ(r.packagesPerPallet, expected.packagesPerPallet);
    EXPECT_EQ(r.completionDate, expected.completionDate);
    EXPECT_EQ(r.plateFormat1, expected.plateFormat1);
    EXPECT_EQ(r.shelfLife, expected.shelfLife);
    EXPECT_EQ(r.shelfLifeUnit, expected.shelfLifeUnit);
    EXPECT_EQ(fromFixed(r.articleNumber), fromFixed(expected.articleNumber));
    EXPECT_EQ(fromFixed(r.processOrder), fromFixed(expected.processOrder));
    EXPECT_EQ(fromFixed(r.columnTexts[4]), fromFixed(expected.columnTexts[4]));

    // A new job among known ones: it needs its article and packing figures; the whole file
    // is refused when it lacks them, the known job included.
    const JobCsvImport::Result refused = JobCsvImport::Import(
        *admin, "jobNumber;articleNumber;platesPerPackage\n41001;TP-0300-1030;40\n42010;TP-0300-1030;40\n");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, QStringLiteral("Zeile 3: Der Auftrag 42010 ist neu; dafür fehlt die Spalte packagesPerPallet."));
    ASSERT_EQ(proxy.ReadJob(r), 1);
    EXPECT_EQ(r.platesPerPackage, 50);

    const JobCsvImport::Result added = JobCsvImport::Import(
        *admin, "jobNumber;articleNumber;platesPerPackage;packagesPerPallet\n42010;TP-0300-1030;40;25\n");
    ASSERT_TRUE(added.ok) << added.error.toStdString();
    EXPECT_EQ(added.created, 1);
    ProductionRecord fresh;
    fresh.jobNumber = 42010;
    ASSERT_EQ(proxy.ReadJob(fresh), 1);
    EXPECT_EQ(fresh.platesPerPackage, 40);
    EXPECT_EQ(fresh.packagesPerPallet, 25);
    EXPECT_EQ(fresh.completionDate, 0);  // defaults for what the file leaves out
    EXPECT_EQ(fresh.shelfLifeUnit, 'D');
    EXPECT_TRUE(fixedtext::empty(fresh.ticketText1));
    // Its text comes from the article master, as for any job without one.
    EXPECT_EQ(fromFixed(fresh.articleText), QStringLiteral("Thermoplatte CTP 0,30 mm 1030 x 790"));
}

// ReadJobNumbers replaces the vector's contents (the 1, 2, 3 placed there beforehand are gone)
// with at most limit numbers in ascending order, and a negative limit gives an empty list.
TEST_P(DatabaseContract, JobNumbersAreListedInOrderUpToTheLimit)
{
    ProductionRecord later = fixture::job41001();
    later.jobNumber = 40999;  // stored last, listed first
    ASSERT_TRUE(admin->UpsertJob(later));
    std::vector<int32_t> numbers{1, 2, 3};
    ASSERT_TRUE(admin->ReadJobNumbers(10, numbers));
    EXPECT_EQ(numbers, (std::vector<int32_t>{40999, fixture::kJob, fixture::kJobBareArticle}));
    ASSERT_TRUE(admin->ReadJobNumbers(2, numbers));
    EXPECT_EQ(numbers, (std::vector<int32_t>{40999, fixture::kJob}));
    ASSERT_TRUE(admin->ReadJobNumbers(-5, numbers));
    EXPECT_TRUE(numbers.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, DatabaseContract, TESSANO_BACKENDS);

// A database set up by the previous program: no hand-over key, and on PostgreSQL the
// counter row for pallet numbers. Opening it brings it up, once, keeping its pallets.
class DatabaseUpgrade : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The admin handle opens the bare database; the raw connection then builds the schema from
        // Schema::createStatements(), which the first check expects at version 1, inserts pallet
        // 41 without a key and sets the counter row to 41.
        admin = factory.CreateSql(QString::fromLatin1(GetParam()));
        admin->SetDatabaseName(name);
        ASSERT_EQ(admin->OpenDirect(true), IDatabase::StatusConnected) << admin->LastError().toStdString();
        old = std::make_unique<RawConnection>(isSqlite(), isSqlite() ? sqliteFile() : name);
        ASSERT_TRUE(old->isOpen());
        for (const char* sql : Schema::createStatements())
            old->exec(sql);
        old->exec(palletRow(41, {}).c_str());
        old->exec("UPDATE pallet_sequence SET last_number = 41 WHERE id = 1");
        // The proxy is only bound, so the test's own connect is what runs the upgrade.
        proxy.Bind(make());
    }

    std::unique_ptr<RawConnection> old;
    CDB_OBJs proxy;
};

TEST_P(DatabaseUpgrade, OldDatabaseGetsTheKeyAndKeepsNumbering)
{
    ASSERT_EQ(old->exec("SELECT version FROM schema_info"), QStringLiteral("1"));
    // Connecting raises the schema version from 1 to 2.
    ASSERT_EQ(connect(proxy), IDatabase::StatusConnected) << proxy.LastError().toStdString();
    EXPECT_EQ(old->exec("SELECT version FROM schema_info"), QStringLiteral("2"));

    CPrintList first = keyed(palletOf(3, 0), 5);
    ASSERT_EQ(proxy.StorePrintList(first) & 0xffff, 0) << proxy.LastError().toStdString();
    // Numbering continues after the existing pallet 41, and the key works on the upgraded table,
    // so storing the same list again returns 42.
    EXPECT_EQ(first.palletCode, 42);
    CPrintList again = keyed(palletOf(3, 0), 5);
    ASSERT_EQ(proxy.StorePrintList(again) & 0xffff, 0);
    EXPECT_EQ(again.palletCode, 42);

    int expectedNext = 43;
    // On PostgreSQL the counter row is still used: an old station taking 43 from it makes the next
    // keyed store get 44, so the two never hand out the same number. On SQLite the next store gets
    // 43.
    if (!isSqlite()) {
        // A station still running the previous program takes its number from the counter row.
        EXPECT_EQ(old->exec("UPDATE pallet_sequence SET last_number = last_number + 1 WHERE id = 1"
                            " RETURNING last_number"),
                  QStringLiteral("43"));
        expectedNext = 44;
    }
    CPrintList next = keyed(palletOf(1, 0), 6);
    ASSERT_EQ(proxy.StorePrintList(next) & 0xffff, 0);
    EXPECT_EQ(next.palletCode, expectedNext);

    // Opening again, or setting up again, changes nothing more.
    ASSERT_EQ(connect(proxy), IDatabase::StatusConnected) << proxy.LastError().toStdString();
    ASSERT_TRUE(admin->InitSchema()) << admin->LastError().toStdString();
    EXPECT_EQ(old->exec("SELECT version FROM schema_info"), QStringLiteral("2"));
    CPrintList later = keyed(palletOf(1, 0), 8);
    ASSERT_EQ(proxy.StorePrintList(later) & 0xffff, 0);
    EXPECT_EQ(later.palletCode, expectedNext + 1);

    std::vector<CPrintList> stored;
    ASSERT_TRUE(admin->ReadPallets([&](const CPrintList& l, const QString&) { stored.push_back(l); }));
    // Four pallets: the old 41 without a key, first (stored once despite two hand-overs), next and
    // later.
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].palletCode, 41);
    EXPECT_FALSE(stored[0].hasHandOverId());
    EXPECT_EQ(stored[1].handOverKey(), first.handOverKey());
}

// A newer schema than this program knows is left alone.
TEST_P(DatabaseUpgrade, NewerSchemaIsRefused)
{
    // A version of 3 makes connect return StatusNoSchema and UpgradeSchema refuse, and the version
    // row stays at 3.
    old->exec("UPDATE schema_info SET version = 3 WHERE id = 1");
    EXPECT_EQ(connect(proxy), IDatabase::StatusNoSchema);
    EXPECT_FALSE(admin->UpgradeSchema());
    EXPECT_EQ(old->exec("SELECT version FROM schema_info"), QStringLiteral("3"));
}

INSTANTIATE_TEST_SUITE_P(Backends, DatabaseUpgrade, TESSANO_BACKENDS);

} // namespace

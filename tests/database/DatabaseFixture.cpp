/*
 * Builds the known content that each database test seeds, and runs each test's database lifecycle.
 * That content is a fully filled job, a bare job holding only an article number, the article
 * master, three stations and a package with a batch. SetUp skips PostgreSQL runs unless enabled,
 * points the factory at a temporary directory with fake timers and a fixed clock, and picks a
 * fresh database name. createDatabase must follow SetUp: it opens the admin connection, creates
 * the schema and seeds everything in one transaction. TearDown closes that connection before
 * dropping a PostgreSQL database.
 */
#include "DatabaseFixture.h"

#include "Latin1.h"
#include "PostgresDatabase.h"

#include <QDir>
#include <QSignalSpy>

#include <libpq-fe.h>

#include <unistd.h>

namespace fixture {

ProductionRecord job41001()
{
    ProductionRecord j;
    j.jobNumber = kJob;
    toFixed(j.processOrder, QStringLiteral("PA-7001231"));
    toFixed(j.articleNumber, QStringLiteral("TP-0300-1030"));
    toFixed(j.articleText, QStringLiteral("Thermoplatte gummiert, Größe 1030"));
    j.plateFormat1 = 1030;
    j.plateFormat2 = 790;
    // toSecsSinceEpoch yields a 64-bit count, which is narrowed here to the record's 32-bit field;
    // the QDateTime is in local time.
    j.completionDate = static_cast<int32_t>(QDateTime(QDate(2031, 3, 5), QTime(14, 30)).toSecsSinceEpoch());
    toFixed(j.ticketText1, QStringLiteral("Kunde: Druckerei Meyer GmbH"));
    toFixed(j.ticketText2, QStringLiteral("Eilauftrag – bitte zuerst"));
    // Fills indices 0 to 4 with "Spalte 1 Körnung" up to "Spalte 5 Körnung".
    for (int i = 0; i < 5; ++i)
        toFixed(j.columnTexts[i], QStringLiteral("Spalte %1 Körnung").arg(i + 1));
    toFixed(j.ovenMix, QStringLiteral("A12"));
    toFixed(j.productionText, QStringLiteral("Frühschicht"));
    j.shelfLife = 24;
    j.shelfLifeUnit = '2';
    j.platesPerPackage = 50;
    j.packagesPerPallet = 30;
    return j;
}

// Shares its article number with both jobs but differs in text and shelf life (18 here, 24 in the
// full job), so a test can tell whether a value came from the job or from the master.
ProductionRecord article()
{
    ProductionRecord a;
    toFixed(a.articleNumber, QStringLiteral("TP-0300-1030"));
    toFixed(a.articleText, QStringLiteral("Thermoplatte CTP 0,30 mm 1030 x 790"));
    a.plateFormat1 = 1030;
    a.plateFormat2 = 790;
    a.platesPerPackage = 50;
    a.packagesPerPallet = 30;
    a.shelfLife = 18;
    a.shelfLifeUnit = '2';
    return a;
}

// Belongs to job kJob; createDatabase counts the seeding as failed unless CreateBatch returns 0
// for it.
BarcodeFields packageWithBatch()
{
    BarcodeFields f;
    f.jobNumber = kJob;
    f.year = 24;
    f.month = 5;
    f.day = 17;
    f.quarterHour = 30;
    f.machineNo = 3;
    f.codeDigit = 1;
    f.codeKind = 1;
    toFixed(f.codeText, QStringLiteral("2405173003141001"));
    toFixed(f.batch, QStringLiteral("C240517007"));
    return f;
}

MachineRecord station(int number, const char* stationName, const char* text1)
{
    MachineRecord m;
    m.machineNumber = number;
    toFixed(m.name, QString::fromUtf8(stationName));
    toFixed(m.additionalText1, QString::fromUtf8(text1));
    toFixed(m.standardText1, QStringLiteral("Vor Nässe schützen"));
    return m;
}

bool postgresEnabled()
{
    // Only the exact value "1" enables PostgreSQL; values such as "true" or "yes" leave it off.
    return qEnvironmentVariable("TESSANO_TEST_PG") == QLatin1String("1");
}

// Only dbname is given, so host, user and password come from libpq's usual defaults, such as the
// PG* environment variables. Any error and an empty result both give an empty string plus a
// non-fatal test failure.
QString pgAdmin(const char* sql, const QString& param)
{
    const char* keys[] = {"dbname", nullptr};
    const char* values[] = {"postgres", nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 0);
    QString answer;
    if (PQstatus(c) == CONNECTION_OK) {
        const QByteArray p = param.toUtf8();
        const char* params[] = {p.constData()};
        // A null param sends no parameters, so the statement must not use $1; an empty but
        // non-null string still sends one parameter.
        PGresult* r = PQexecParams(c, sql, param.isNull() ? 0 : 1, nullptr, params, nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
            answer = QString::fromUtf8(PQgetvalue(r, 0, 0));
        else
            ADD_FAILURE() << PQresultErrorMessage(r);
        PQclear(r);
    } else {
        ADD_FAILURE() << PQerrorMessage(c);
    }
    // Called on both paths, because the connection object must be freed even when connecting
    // failed.
    PQfinish(c);
    return answer;
}

} // namespace fixture

std::string backendName(const ::testing::TestParamInfo<const char*>& info)
{
    return info.param;
}

void DatabaseFixture::SetUp()
{
    if (!isSqlite() && !fixture::postgresEnabled())
        GTEST_SKIP() << "PostgreSQL tests need TESSANO_TEST_PG=1 (scripts/with-postgres.sh)";
    ASSERT_TRUE(dir.isValid());
    DatabaseFactory::Options options;
    options.dataDir = dir.path() + QStringLiteral("/db");
    options.timers = &timers;
    options.clock = &clock;
    // A short busy timeout makes lock contention fail quickly instead of stalling the test.
    options.sqliteBusyTimeoutMs = 50;
    factory = DatabaseFactory(options);
    // The counter persists across tests in the process; with the process id it gives names like
    // tst_1234_1, then tst_1234_2.
    static int counter = 0;
    name = QStringLiteral("tst_%1_%2").arg(getpid()).arg(++counter);
}

void DatabaseFixture::TearDown()
{
    // The admin connection is closed first, because PostgreSQL refuses to drop a database that
    // still has open connections.
    admin.reset();
    if (!isSqlite() && fixture::postgresEnabled()) {
        QString error;
        EXPECT_TRUE(PostgresDatabase::DropDatabase(name, error)) << error.toStdString();
    }
}

QString DatabaseFixture::sqliteFile() const
{
    return QDir(dir.path() + QStringLiteral("/db")).filePath(name + QStringLiteral(".sqlite"));
}

void DatabaseFixture::createDatabase(bool withUser)
{
    admin = factory.CreateSql(QString::fromLatin1(GetParam()));
    admin->SetDatabaseName(name);
    // ASSERT here returns only from this helper, so the calling test keeps running after a
    // failure.
    ASSERT_EQ(admin->OpenDirect(true), IDatabase::StatusConnected) << admin->LastError().toStdString();
    ASSERT_TRUE(admin->InitSchema()) << admin->LastError().toStdString();
    ProductionRecord bare;
    bare.jobNumber = fixture::kJobBareArticle;
    toFixed(bare.articleNumber, QStringLiteral("TP-0300-1030"));
    BarcodeFields package = fixture::packageWithBatch();
    // The && chain stops at the first call that fails, and that false is returned to Transaction.
    const bool seeded = admin->Transaction([&] {
        return admin->UpsertArticle(fixture::article()) && admin->UpsertJob(fixture::job41001())
               && admin->UpsertJob(bare)
               && admin->UpsertStation(fixture::station(7, "Tessano 7", "Zwischenlagen prüfen"))
               && admin->UpsertStation(fixture::station(2, "Halbautomat 2", ""))
               && admin->UpsertStation(fixture::station(5, "Direktverpackung 5", "Kantenschutz"))
               && admin->CreateBatch(package) == 0;
    });
    ASSERT_TRUE(seeded) << admin->LastError().toStdString();
    if (withUser)
        addCurrentUser(QStringLiteral("AB"), true);
}

void DatabaseFixture::addCurrentUser(const QString& code, bool mayConfigure)
{
    ASSERT_TRUE(admin->UpsertUser(admin->CurrentLogin(), code, mayConfigure)) << admin->LastError().toStdString();
}

long DatabaseFixture::connect(CDB_OBJs& proxy, const QString& dbName)
{
    // The spy exists before OpenSession, so a status emitted at any moment is caught.
    QSignalSpy spy(&proxy, &CDB_OBJs::databaseStatus);
    proxy.SetDatabaseName(dbName);
    proxy.OpenSession(1);
    EXPECT_EQ(spy.count(), 0) << "status delivered within OpenSession";
    // Waits up to 20 seconds; on a timeout it returns LONG_MIN. A status that arrived early is
    // still returned, with the test already marked failed.
    if (spy.isEmpty() && !spy.wait(20000))
        return LONG_MIN;
    return spy.at(0).at(0).value<long>();
}

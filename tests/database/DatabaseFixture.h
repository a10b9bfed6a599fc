#pragma once
// A fresh production database per test on the back-end named by the test parameter, with a
// small known content. PostgreSQL runs only with TESSANO_TEST_PG=1 (scripts/with-postgres.sh
// points the PG* variables at a throw-away server); each test gets its own database, made
// through the maintenance database and dropped afterwards.
#include "CDB_OBJs.h"
#include "ClockPort.h"
#include "DatabaseFactory.h"
#include "FakeTimerPort.h"
#include "SqlDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

class FixedClock final : public ClockPort {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 17), QTime(8, 15)); }
};

namespace fixture {
constexpr int kJob = 41001;          // every field set
constexpr int kJobBareArticle = 41002;  // article number only: text and figures from the master
constexpr int kUnknownJob = 49999;
ProductionRecord job41001();
ProductionRecord article();
BarcodeFields packageWithBatch();  // a package whose batch is stored
MachineRecord station(int number, const char* name, const char* text1);
bool postgresEnabled();
// Runs one statement on the maintenance database; the first cell of the first row.
QString pgAdmin(const char* sql, const QString& param = {});
} // namespace fixture

class DatabaseFixture : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override;
    void TearDown() override;

    bool isSqlite() const { return QString::fromLatin1(GetParam()) == QLatin1String("sqlite"); }
    // Creates the database named `name` with schema and the fixture content (users optional).
    void createDatabase(bool withUser);
    void addCurrentUser(const QString& code, bool mayConfigure);
    // Opens a session through a proxy and returns the status (LONG_MIN: none arrived).
    // Fails the test when the status arrived within OpenSession.
    long connect(CDB_OBJs& proxy, const QString& dbName);
    long connect(CDB_OBJs& proxy) { return connect(proxy, name); }
    std::unique_ptr<IDatabase> make() { return factory.Create(QString::fromLatin1(GetParam())); }
    // The SQLite file of the database `name`.
    QString sqliteFile() const;

    QTemporaryDir dir;
    FixedClock clock;
    FakeTimerPort timers;
    DatabaseFactory factory;
    QString name;
    std::unique_ptr<SqlDatabase> admin;
};

// Test names read "…/sqlite" and "…/postgres".
std::string backendName(const ::testing::TestParamInfo<const char*>& info);
#define TESSANO_BACKENDS ::testing::Values("sqlite", "postgres"), backendName

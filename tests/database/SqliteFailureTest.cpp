// The embedded database's own ways to fail: a file locked by another program, a file that
// is no database, a database never set up, and a writer holding the lock mid-shift.
#include "DatabaseFixture.h"

#include "FixedText.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace {

// Binds a proxy to the backend from the fixture and knows where that backend keeps its file, so
// the tests can open the same file with raw sqlite3 calls.
class SqliteFailure : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        // A skipped or failed base set-up leaves nothing to bind.
        if (IsSkipped() || HasFatalFailure())
            return;
        proxy.Bind(make());
        // The file the component opens: the name plus .sqlite, in the db folder under the
        // fixture's directory.
        path = QDir(dir.path() + QStringLiteral("/db")).filePath(name + QStringLiteral(".sqlite"));
    }
    sqlite3* rawOpen()
    {
        sqlite3* raw = nullptr;
        // sqlite3_open creates the file if it is missing, so this is called only after the
        // database exists.
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        return raw;
    }
    // sqlite3_exec runs every statement in sql in turn; its error message, if any, is printed and
    // then freed.
    static void run(sqlite3* raw, const char* sql)
    {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
    }
    CDB_OBJs proxy;
    QString path;
};

TEST_P(SqliteFailure, FileLockedByAnotherProgramFailsWithBusyThenConnects)
{
    createDatabase(true);
    // Dropping the fixture's own connection leaves the raw one as the only other user of the file.
    admin.reset();
    sqlite3* other = rawOpen();
    // Exclusive locking mode plus an open exclusive write transaction keeps every other connection
    // out, readers included, until the handle is closed; closing discards the uncommitted update.
    run(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE users SET may_configure = 1; ");
    EXPECT_EQ(connect(proxy), IDatabase::StatusBusy);
    EXPECT_FALSE(proxy.IsConnected());
    sqlite3_close(other);
    EXPECT_EQ(connect(proxy), IDatabase::StatusConnected) << proxy.LastError().toStdString();
}

TEST_P(SqliteFailure, WriterHoldingTheLockFailsWritesButNotReads)
{
    createDatabase(true);
    ASSERT_EQ(connect(proxy), IDatabase::StatusConnected);
    sqlite3* other = rawOpen();
    // BEGIN IMMEDIATE takes the write lock, and the uncommitted delete keeps it held while other
    // connections can still read.
    run(other, "BEGIN IMMEDIATE; DELETE FROM users;");
    BarcodeFields f = fixture::packageWithBatch();
    fixedtext::set(f.batch, "C240517555");
    EXPECT_NE(proxy.CreateBatch(f) & 0xffff, 0);
    CPrintList list;
    list.entries.push_back(f);
    EXPECT_NE(proxy.StorePrintList(list) & 0xffff, 0);
    // A refused store leaves the pallet unnumbered; after the rollback the same list stores as
    // pallet 1.
    EXPECT_EQ(list.palletCode, 0);
    ProductionRecord r;
    r.jobNumber = fixture::kJob;
    EXPECT_EQ(proxy.ReadJob(r), 1);  // WAL: readers never wait for a writer
    EXPECT_TRUE(proxy.IsConnected());
    run(other, "ROLLBACK;");
    sqlite3_close(other);
    EXPECT_EQ(proxy.CreateBatch(f), 0);
    EXPECT_EQ(proxy.StorePrintList(list), 0);
    EXPECT_EQ(list.palletCode, 1);
}

TEST_P(SqliteFailure, FileThatIsNoDatabaseFailsAndStaysUntouched)
{
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/db")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 26 bytes of text repeated 200 times give 5200 bytes that do not form an SQLite file.
    const QByteArray garbage = QByteArray("Dies ist keine Datenbank.\n").repeated(200);
    file.write(garbage);
    file.close();
    EXPECT_EQ(connect(proxy), IDatabase::StatusCorrupt);
    EXPECT_FALSE(proxy.IsConnected());
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), garbage);
    // The missing -wal file shows the component wrote nothing beside the file either.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
}

TEST_P(SqliteFailure, DatabaseWithoutSchemaFailsWithNoSchema)
{
    // A database opened directly, with no schema set up, which the proxy must then refuse.
    admin = factory.CreateSql(QStringLiteral("sqlite"));
    admin->SetDatabaseName(name);
    ASSERT_EQ(admin->OpenDirect(true), IDatabase::StatusConnected);
    EXPECT_EQ(connect(proxy), IDatabase::StatusNoSchema);
    // The error points to db init, and after InitSchema the same proxy connects.
    EXPECT_TRUE(proxy.LastError().contains(QStringLiteral("db init")));
    ASSERT_TRUE(admin->InitSchema());
    EXPECT_EQ(connect(proxy), IDatabase::StatusConnected);
}

INSTANTIATE_TEST_SUITE_P(Embedded, SqliteFailure, ::testing::Values("sqlite"), backendName);

} // namespace

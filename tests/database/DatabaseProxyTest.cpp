// The proxy without an implementation, and its queued delivery of statuses.
#include "DatabaseFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>

namespace {

// Without Bind, every call reports failure in its own way: booleans are false, counts are zero,
// and status words set bit 0x8000 or a non-zero low 16 bits. GetConnectionCode also clears the
// first byte of the buffer.
TEST(DatabaseProxy, WithoutImplementationEveryOperationFails)
{
    CDB_OBJs proxy;
    EXPECT_FALSE(proxy.IsBound());
    proxy.SetDatabaseName(QStringLiteral("BARCODE"));
    EXPECT_FALSE(proxy.IsConnected());
    EXPECT_FALSE(proxy.MayConfigure());
    char code[4] = {'X', 'X', 'X', 'X'};
    EXPECT_FALSE(proxy.GetConnectionCode(code, sizeof code));
    EXPECT_EQ(code[0], 0);
    MachineRecord m;
    EXPECT_EQ(proxy.ReadStationRecord(m), 0);
    EXPECT_FALSE(proxy.ReloadStationTexts(m));
    EXPECT_NE(proxy.GetStationCount() & 0x8000, 0);
    EXPECT_LE(proxy.ReadStationTable(&m, 1), 0);
    ProductionRecord r;
    r.jobNumber = 41001;
    EXPECT_EQ(proxy.ReadJob(r) & 0xffff, 0);
    EXPECT_NE(proxy.FindJob(r) & 0x8000, 0);
    BarcodeFields f;
    EXPECT_NE(proxy.CreateBatch(f) & 0xffff, 0);
    CPrintList list;
    EXPECT_NE(proxy.StorePrintList(list) & 0xffff, 0);
    EXPECT_EQ(list.palletCode, 0);
    EXPECT_TRUE(proxy.AboutText().isEmpty());

    // The station still learns that no database is there, and goes on to emergency mode.
    QSignalSpy spy(&proxy, &CDB_OBJs::databaseStatus);
    proxy.OpenSession(1);
    EXPECT_EQ(spy.count(), 0);
    // The status comes only once the event loop runs, and it is StatusNotBound.
    ASSERT_TRUE(spy.wait(1000));
    EXPECT_EQ(spy.at(0).at(0).value<long>(), IDatabase::StatusNotBound);
}

TEST(DatabaseProxy, StatusOfAReplacedImplementationIsDropped)
{
    QTemporaryDir dir;
    DatabaseFactory::Options options;
    options.dataDir = dir.path();
    CDB_OBJs proxy;
    proxy.Bind(DatabaseFactory(options).Create(QStringLiteral("sqlite")));
    QSignalSpy spy(&proxy, &CDB_OBJs::databaseStatus);
    proxy.SetDatabaseName(QStringLiteral("BARCODE"));
    proxy.OpenSession(1);  // fails at once: no such file; the status is queued
    // Rebinding while the failed open's status is still queued must discard that status. The two
    // flushes below deliver all pending events, so an empty spy shows the status was dropped
    // rather than not yet delivered.
    proxy.Bind(DatabaseFactory(options).Create(QStringLiteral("sqlite")));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
}

// Back-end names are matched regardless of case and surrounding spaces; an unknown or empty name
// gives nullptr.
TEST(DatabaseProxy, FactoryKnowsItsBackEndsOnly)
{
    const DatabaseFactory factory;
    EXPECT_NE(factory.Create(QStringLiteral("sqlite")), nullptr);
    EXPECT_NE(factory.Create(QStringLiteral(" Postgres ")), nullptr);
    EXPECT_EQ(factory.Create(QStringLiteral("oracle")), nullptr);
    EXPECT_EQ(factory.Create(QString()), nullptr);
}

} // namespace

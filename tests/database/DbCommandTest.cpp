// tessano-cli db: set-up, demo, import and listing on the embedded database.
#include "DbCommand.h"

#include "CDB_OBJs.h"
#include "DatabaseFactory.h"
#include "FixedText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary directory, removed with the fixture, plus the captured stdout
// and stderr of the last command run through it.
class DbCommand : public ::testing::Test {
protected:
    // Appends the data directory and the name DEMO after the caller's arguments, so every command
    // here works on DEMO.sqlite in the temporary directory. Both texts are cleared first, so each
    // check sees only the last command's output, and the command's exit code is returned.
    int run(QStringList args)
    {
        outText.clear();
        errText.clear();
        QTextStream out(&outText);
        QTextStream err(&errText);
        args << QStringLiteral("--data-dir") << dir.path() << QStringLiteral("--name") << QStringLiteral("DEMO");
        return runDbCommand(args, out, err);
    }
    // Writes content into the temporary directory and returns its full path. A file that cannot be
    // opened records a failure, but the path is still returned.
    QString writeFile(const char* fileName, const QByteArray& content)
    {
        const QString path = dir.filePath(QString::fromLatin1(fileName));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QTemporaryDir dir;
    QString outText;
    QString errText;
};

TEST_F(DbCommand, DemoGivesAStationThatConnectsAndStoresPallets)
{
    ASSERT_EQ(run({QStringLiteral("demo")}), 0) << errText.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("DEMO.sqlite"))));
    ASSERT_EQ(run({QStringLiteral("demo")}), 0) << errText.toStdString();  // again: same rows

    DatabaseFactory::Options options;
    options.dataDir = dir.path();
    CDB_OBJs proxy;
    proxy.Bind(DatabaseFactory(options).Create(QStringLiteral("sqlite")));
    // The connection result arrives through the databaseStatus signal, so the spy waits up to five
    // seconds for the first emission, whose first argument is the status.
    QSignalSpy spy(&proxy, &CDB_OBJs::databaseStatus);
    proxy.SetDatabaseName(QStringLiteral("DEMO"));
    proxy.OpenSession(1);
    ASSERT_TRUE(spy.wait(5000));
    ASSERT_EQ(spy.at(0).at(0).value<long>(), IDatabase::StatusConnected);
    EXPECT_TRUE(proxy.MayConfigure());  // the demo's current login
    // GetConnectionCode is given the buffer's size and fills it with a terminated string.
    char code[8];
    EXPECT_TRUE(proxy.GetConnectionCode(code, sizeof code));
    EXPECT_STREQ(code, "17");
    EXPECT_EQ(proxy.GetStationCount(), 4);
    ProductionRecord job;
    job.jobNumber = 41001;
    ASSERT_EQ(proxy.ReadJob(job), 1);
    EXPECT_EQ(job.plateFormat1, 1030);
    EXPECT_GT(job.completionDate, 0);

    CPrintList list;
    list.jobNumber = 41001;
    // A 16-byte hand-over id with only its last byte set; the listing prints it as 32 lowercase
    // hex digits, thirty zeros then 2a.
    CPrintList::HandOverId id{};
    id[15] = 0x2A;
    ASSERT_TRUE(list.setHandOverId(id));
    BarcodeFields e;
    e.jobNumber = 41001;
    e.day = 17;
    e.month = 5;
    fixedtext::set(e.batch, "C240517001");
    list.entries = {e, e};
    // Storing fills list.palletCode, which the pallet listing below must report back.
    ASSERT_EQ(proxy.StorePrintList(list), 0);

    // The pallets command prints a JSON array with one object per stored pallet, its entries
    // nested as an array.
    ASSERT_EQ(run({QStringLiteral("pallets")}), 0) << errText.toStdString();
    const QJsonArray pallets = QJsonDocument::fromJson(outText.toUtf8()).array();
    ASSERT_EQ(pallets.size(), 1);
    const QJsonObject pallet = pallets[0].toObject();
    EXPECT_EQ(pallet[QStringLiteral("palletCode")].toInt(), list.palletCode);
    EXPECT_EQ(pallet[QStringLiteral("jobNumber")].toInt(), 41001);
    EXPECT_EQ(pallet[QStringLiteral("handOverKey")].toString(), QStringLiteral("0000000000000000000000000000002a"));
    const QJsonArray entries = pallet[QStringLiteral("entries")].toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].toObject()[QStringLiteral("batch")].toString(), QStringLiteral("C240517001"));
}

TEST_F(DbCommand, ImportWithABadRowNamesTheLineAndImportsNothing)
{
    ASSERT_EQ(run({QStringLiteral("init")}), 0) << errText.toStdString();
    const QString bad = writeFile("auftraege.csv", "jobNumber;articleNumber;articleText;platesPerPackage;packagesPerPallet\n"
                                                   "50001;TP-1;Thermoplatte;50;30\n"
                                                   "50002;TP-1;Thermoplatte;50;30\n"
                                                   "x;TP-1;Thermoplatte;50;30\n");
    EXPECT_EQ(run({QStringLiteral("import-jobs"), bad}), 1);
    EXPECT_TRUE(errText.contains(QStringLiteral("Zeile 4:"))) << errText.toStdString();
    EXPECT_TRUE(errText.contains(QStringLiteral("Es wurde nichts importiert."))) << errText.toStdString();
    // 50001 counts as new in this import, which shows that the refused file left no rows behind.
    const QString good = writeFile("gut.csv", "jobNumber;articleNumber;articleText;platesPerPackage;packagesPerPallet\n"
                                              "50001;TP-1;Thermoplatte;50;30\n");
    EXPECT_EQ(run({QStringLiteral("import-jobs"), good}), 0) << errText.toStdString();
    EXPECT_TRUE(outText.contains(QStringLiteral("1 Aufträge importiert (1 neu, 0 geändert)"))) << outText.toStdString();
    // A file with only jobNumber and articleText updates the existing job, so it counts as
    // changed, not new.
    const QString text = writeFile("text.csv", "jobNumber;articleText\n50001;Thermoplatte gummiert\n");
    EXPECT_EQ(run({QStringLiteral("import-jobs"), text}), 0) << errText.toStdString();
    EXPECT_TRUE(outText.contains(QStringLiteral("1 Aufträge importiert (0 neu, 1 geändert)"))) << outText.toStdString();
}

TEST_F(DbCommand, RefusesBadCallsAndBadNamesWithoutTouchingFiles)
{
    // Wrong calls (a missing file argument, a subcommand the tool refuses, an unknown backend)
    // give exit code 2; failures while running give 1.
    EXPECT_EQ(run({QStringLiteral("import-jobs")}), 2);
    EXPECT_EQ(run({QStringLiteral("drop")}), 2);
    EXPECT_EQ(run({QStringLiteral("init"), QStringLiteral("--backend"), QStringLiteral("oracle")}), 2);
    EXPECT_EQ(run({QStringLiteral("pallets")}), 1);  // nothing there yet
    EXPECT_TRUE(errText.contains(QStringLiteral("gibt es nicht"))) << errText.toStdString();
    // Called directly rather than through run, so the data directory and the name are this test's
    // own; the name ../x would lead out of the data directory.
    QStringList args{QStringLiteral("init"), QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("sub")),
                     QStringLiteral("--name"), QStringLiteral("../x")};
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(runDbCommand(args, o, e), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Ungültiger Datenbankname"))) << err.toStdString();
    // The refusal comes before anything is created: neither the new data directory nor a file one
    // level above it exists afterwards.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("sub"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.sqlite"))));
}

} // namespace

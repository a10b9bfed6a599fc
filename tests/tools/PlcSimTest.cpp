// tessano-plcsim: its options and job files, its built-in jobs against the demo database,
// and the program itself driving the station's PLC link until it is told to end.
#include "ClockPort.h"
#include "DemoData.h"
#include "DirectLine.h"
#include "ModbusSimatic.h"
#include "PlcSimCommandLine.h"
#include "ProductionRecord.h"
#include "SqliteDatabase.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixes "now" for the parser and the clock, so defaults do not depend on when the tests run; the
// expected default quarter hour 30 is 7:40 counted in quarter hours from midnight (7 × 4 + 2).
const QDateTime kNow(QDate(2024, 3, 5), QTime(7, 40));

// Splits on spaces and drops empty parts, so doubled spaces never become empty arguments.
QStringList words(const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

TEST(PlcSimOptions, DefaultsPlayTheDemoJobsEndlesslyFromNow)
{
    // No arguments must give every default: port 1502 on loopback, pallets 0 for an endless line,
    // a 2000 ms pace, the date of now, the quarter hour of now, and ten jobs.
    const auto r = PlcSimCommandLine::parse({}, kNow);
    ASSERT_EQ(r.error, QString());
    const PlcLineServerOptions& s = r.options.server;
    EXPECT_EQ(s.port, 1502);
    EXPECT_EQ(s.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.line.pallets, 0);
    EXPECT_EQ(s.line.paceMs, 2000);
    EXPECT_EQ(s.line.productionDate, QDate(2024, 3, 5));
    EXPECT_EQ(s.line.firstQuarterHour, 30);
    EXPECT_EQ(s.jobs.size(), 10u);
    EXPECT_FALSE(s.line.secondStacker);

    // Every option at once, each with a non-default value, so each can be seen reaching its own
    // field; --port 0 is accepted.
    const auto all = PlcSimCommandLine::parse(
        words("--port 0 --host 0.0.0.0 --unit 3 --seed 9 --pace 5 --pallets 4 --pallets-per-job 3 --in-transit 1 "
              "--second-stacker --report-marked --date 2025-12-31 --quarter-hour 95 --per-quarter-hour 7 "
              "--slots 8 --malformed 12 --stop-after 40 --verbose"),
        kNow);
    ASSERT_EQ(all.error, QString());
    const PlcLineServerOptions& o = all.options.server;
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.host, QStringLiteral("0.0.0.0"));
    EXPECT_EQ(o.unit, 3);
    EXPECT_EQ(o.line.seed, 9u);
    EXPECT_EQ(o.line.paceMs, 5);
    EXPECT_EQ(o.line.pallets, 4);
    EXPECT_EQ(o.line.maxPalletsPerJob, 3);
    EXPECT_EQ(o.line.packagesInTransit, 1);
    EXPECT_TRUE(o.line.secondStacker);
    EXPECT_TRUE(o.line.reportMarked);
    EXPECT_EQ(o.line.productionDate, QDate(2025, 12, 31));
    EXPECT_EQ(o.line.firstQuarterHour, 95);
    EXPECT_EQ(o.line.packagesPerQuarterHour, 7);
    EXPECT_EQ(o.slotCount, 8);
    EXPECT_EQ(o.malformedAfter, 12);
    EXPECT_EQ(all.options.stopAfter, 40);
    EXPECT_TRUE(all.options.verbose);
}

// Only the start of each message is compared: the option name and the offending value. The cases
// show port 0 to 65535, a positive pace, quarter hours up to 95, and slots that are a power of two
// but not as large as 128.
TEST(PlcSimOptions, BadOptionsAreNamed)
{
    const std::pair<const char*, const char*> cases[] = {
        {"--port 70000", "--port: \"70000\" ist keine Zahl von 0 bis 65535"},
        {"--pace 0", "--pace: \"0\" ist keine Zahl"},
        {"--quarter-hour 96", "--quarter-hour: \"96\""},
        {"--slots 12", "--slots: 12 ist keine Zweierpotenz"},
        {"--slots 128", "--slots: \"128\""},
        {"--date 2024-13-01", "--date: \"2024-13-01\" ist kein Datum"},
        {"--seed", "--seed braucht einen Wert"},
        {"--fast", "unbekannte Option \"--fast\""},
    };
    for (const auto& [args, error] : cases) {
        const auto r = PlcSimCommandLine::parse(words(args), kNow);
        EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(error))) << args << ": " << r.error.toStdString();
    }
}

TEST(PlcSimOptions, JobFiles)
{
    QTemporaryDir dir;
    // Rewrites the same jobs.json with Truncate and clears error first, so each case sees only its
    // own content and its own message.
    const auto read = [&dir](const char* json, QString& error) {
        const QString path = dir.filePath(QStringLiteral("jobs.json"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
        f.close();
        error.clear();
        return PlcSimCommandLine::readJobs(path, error);
    };
    QString error;
    // The second job gives only its number, so it shows the defaults: machine 3 and 30 packages
    // per pallet.
    const auto jobs = read(R"([{"job": 41001, "machine": 7, "packagesPerPallet": 12}, {"job": 5}])", error);
    EXPECT_EQ(error, QString());
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].jobNumber, 41001);
    EXPECT_EQ(jobs[0].machineNo, 7);
    EXPECT_EQ(jobs[0].packagesPerPallet, 12);
    EXPECT_EQ(jobs[1].machineNo, 3);
    EXPECT_EQ(jobs[1].packagesPerPallet, 30);

    // Each must give an empty job list and an error: not an array, an empty array, not JSON, no
    // job number, a job number too large, zero packages per pallet, a machine as a string, and a
    // fractional job number.
    const char* bad[] = {
        R"({"job": 1})", "[]", "not json", R"([{"machine": 3}])", R"([{"job": 100000}])",
        R"([{"job": 1, "packagesPerPallet": 0}])", R"([{"job": 1, "machine": "3"}])", R"([{"job": 1.5}])",
    };
    for (const char* json : bad) {
        EXPECT_TRUE(read(json, error).empty()) << json;
        EXPECT_FALSE(error.isEmpty()) << json;
    }
}

// Gives the database and the demo data the same fixed now that the parser tests use.
class FixedClock final : public ClockPort {
public:
    QDateTime now() const override { return kNow; }
};

// The built-in jobs must match the demo database job for job, in the order ReadJobNumbers returns
// them; 100 caps how many numbers are read.
TEST(PlcSimOptions, BuiltInJobsAreTheDemoDatabasesJobs)
{
    QTemporaryDir dir;
    FixedClock clock;
    SqliteDatabase db(dir.path(), &clock);
    db.SetDatabaseName(QStringLiteral("DEMO"));
    ASSERT_EQ(db.OpenDirect(true), IDatabase::StatusConnected);
    ASSERT_TRUE(db.InitSchema());
    ASSERT_TRUE(DemoData::Fill(db, clock));
    std::vector<int32_t> numbers;
    ASSERT_TRUE(db.ReadJobNumbers(100, numbers));
    const std::vector<LineJob> jobs = PlcSimCommandLine::demoJobs();
    ASSERT_EQ(numbers.size(), jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        ProductionRecord record;
        record.jobNumber = numbers[i];
        // ReadJob looks the record up by its jobNumber; a zero return fails the test for that
        // number.
        ASSERT_NE(db.ReadJob(record), 0) << numbers[i];
        EXPECT_EQ(jobs[i].jobNumber, numbers[i]);
        EXPECT_EQ(jobs[i].packagesPerPallet, record.packagesPerPallet) << numbers[i];
    }
}

// The program, as a PLC on the loopback interface.
class PlcSimProcess : public ::testing::Test {
protected:
    // Kills a simulator still running when a test ends or fails early, and waits up to 5 s so it
    // does not outlive the test.
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Starts it on a free port; returns the port it printed.
    int launch(const QStringList& args)
    {
        // TESSANO_PLCSIM is the program path set at build time; --port 0 comes first so the
        // program listens on a free port and prints it.
        process.start(QStringLiteral(TESSANO_PLCSIM), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + args);
        if (!process.waitForStarted(5000))
            return 0;
        QByteArray out;
        (void)QTest::qWaitFor([&] {
            out += process.readAllStandardOutput();
            return out.contains('\n') || process.state() == QProcess::NotRunning;
        }, 10000);
        const QRegularExpression port(QStringLiteral("Port (\\d+)"));
        return port.match(QString::fromUtf8(out)).captured(1).toInt();
    }

    // The station-side Modbus client at unit 1 on the printed port, polling every 5 ms so events
    // arrive quickly.
    std::unique_ptr<ModbusSimatic> station(int port)
    {
        ModbusConfig c;
        c.plc = {QStringLiteral("127.0.0.1"), port, 1};
        c.pollMs = 5;
        auto plc = std::make_unique<ModbusSimatic>(c);
        plc->OpenPlc(nullptr);
        return plc;
    }

    QProcess process;
};

TEST_F(PlcSimProcess, PlaysItsLineForTheStationAndEndsWhenAllIsAcknowledged)
{
    QTemporaryDir dir;
    QFile jobsFile(dir.filePath(QStringLiteral("jobs.json")));
    ASSERT_TRUE(jobsFile.open(QIODevice::WriteOnly));
    jobsFile.write(R"([{"job": 41001, "machine": 3, "packagesPerPallet": 4}, {"job": 41002, "packagesPerPallet": 3}])");
    jobsFile.close();

    // Plays the same jobs, seed, pallet count, date and quarter hour offline; summing the events
    // of each step gives how many station events a full run must deliver. The two jobs mirror the
    // file, whose second job takes the default machine 3.
    DirectLineOptions line;
    line.seed = 9;
    line.pallets = 3;
    line.productionDate = QDate(2024, 3, 5);
    line.firstQuarterHour = 30;
    DirectLine reference({{41001, 3, 4}, {41002, 3, 3}}, line);
    int expected = 0;
    while (!reference.finished())
        expected += static_cast<int>(reference.step().size());

    // --stop-after gets that event count, so the program ends by itself; --malformed 5 pairs with
    // the single protocol error expected below.
    const int port = launch({QStringLiteral("--jobs"), jobsFile.fileName(), QStringLiteral("--seed"), QStringLiteral("9"),
                             QStringLiteral("--pallets"), QStringLiteral("3"), QStringLiteral("--pace"), QStringLiteral("2"),
                             QStringLiteral("--date"), QStringLiteral("2024-03-05"), QStringLiteral("--quarter-hour"),
                             QStringLiteral("30"), QStringLiteral("--malformed"), QStringLiteral("5"),
                             QStringLiteral("--stop-after"), QString::number(expected)});
    ASSERT_GT(port, 0) << process.readAllStandardError().toStdString();
    auto plc = station(port);
    int events = 0;
    int pallets = 0;
    // Every station signal bumps one shared counter, compared with the reference total at the end;
    // PalletFull1 also counts pallets.
    QObject::connect(plc.get(), &SimaticComponent::NewJob, [&events](int32_t) { ++events; });
    QObject::connect(plc.get(), &SimaticComponent::MarkData, [&events](int16_t, int32_t) { ++events; });
    QObject::connect(plc.get(), &SimaticComponent::PackagesDone, [&events](int16_t, int32_t, int16_t) { ++events; });
    QObject::connect(plc.get(), &SimaticComponent::StackCount1, [&events](int32_t) { ++events; });
    QObject::connect(plc.get(), &SimaticComponent::PalletFull1, [&events, &pallets](int16_t) {
        ++events;
        ++pallets;
    });
    QObject::connect(plc.get(), &SimaticComponent::BatchNumber, [&events](const QString&) { ++events; });
    QObject::connect(plc.get(), &SimaticComponent::TakePendingJob, [&events] { ++events; });
    QObject::connect(plc.get(), &SimaticComponent::ApplyBatch, [&events] { ++events; });
    QSignalSpy errors(plc.get(), &SimaticComponent::ProtocolError);
    QSignalSpy finished(&process, &QProcess::finished);
    // Waits up to 20 s for the program to exit on its own; the message shows how far the events
    // got.
    ASSERT_TRUE(finished.wait(20000)) << events << " of " << expected;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(events, expected);
    EXPECT_EQ(pallets, 3);
    // One protocol error is expected, and the event count above shows that it did not cost any
    // event.
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(process.readAllStandardOutput().contains("beendet"));
}

// Without --pallets the line runs endlessly; after at least three marks, terminate must end it
// with exit code 0 and its closing message, and the station's link state must go back to 0.
TEST_F(PlcSimProcess, EndsCleanlyOnSigterm)
{
    const int port = launch({QStringLiteral("--pace"), QStringLiteral("5")});
    ASSERT_GT(port, 0) << process.readAllStandardError().toStdString();
    auto plc = station(port);
    QSignalSpy marks(plc.get(), &SimaticComponent::MarkData);
    ASSERT_TRUE(QTest::qWaitFor([&marks] { return marks.count() >= 3; }, 10000));
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().contains("beendet"));
    ASSERT_TRUE(QTest::qWaitFor([&plc] { return plc->linkState() == 0; }, 10000));
}

// Started directly rather than through launch, since both programs exit before printing a port: a
// bad option exits 2 with the usage text, an unreadable jobs file exits 1 and names the path.
TEST_F(PlcSimProcess, RefusesBadCallsAndUnreadableJobs)
{
    struct Case {
        QStringList args;
        int exitCode;
        const char* error;
    };
    const Case cases[] = {
        {{QStringLiteral("--pace"), QStringLiteral("fast")}, 2, "Aufruf: tessano-plcsim"},
        {{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--jobs"), QStringLiteral("/nonexistent/jobs.json")},
         1, "/nonexistent/jobs.json"},
    };
    for (const Case& c : cases) {
        process.start(QStringLiteral(TESSANO_PLCSIM), c.args);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
        const QByteArray err = process.readAllStandardError();
        EXPECT_TRUE(err.contains(c.error)) << err.toStdString();
    }
}

} // namespace

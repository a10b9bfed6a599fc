// The demonstration run: its folder, the line's pallets, and the bounded run of the program.
#include "CPrintList.h"
#include "CSettings.h"
#include "ClockPort.h"
#include "DemoAckLog.h"
#include "DemoCodeClock.h"
#include "DemoFolder.h"
#include "DemoLine.h"
#include "FixedText.h"
#include "InkJetParams.h"
#include "SettingsIo.h"
#include "SettingsStore.h"
#include "SimRandom.h"
#include "SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Demo options with only the marking and the central-server flag set; every other field keeps its
// default.
CommandLine::Demo demoWith(CommandLine::DemoMarking marking, bool server = false)
{
    CommandLine::Demo demo;
    demo.marking = marking;
    demo.server = server;
    return demo;
}

class DemoFolderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The demo folder is a subfolder of the temporary directory that does not exist yet; tests
    // create it where they need it.
    DemoFolder folder{dir.path() + QStringLiteral("/demo")};
    SystemClock clock;
};

TEST_F(DemoFolderTest, SettingsMakeASimulatedStationAndKeepOtherKeys)
{
    // The settings written before preparing include a port and a component that the demo
    // overwrites, and a key that it must keep.
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    {
        SettingsStore before(folder.settingsFile());
        before.writeInt(QStringLiteral("Ports"), QStringLiteral("ScannerPort"), 7);
        before.writeInt(QStringLiteral("Scanner"), QStringLiteral("Max Errors"), 9);
        before.writeText(QStringLiteral("Components"), QStringLiteral("Scanner"), QStringLiteral("serial"));
        ASSERT_TRUE(before.commit().isEmpty());
    }
    // prepareSettings returns an empty string on success and an error text otherwise.
    ASSERT_EQ(folder.prepareSettings(), QString());

    CSettings settings;
    InkJetParams inkjet{};
    SettingsStore store(folder.settingsFile());
    ASSERT_EQ(LoadSettings(settings, inkjet, store), QString());
    // The scanner port was 7 before preparing and is now 1, while Max Errors keeps its 9.
    EXPECT_EQ(settings.ScannerPort, 1);
    EXPECT_EQ(settings.MaxErrors, 9);
    EXPECT_EQ(settings.AppType, 0);
    EXPECT_EQ(settings.RelaisType, 2);
    EXPECT_EQ(settings.InkjetType, 2);
    EXPECT_NE(inkjet.port, 0);
    EXPECT_EQ(settings.InputFromScanner, 1);
    EXPECT_EQ(settings.UseIPTalk, 0);
    // Every listed device component is simulated; the database uses the local sqlite backend.
    for (const char* component : {"Scanner", "Simatic", "M600", "Zebra", "Relais", "Apci", "IPTalk"})
        EXPECT_EQ(settings.component(component), "sim") << component;
    EXPECT_EQ(settings.component("Database"), "sqlite");
    // The state, ticket and label paths and the database name all point into the demo folder, and
    // preparing creates the ticket folder.
    EXPECT_EQ(QString::fromStdString(settings.SavePath), folder.stateFile());
    EXPECT_EQ(QString::fromStdString(settings.PdfFolder), folder.ticketFolder());
    EXPECT_EQ(QString::fromStdString(settings.LabelPngFolder), folder.labelFolder());
    EXPECT_EQ(QString::fromStdString(settings.DefaultDB), DemoFolder::databaseName());
    EXPECT_TRUE(QDir(folder.ticketFolder()).exists());
}

TEST_F(DemoFolderTest, CentralServerDemoAsksTheServerOverTcpAndSwitchesBack)
{
    // Each load reads the settings file anew, so the effect of a second prepareSettings on the
    // same folder is seen.
    const auto load = [this] {
        CSettings settings;
        InkJetParams inkjet{};
        SettingsStore store(folder.settingsFile());
        EXPECT_EQ(LoadSettings(settings, inkjet, store), QString());
        return settings;
    };
    // With the central-server flag, IP talk is switched on over TCP to the local host, while the
    // database name stays the demo's.
    ASSERT_EQ(folder.prepareSettings(demoWith(CommandLine::DemoMarking::Inkjet, true)), QString());
    CSettings server = load();
    EXPECT_EQ(server.UseIPTalk, 1);
    EXPECT_EQ(server.RemoteIP, "127.0.0.1");
    EXPECT_EQ(server.component("IPTalk"), "tcp");
    EXPECT_EQ(QString::fromStdString(server.DefaultDB), DemoFolder::databaseName());

    // Preparing the same folder again without the flag must turn IP talk off and return it to
    // simulation.
    ASSERT_EQ(folder.prepareSettings(demoWith(CommandLine::DemoMarking::Inkjet, false)), QString());
    CSettings plain = load();
    EXPECT_EQ(plain.UseIPTalk, 0);
    EXPECT_EQ(plain.component("IPTalk"), "sim");
}

TEST_F(DemoFolderTest, LabelDemoIsAStationWithoutInkjetAndSwitchesBack)
{
    // ASSERT inside a lambda returns only from the lambda, so a load failure is recorded and the
    // test goes on.
    const auto load = [this](CSettings& settings, InkJetParams& inkjet) {
        SettingsStore store(folder.settingsFile());
        ASSERT_EQ(LoadSettings(settings, inkjet, store), QString());
    };
    // Label marking means no inkjet (type 0, port 0). Instead the label printer is on, with a
    // port, one copy per code, simulated, and writing PNGs to the label folder.
    ASSERT_EQ(folder.prepareSettings(demoWith(CommandLine::DemoMarking::Label)), QString());
    CSettings label;
    InkJetParams labelInkjet{};
    load(label, labelInkjet);
    EXPECT_EQ(label.InkjetType, 0);
    EXPECT_EQ(labelInkjet.port, 0);
    EXPECT_EQ(label.ZebraDrucker, 1);
    EXPECT_NE(label.EtiketPort, 0);
    EXPECT_EQ(label.ZebraPrintCount, 1);
    EXPECT_EQ(label.component("Zebra"), "sim");
    EXPECT_EQ(QString::fromStdString(label.LabelPngFolder), folder.labelFolder());

    // The same folder as an inkjet demo again: the label printer is off.
    ASSERT_EQ(folder.prepareSettings(demoWith(CommandLine::DemoMarking::Inkjet)), QString());
    CSettings inkjet;
    InkJetParams params{};
    load(inkjet, params);
    EXPECT_EQ(inkjet.InkjetType, 2);
    EXPECT_NE(params.port, 0);
    EXPECT_EQ(inkjet.ZebraDrucker, 0);
}

TEST_F(DemoFolderTest, DatabaseIsSetUpOnceAndThenLeftAlone)
{
    // prepareDatabase needs the database folder to exist.
    ASSERT_TRUE(QDir().mkpath(folder.databaseFolder()));
    ASSERT_EQ(folder.prepareDatabase(clock), QString());

    SqliteDatabase db(folder.databaseFolder(), &clock);
    db.SetDatabaseName(DemoFolder::databaseName());
    ASSERT_EQ(db.OpenDirect(false), IDatabase::StatusConnected);
    std::vector<int32_t> jobs;
    ASSERT_TRUE(db.ReadJobNumbers(100, jobs));
    // The first preparation must have filled in at least one job.
    ASSERT_FALSE(jobs.empty());

    // A job of the operator's own stays; nothing is filled in twice.
    ProductionRecord own;
    own.jobNumber = 99001;
    ASSERT_TRUE(db.UpsertJob(own));
    // A second preparation must leave existing data alone: the job count grows only by the one job
    // added, and that job comes last.
    ASSERT_EQ(folder.prepareDatabase(clock), QString());
    std::vector<int32_t> after;
    ASSERT_TRUE(db.ReadJobNumbers(100, after));
    EXPECT_EQ(after.size(), jobs.size() + 1);
    EXPECT_EQ(after.back(), 99001);
}

TEST(DemoLinePallets, FirstPackageOfEveryPalletIsReadable)
{
    std::set<uint32_t> seeds;
    // For each of 300 pallets on one date, the options must keep the first package readable, give
    // every pallet a different seed, cover exactly one pallet, and put at most 10 packages in a
    // quarter hour.
    for (int index = 0; index < 300; ++index) {
        const LineSimulatorOptions o = DemoLine::palletOptions(index, 300, QDate(2024, 5, 17), 24);
        // The first chance() draw from the pallet's seed decides whether the first package is a
        // misread; any seed that draws a misread fails here.
        EXPECT_FALSE(SimRandom(o.seed).chance(o.misreadRate)) << index;
        seeds.insert(o.seed);
        EXPECT_EQ(o.pallets, 1);
        EXPECT_LE(o.packagesPerQuarterHour, 10);  // more would repeat a code within its quarter hour
    }
    // 300 distinct seeds, so no two pallets repeat the same random sequence.
    EXPECT_EQ(seeds.size(), 300u);
}

TEST(DemoLinePallets, APalletTakesTheQuarterHoursItsCodesFill)
{
    const int perQuarter = DemoLine::palletOptions(0, 300, QDate(2024, 5, 17), 0).packagesPerQuarterHour;
    // quartersOf rounds up: three quarters' worth of packages needs 3, one package more needs 4,
    // and one or even zero packages still take one quarter.
    EXPECT_EQ(DemoLine::quartersOf(perQuarter * 3), 3);
    EXPECT_EQ(DemoLine::quartersOf(perQuarter * 3 + 1), 4);
    EXPECT_EQ(DemoLine::quartersOf(1), 1);
    EXPECT_EQ(DemoLine::quartersOf(0), 1);
}

// The codes of a pallet never run past midnight into the first quarter hours of the same
// date, which the day's first pallets have printed already.
TEST(DemoCodeClock, PalletsFollowEachOtherAndStartTheNextDayWhenTheyWouldNotFit)
{
    using T = DemoCodeClock::CodeTime;
    const QDate day(2024, 5, 17);
    const QDate next(2024, 5, 18);
    const struct {
        T free;
        int quarters;
        T start;
        T after;
    } cases[] = {
        {{day, 24}, 3, {day, 24}, {day, 27}},
        {{day, 93}, 3, {day, 93}, {next, 0}},   // ends at midnight
        {{day, 94}, 3, {next, 0}, {next, 3}},   // would run past it
        {{day, 95}, 96, {next, 0}, {QDate(2024, 5, 19), 0}},
        {{QDate(2024, 12, 31), 95}, 2, {QDate(2025, 1, 1), 0}, {QDate(2025, 1, 1), 2}},
    };
    // A day has quarter hours 0 to 95. 93 + 3 = 96 ends exactly at midnight and keeps its start,
    // while 94 + 3 would pass it and moves to the next day's 0. 96 quarters fill a whole day, and
    // the year turns over the same way.
    for (const auto& c : cases) {
        const T start = DemoCodeClock::startOf(c.free, c.quarters);
        EXPECT_EQ(start, c.start) << c.free.quarterHour << "+" << c.quarters;
        EXPECT_EQ(DemoCodeClock::after(start, c.quarters), c.after) << c.free.quarterHour << "+" << c.quarters;
    }
}

// A restarted demo (after a kill) goes on after the last pallet of the run before, even when
// that ran ahead of the time of day; a clock that is later than the file wins.
TEST(DemoCodeClock, RestartGoesOnAfterTheLastReservedQuarterHour)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Codezeit.txt"));
    const QDateTime morning(QDate(2024, 5, 17), QTime(6, 10));  // quarter hour 24
    {
        DemoCodeClock first(file, morning);
        // With no file yet, the clock starts at the current quarter hour, 24.
        EXPECT_EQ(first.next(), (DemoCodeClock::CodeTime{morning.date(), 24}));
        bool kept = false;
        // Reserving 4 quarters returns the free time 24 and reports kept as true; the next
        // reservation of 3 then starts at 24 + 4 = 28.
        EXPECT_EQ(first.reserve(4, &kept), (DemoCodeClock::CodeTime{morning.date(), 24}));
        EXPECT_TRUE(kept);
        EXPECT_EQ(first.reserve(3), (DemoCodeClock::CodeTime{morning.date(), 28}));
    }
    // A new clock on the same file a minute later goes on at 28 + 3 = 31, ahead of the time of
    // day.
    DemoCodeClock again(file, morning.addSecs(60));
    EXPECT_EQ(again.next(), (DemoCodeClock::CodeTime{morning.date(), 31}));

    // At 0:20 on the next day the time of day, quarter hour 1, is later than the saved one, so it
    // is used.
    DemoCodeClock nextDay(file, QDateTime(QDate(2024, 5, 18), QTime(0, 20)));
    EXPECT_EQ(nextDay.next(), (DemoCodeClock::CodeTime{QDate(2024, 5, 18), 1}));

    // An empty file, non-numeric text, quarter hour 96 and month 13 are each ignored, and the
    // clock falls back to the time of day.
    for (const char* content : {"", "kaputt", "2024-05-17 96\n", "2024-13-01 5\n"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        EXPECT_EQ(DemoCodeClock(file, morning).next(), (DemoCodeClock::CodeTime{morning.date(), 24})) << content;
    }
}

// The crash test's record: each package of a saved stack once per run, readable at once.
TEST(DemoAckLog, NamesEachSavedPackageOnceAndPassesItOnAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("acks.log"));
    DemoAckLog log(path);
    // open takes an optional place for an error text; nullptr when none is wanted.
    ASSERT_TRUE(log.open(nullptr));
    CPrintList stack;
    // Appends one package with the given code, a fixed job 41001 and count 1 to the stack.
    const auto add = [&stack](const char* code) {
        BarcodeFields f{};
        f.jobNumber = 41001;
        f.day = 17;
        f.month = 5;
        f.packageCount = 1;
        fixedtext::set(f.codeText, code);
        stack.Add(f, 0, 0);
    };
    // Reads the log back while it is still open, so each write must already have reached the file.
    const auto lines = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    };
    add("240517300314100145");
    log.saved(stack);
    add("240517300314100145");  // a no-read bridged with the last code: a package of its own
    log.saved(stack);
    log.saved(stack);
    EXPECT_EQ(lines(), QStringList({QStringLiteral("240517300314100145\t41001\t1"),
                                    QStringLiteral("240517300314100145\t41001\t2")}));

    // A directory in the place of the log file makes open fail with an error text; saved()
    // afterwards must do nothing.
    QFile blocked(dir.filePath(QStringLiteral("dir")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dir")));
    DemoAckLog nowhere(blocked.fileName());
    QString error;
    EXPECT_FALSE(nowhere.open(&error));
    EXPECT_FALSE(error.isEmpty());
    nowhere.saved(stack);  // nothing to write to: nothing happens
}

struct RunCase {
    const char* name;
    // Extra command-line options appended to the demo arguments.
    std::vector<const char*> options;
    bool labels;  // the simulated label printer marks the packages
};

class DemoRun : public ::testing::TestWithParam<RunCase> {};

// The run command's headless run: the program on its demo folder for a few seconds.
TEST_P(DemoRun, BoundedRunFillsAPalletAndLeavesItsOutput)
{
    const RunCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString demo = root.filePath(QStringLiteral("demo"));
    for (const char* sub : {"run", "config", "state", "data"})
        ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(sub)));
    // The XDG locations point into the temporary root, so the program's runtime, config, state and
    // data files land there. The runtime directory gets owner-only permissions, as the XDG rules
    // require.
    QFile::setPermissions(root.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), root.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    // Both variables are removed, so the run depends only on the options given here.
    env.remove(QStringLiteral("TESSANO_CONFIG"));
    env.remove(QStringLiteral("TESSANO_TEST_AUTOCLOSE"));
    QProcess tessano;
    tessano.setProcessEnvironment(env);
    tessano.setProcessChannelMode(QProcess::MergedChannels);
    // Demo folder, a 15-second run and pace 100, followed by the case's own options.
    QStringList arguments{QStringLiteral("--demo"),         QStringLiteral("--demo-dir"),  demo,
                          QStringLiteral("--demo-seconds"), QStringLiteral("15"),          QStringLiteral("--demo-pace"),
                          QStringLiteral("100")};
    for (const char* option : c.options)
        arguments << QString::fromLatin1(option);
    tessano.start(QStringLiteral(TESSANO_EXECUTABLE), arguments);
    ASSERT_TRUE(tessano.waitForStarted(10000));
    // Allows up to 120 s for the program to end by itself; the output is read before any kill so a
    // failure can show it.
    const bool ended = tessano.waitForFinished(120000);
    const std::string output = tessano.readAll().toStdString();
    if (!ended)
        tessano.kill();
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(tessano.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(tessano.exitCode(), 0) << output;

    const DemoFolder folder(demo);
    // A screenshot wider than 400 px, a non-empty state file and at least one ticket PDF are the
    // run's required output.
    const QImage picture(folder.screenshotFile());
    EXPECT_GT(picture.width(), 400) << output;
    EXPECT_GT(QFileInfo(folder.stateFile()).size(), 0) << output;
    EXPECT_FALSE(QDir(folder.ticketFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty()) << output;

    // The first pallet went to the database whole: every package the line brought, once.
    const SystemClock clock;
    SqliteDatabase db(folder.databaseFolder(), &clock);
    db.SetDatabaseName(DemoFolder::databaseName());
    ASSERT_EQ(db.OpenDirect(false), IDatabase::StatusConnected);
    std::vector<std::pair<uint32_t, int>> pallets;
    // Collects the job number and package count of every stored pallet; the first pallet must hold
    // exactly its job's packages per pallet.
    ASSERT_TRUE(db.ReadPallets([&](const CPrintList& pallet, const QString&) {
        pallets.emplace_back(pallet.jobNumber, pallet.CountPackages(false));
    }));
    ASSERT_FALSE(pallets.empty()) << output;
    ProductionRecord first;
    first.jobNumber = static_cast<int32_t>(pallets.front().first);
    ASSERT_EQ(db.ReadJob(first), 1);
    EXPECT_EQ(pallets.front().second, first.packagesPerPallet) << output;

    // A picture of every label (the copies of a code share one); none on an inkjet station.
    const QStringList labels = QDir(folder.labelFolder()).entryList({QStringLiteral("*.png")}, QDir::Files);
    // Inkjet and direct-line runs must leave the label folder empty.
    if (!c.labels) {
        EXPECT_TRUE(labels.isEmpty()) << output;
        return;
    }
    // At least one PNG per package of the first pallet, and the first picture must have a
    // plausible label size.
    EXPECT_GE(labels.size(), first.packagesPerPallet) << output;
    const QImage label(QDir(folder.labelFolder()).filePath(labels.first()));
    EXPECT_GT(label.width(), 400) << labels.first().toStdString();
    EXPECT_GT(label.height(), 200) << labels.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Marking, DemoRun,
                         ::testing::Values(RunCase{"Inkjet", {}, false},
                                           RunCase{"Label", {"--demo-marking", "label"}, true},
                                           RunCase{"DirectLine", {"--demo-line", "direct"}, false}),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

} // namespace

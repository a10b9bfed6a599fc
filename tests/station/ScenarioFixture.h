#pragma once
// Whole stations on a real production database made for the test (SQLite; PostgreSQL where a
// test asks for it and a server is there): simulated devices,
// a scripted operator, fake timers and a state file in a temporary folder. A test can run
// a second station on the same settings, state file and database (a restart).
#include "StationFixture.h"

#include "BarcodeCodec.h"
#include "DatabaseFactory.h"
#include "PostgresDatabase.h"
#include "FormTimers.h"
#include "Latin1.h"
#include "StationAreas.h"
#include "SimApci.h"
#include "SimM600.h"
#include "SimScanner.h"
#include "SqlDatabase.h"

#include <QElapsedTimer>
#include <QFile>

#include <unistd.h>

namespace scenario {

constexpr int kJob = 41001;            // "PA-7001231", 50 plates per package
constexpr int kSameProductJob = 41003; // same process order under another job number
constexpr int kOtherProductJob = 42001;
constexpr int kUnknownJob = 49999;
constexpr int kMachine = 3;
constexpr int kStation = 7;
inline const char* kStoredBatch = "C240517007";  // stored for quarter hour 30 of job 41001

// A package code of 17.05.2024: YY MM DD QQ NN D JJJJJ.
inline QString code(int quarterHour, int job = kJob, int machine = kMachine, int digit = 1)
{
    return QString::asprintf("240517%02d%02d%d%05d", quarterHour, machine, digit, job);
}

// The same package with its two check digits.
inline QString longCode(int quarterHour, int job = kJob, int machine = kMachine)
{
    const QByteArray first = code(quarterHour, job, machine).toLatin1();
    return QString::fromLatin1(first) + QString::asprintf("%02d", BarcodeCheckNumberOf(first.constData()));
}

// The real database, failing on demand the way a database does that answers with errors,
// or gone altogether (the server away: no session, and none to be had until it is back).
class FlakyDatabase final : public IDatabase {
public:
    FlakyDatabase(std::unique_ptr<SqlDatabase> db, std::shared_ptr<bool> failing,
                  std::shared_ptr<bool> gone = std::make_shared<bool>(false))
        : db(std::move(db)), failing(std::move(failing)), gone(std::move(gone))
    {
    }
    void SetStatusHandler(StatusFn fn) override
    {
        status = fn;
        db->SetStatusHandler(std::move(fn));
    }
    void SetDatabaseName(const QString& name) override { db->SetDatabaseName(name); }
    long OpenSession(long mode) override
    {
        if (!*gone) {
            sessionLost = false;
            return db->OpenSession(mode);
        }
        sessionLost = true;
        if (status)
            status(StatusFailed);
        return 0;
    }
    // As a real session: the loss shows once an operation has failed on it, and the
    // session stays lost until a new one is opened.
    bool IsConnected() override { return !sessionLost && db->IsConnected(); }
    bool GetConnectionCode(char* buf, std::size_t size) override
    {
        return !down() && db->GetConnectionCode(buf, size);
    }
    bool MayConfigure() override { return !down() && db->MayConfigure(); }
    long ReadStationRecord(MachineRecord& r) override { return down() ? 0 : db->ReadStationRecord(r); }
    bool ReloadStationTexts(MachineRecord& r) override { return !down() && db->ReloadStationTexts(r); }
    short GetStationCount() override { return down() ? kShortFailure : db->GetStationCount(); }
    short ReadStationTable(MachineRecord* e, short n) override
    {
        return down() ? kShortFailure : db->ReadStationTable(e, n);
    }
    short ReadJob(ProductionRecord& r) override
    {
        if (!down())
            return db->ReadJob(r);
        r.dbState = 0;
        return 0;
    }
    short FindJob(ProductionRecord& r) override { return down() ? kShortFailure : db->FindJob(r); }
    long FillArticle(ProductionRecord& r) override { return down() ? kLongFailure : db->FillArticle(r); }
    short ReadBatch(BarcodeFields& f) override
    {
        if (!down())
            return db->ReadBatch(f);
        fixedtext::set(f.batch, {});
        return kShortFailure;
    }
    short CreateBatch(BarcodeFields& f) override { return down() ? kShortFailure : db->CreateBatch(f); }
    short StorePrintList(CPrintList& l) override { return down() ? kShortFailure : db->StorePrintList(l); }
    QString AboutText() const override { return db->AboutText(); }
    QString LastError() const override { return db->LastError(); }

private:
    bool down()
    {
        if (*gone)
            sessionLost = true;
        return *failing || sessionLost;
    }

    std::unique_ptr<SqlDatabase> db;
    std::shared_ptr<bool> failing;
    std::shared_ptr<bool> gone;
    StatusFn status;
    bool sessionLost = false;
};

} // namespace scenario

class ScenarioTest : public ::testing::Test {
protected:
    // One run of the station program: its own form, operator, frame, timers and document.
    struct Station {
        FormModel form;
        ScriptedOperatorUi ui;
        RecordingFramePort frame;
        FakeTimerPort timers;
        FixedClock clock;
        QStringList documentMessages;
        CTessanoDoc doc{[this](const QString& m) { documentMessages << m; }};
        std::unique_ptr<CTessanoView> view;

        ProductionState& state() { return view->state(); }
        QueueModel& queue() { return view->queue(); }
        StationComponents& components() { return view->components(); }
        StationAreas& path() { return view->areas(); }
        const ControlState& control(Control c) const { return form.state(c); }
        SimScanner& scanner() { return *simOf<SimScanner>(components().scanner); }
        SimM600& m600() { return *simOf<SimM600>(components().m600); }
        SimApci& ioBoard() { return *simOf<SimApci>(components().ioBoard); }
        // Error boxes shown so far, by text.
        QStringList errorBoxes()
        {
            processPosted();
            QStringList texts;
            for (const auto& n : ui.takeNotices())
                texts << n.text;
            return texts;
        }
    };

    // The production database on SQLite; "postgres" runs it on the server of
    // scripts/with-postgres.sh (TESSANO_TEST_PG=1), and the test is skipped without one.
    explicit ScenarioTest(const char* backendName = "sqlite") : backend(QString::fromLatin1(backendName))
    {
        settings.SavePath = dir.filePath(QStringLiteral("Tessano.tsn")).toStdString();
        settings.ScannerPort = 1;
        settings.AppType = 0;
        settings.InkjetType = 2;  // M600
        settings.InkJetPort = 1;
        settings.RelaisType = 2;  // the I/O board starts and halts the machine
        settings.M600ApciPort = 3;
        settings.UseCheckSum = 1;
        settings.MaxErrors = 3;
        settings.TessanoID = scenario::kStation;
        settings.AppNr = scenario::kStation;
        params.machine.machineNumber = scenario::kStation;
        params.port = 1;
        dbName = onPostgres() ? QStringLiteral("tst_linie_%1_%2").arg(getpid()).arg(++counter)
                              : QStringLiteral("linie_%1").arg(++counter);
        settings.DefaultDB = dbName.toStdString();

        DatabaseFactory::Options options;
        options.dataDir = dir.filePath(QStringLiteral("db"));
        options.timers = &dbTimers;
        options.clock = &clock;
        factory = DatabaseFactory(options);
        if (backendAvailable())
            seedDatabase();
    }

    void SetUp() override
    {
        if (!backendAvailable())
            GTEST_SKIP() << "PostgreSQL needs TESSANO_TEST_PG=1 (scripts/with-postgres.sh)";
    }

    void TearDown() override
    {
        if (!onPostgres() || !backendAvailable())
            return;
        stations.clear();  // their sessions end before the database goes
        QString error;
        EXPECT_TRUE(PostgresDatabase::DropDatabase(dbName, error)) << error.toStdString();
    }

    bool onPostgres() const { return backend == QLatin1String("postgres"); }
    bool backendAvailable() const
    {
        return !onPostgres() || qEnvironmentVariable("TESSANO_TEST_PG") == QLatin1String("1");
    }

    // A connection of its own to the test's database, as a tool or another station has it.
    std::unique_ptr<SqlDatabase> openDatabase()
    {
        auto db = factory.CreateSql(backend);
        db->SetDatabaseName(dbName);
        EXPECT_EQ(db->OpenDirect(false), IDatabase::StatusConnected) << db->LastError().toStdString();
        return db;
    }

    // Runs the event loop until `done` holds (a PostgreSQL session opens on the server's
    // answer, not within the call); false after ten seconds.
    static bool settle(const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        processPosted();
        return true;
    }

    void seedDatabase()
    {
        auto admin = factory.CreateSql(backend);
        admin->SetDatabaseName(dbName);
        ASSERT_EQ(admin->OpenDirect(true), IDatabase::StatusConnected) << admin->LastError().toStdString();
        ASSERT_TRUE(admin->InitSchema()) << admin->LastError().toStdString();
        const auto job = [](int number, const char* order, const char* article) {
            ProductionRecord j;
            j.jobNumber = number;
            toFixed(j.processOrder, QString::fromLatin1(order));
            toFixed(j.articleNumber, QStringLiteral("TP-0300-1030"));
            toFixed(j.articleText, QString::fromUtf8(article));
            j.plateFormat1 = 1030;
            j.plateFormat2 = 790;
            j.platesPerPackage = 50;
            j.packagesPerPallet = 30;
            return j;
        };
        ProductionRecord article = job(0, "", "Thermoplatte 1030");
        MachineRecord station;
        station.machineNumber = scenario::kStation;
        toFixed(station.name, QStringLiteral("Linie 7"));
        BarcodeFields stored;
        stored.jobNumber = scenario::kJob;
        stored.year = 24;
        stored.month = 5;
        stored.day = 17;
        stored.quarterHour = 30;
        stored.machineNo = scenario::kMachine;
        stored.codeDigit = 1;
        toFixed(stored.codeText, scenario::code(30));
        toFixed(stored.batch, QString::fromLatin1(scenario::kStoredBatch));
        const bool seeded = admin->Transaction([&] {
            return admin->UpsertArticle(article)
                   && admin->UpsertJob(job(scenario::kJob, "PA-7001231", "Thermoplatte 1030"))
                   && admin->UpsertJob(job(scenario::kSameProductJob, "PA-7001231", "Thermoplatte 1030"))
                   && admin->UpsertJob(job(scenario::kOtherProductJob, "PA-8000001", "Offsetplatte 745"))
                   && admin->UpsertStation(station) && admin->CreateBatch(stored) == 0
                   && admin->UpsertUser(admin->CurrentLogin(), QStringLiteral("AB"), true);
        });
        ASSERT_TRUE(seeded) << admin->LastError().toStdString();
    }

    // Starts a station program; with ready, the database is connected and the M600 has
    // completed its initialisation before the test goes on.
    Station& run(bool ready = true)
    {
        auto s = std::make_unique<Station>();
        Station& st = *s;
        StationContext ctx{settings, params, emergencyMode, st.form, st.ui, &st.frame, st.timers, st.clock, st.doc,
                           {}, {}, {}, {}, {}};
        ctx.workingDir = dir.path();
        ctx.configDir = dir.path();
        LinxMessages::WriteDefaultFile(LinxMessages::filePathIn(dir.path()));
        ctx.createDatabase = [this]() -> std::unique_ptr<IDatabase> {
            if (!bindDatabase)
                return nullptr;
            return std::make_unique<scenario::FlakyDatabase>(factory.CreateSql(backend), dbFailing, dbGone);
        };
        ctx.printPort = printPort;
        if (adjustContext)
            adjustContext(ctx);
        st.view = std::make_unique<CTessanoView>(ctx);
        st.view->OnInitialUpdate();
        processPosted();
        if (ready && bindDatabase && !*dbGone) {
            EXPECT_TRUE(settle([&st] { return st.view->components().database.IsConnected(); }));
        }
        if (ready) {
            EXPECT_EQ(st.view->components().database.IsConnected(), bindDatabase);
            // The M600 initialises 4 s after the connection and then reports its progress.
            st.timers.fire(formtimer::M600Init);
            st.timers.advance(5000);
            processPosted();
            EXPECT_TRUE(st.state().inkjetInitialised);
        }
        stations.push_back(std::move(s));
        return st;
    }

    // The program ends without a pallet change (power cut, restart).
    void end(Station& st) { st.view.reset(); }

    QString statePath() const { return QString::fromStdString(settings.SavePath); }
    QString backupPath() const { return CTessanoDoc::BackupPath(statePath()); }
    QByteArray fileBytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The list a file holds, as a new station would read it.
    CPrintList fileList(const QString& path) const
    {
        CPrintList list;
        CTessanoDoc reader;
        EXPECT_TRUE(reader.Load(path, list)) << path.toStdString();
        return list;
    }

    QString backend;
    QTemporaryDir dir;
    CSettings settings;
    InkJetParams params;
    bool emergencyMode = false;
    FixedClock clock;
    FakeTimerPort dbTimers;
    DatabaseFactory factory;
    QString dbName;
    std::shared_ptr<bool> dbFailing = std::make_shared<bool>(false);
    std::shared_ptr<bool> dbGone = std::make_shared<bool>(false);  // the server away
    bool bindDatabase = true;  // false: the station has no database component
    PrintPort* printPort = nullptr;  // null: nothing can be printed
    // Last changes to the context before a station is made (devices, windows).
    std::function<void(StationContext&)> adjustContext;
    std::vector<std::unique_ptr<Station>> stations;
    static inline int counter = 0;
};

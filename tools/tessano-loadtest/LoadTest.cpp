/*
 * Runs the whole load test and reports on it. run first sends one probe station without pallets to
 * learn the database name from the central server, then reads the job numbers from that database
 * directly. It then starts one thread per station, each LoadStation writing into its own result
 * slot, and waits for all of them. Afterwards it pools the timings into percentile spreads and
 * derives pallets per second from the earliest work start to the latest work end. Finally it reads
 * every pallet of the table back to check that numbers are unique and that this run's pallets were
 * stored once under the numbers reported; text and json render the report.
 */
#include "LoadTest.h"

#include "DatabaseFactory.h"
#include "LoadStation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace {

// The time in milliseconds and the process id, both in base 36. The id goes into every pallet
// title, so this run's pallets can be told apart from earlier runs in the same table.
QString newRunId()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch(), 36) + QLatin1Char('-')
           + QString::number(QCoreApplication::applicationPid(), 36);
}

// The jobs of the database, read once for all stations.
std::vector<int32_t> readJobs(const LoadTest::Options& o, const QString& name, QString& error)
{
    DatabaseFactory::Options options;
    options.dataDir = o.dataDir;
    std::unique_ptr<SqlDatabase> db = DatabaseFactory(options).CreateSql(o.backend);
    std::vector<int32_t> jobs;
    if (!db) {
        error = QStringLiteral("unbekanntes Backend %1").arg(o.backend);
        return jobs;
    }
    db->SetDatabaseName(name);
    // A failed open or read leaves the backend's error text, and an empty job list gets an error
    // of its own, so run never hands the stations an empty list.
    if (db->OpenDirect(false) != IDatabase::StatusConnected || !db->ReadJobNumbers(3, jobs))
        error = db->LastError();
    else if (jobs.empty())
        error = QStringLiteral("keine Aufträge in %1 (tessano-cli db demo)").arg(name);
    return jobs;
}

// Asks the server once, as a station does, which database the stations will use.
QString databaseFromServer(const LoadTest::Options& o, QString& error)
{
    LoadStationSetup probe;
    // Index -1 and no pallets: the probe only fetches the name, opens a database session and
    // announces itself, and work then finishes at once with ok set.
    probe.index = -1;
    probe.serverHost = o.serverHost;
    probe.serverPort = o.serverPort;
    probe.backend = o.backend;
    probe.pallets = 0;
    probe.timeoutMs = 10000;
    LoadStationResult result;
    QThread thread;
    // Created without a parent so it can move to the thread; the deleteLater connection below
    // takes care of it.
    auto* station = new LoadStation(probe, result);
    station->moveToThread(&thread);
    // A station without pallets: the name, and a first connection to that database.
    QObject::connect(&thread, &QThread::started, station, [station] { station->start(); });
    // quit() is thread-safe; a queued call would wait for this thread, which waits below.
    QObject::connect(station, &LoadStation::finished, &thread, &QThread::quit, Qt::DirectConnection);
    QObject::connect(&thread, &QThread::finished, station, &QObject::deleteLater);
    thread.start();
    // Blocks until finished quits the thread, so result is read only after the station has stopped
    // writing to it.
    thread.wait();
    // A received name counts as success even if the probe's database session then failed; only a
    // missing name returns the error.
    if (!result.dbName.isEmpty())
        return result.dbName;
    error = result.error;
    return {};
}

} // namespace

// Takes the samples by value so it can sort its own copy; with no samples it returns count 0 and
// the default values.
LoadTest::Spread LoadTest::spread(std::vector<double> samples)
{
    Spread s;
    s.count = static_cast<int>(samples.size());
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    // Nearest-rank percentile: with 10 samples p50 is rank ceil(5) = 5, the fifth smallest, and
    // p99 is rank ceil(9.9) = 10, the largest. The clamp keeps the rank within 1 to size before
    // the index is taken.
    const auto at = [&samples](double q) {
        const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(samples.size())));
        return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
    };
    s.p50 = at(0.50);
    s.p99 = at(0.99);
    s.max = samples.back();
    return s;
}

LoadTest::Report LoadTest::run(const Options& o)
{
    Report report;
    report.stations = o.stations;
    const QString runId = newRunId();

    QString error;
    report.dbName = databaseFromServer(o, error);
    if (report.dbName.isEmpty()) {
        report.problems << QStringLiteral("Zentralrechner: %1").arg(error);
        return report;
    }
    const std::vector<int32_t> jobs = readJobs(o, report.dbName, error);
    if (jobs.empty()) {
        report.problems << QStringLiteral("Datenbank %1: %2").arg(report.dbName, error);
        return report;
    }

    const QDate today = QDate::currentDate();
    // One result per station, sized before any thread starts, so the references handed to the
    // stations stay valid; the vector must not grow while the stations run.
    std::vector<LoadStationResult> results(static_cast<std::size_t>(o.stations));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < o.stations; ++i) {
        LoadStationSetup setup;
        setup.index = i;
        setup.runId = runId;
        setup.serverHost = o.serverHost;
        setup.serverPort = o.serverPort;
        setup.backend = o.backend;
        setup.dataDir = o.dataDir;
        setup.pallets = o.pallets;
        setup.packages = o.packages;
        setup.jobs = jobs;
        setup.day = today;
        setup.timeoutMs = o.timeoutMs;
        auto thread = std::make_unique<QThread>();
        auto* station = new LoadStation(std::move(setup), results[static_cast<std::size_t>(i)]);
        station->moveToThread(thread.get());
        QObject::connect(thread.get(), &QThread::started, station, [station] { station->start(); });
        QObject::connect(station, &LoadStation::finished, thread.get(), &QThread::quit, Qt::DirectConnection);
        QObject::connect(thread.get(), &QThread::finished, station, &QObject::deleteLater);
        threads.push_back(std::move(thread));
    }
    // No thread starts until every station is set up, so the stations begin close together.
    for (auto& t : threads)
        t->start();
    for (auto& t : threads)
        t->wait();
    threads.clear();  // each station object went with its thread

    std::vector<double> names, readJobs, readBatches, stores;
    LoadStationResult::Clock::time_point first = LoadStationResult::Clock::time_point::max();
    LoadStationResult::Clock::time_point last{};
    // What the stations were told: title -> pallet number.
    QHash<QString, int32_t> handedOver;
    for (int i = 0; i < o.stations; ++i) {
        const LoadStationResult& r = results[static_cast<std::size_t>(i)];
        // A failed station adds no timings and no pallets, and takes no part in the time span.
        if (!r.ok) {
            ++report.stationsFailed;
            report.problems << QStringLiteral("Station %1: %2").arg(i).arg(r.error);
            continue;
        }
        names.push_back(r.nameMs);
        readJobs.insert(readJobs.end(), r.readJobMs.begin(), r.readJobMs.end());
        readBatches.insert(readBatches.end(), r.readBatchMs.begin(), r.readBatchMs.end());
        stores.insert(stores.end(), r.storeMs.begin(), r.storeMs.end());
        // The span runs from the earliest work start to the latest work end among successful
        // stations; fetching the name and opening the database fall outside it.
        first = std::min(first, r.workStart);
        last = std::max(last, r.workEnd);
        report.storeFailures += r.storeFailures;
        if (r.storeFailures > 0)
            report.problems << QStringLiteral("Station %1: %2 Übergaben gescheitert: %3")
                                   .arg(i).arg(r.storeFailures).arg(r.lastStoreError);
        for (const LoadStationResult::Stored& s : r.stored)
            handedOver.insert(LoadStation::palletTitle(runId, i, s.pallet), s.palletNumber);
    }
    // Counts the pallets reported as stored: 4 stations with 5 pallets each and no failures give
    // 20.
    report.palletsStored = static_cast<int>(handedOver.size());
    report.nameFetch = spread(std::move(names));
    report.readJob = spread(std::move(readJobs));
    report.readBatch = spread(std::move(readBatches));
    report.store = spread(std::move(stores));
    // With no successful station, first stays at max and last at its default, so no rate is
    // computed and nothing is divided by zero; 20 pallets over 4.0 s give 5.0 pallets/s.
    if (last > first) {
        report.seconds = std::chrono::duration<double>(last - first).count();
        report.palletsPerSecond = report.palletsStored / report.seconds;
    }

    // Read back: every pallet number once in the whole table, and this run's pallets each
    // exactly once under the number the station was given.
    DatabaseFactory::Options options;
    options.dataDir = o.dataDir;
    std::unique_ptr<SqlDatabase> db = DatabaseFactory(options).CreateSql(o.backend);
    db->SetDatabaseName(report.dbName);
    std::set<int32_t> numbers;
    QHash<QString, int> seen;
    const QString runPrefix = QStringLiteral("LT %1 ").arg(runId);
    const bool read = db->OpenDirect(false) == IDatabase::StatusConnected
                      && db->ReadPallets([&](const CPrintList& pallet, const QString&) {
                             // Checked for every pallet in the table, other runs' pallets
                             // included, because a pallet number must not appear twice anywhere in
                             // the table.
                             if (!numbers.insert(pallet.palletCode).second)
                                 report.problems << QStringLiteral("Palettennummer %1 mehrfach vergeben").arg(pallet.palletCode);
                             const QString title = QString::fromLatin1(pallet.ticketTitle);
                             // Only this run's pallets go on to the checks below. The prefix ends
                             // with a space, so a run id that begins another run's id does not
                             // match.
                             if (!title.startsWith(runPrefix))
                                 return;
                             if (++seen[title] > 1)
                                 report.problems << QStringLiteral("%1 mehrfach gespeichert").arg(title);
                             // The checks exclude one another: a pallet stored under the wrong
                             // number is not also checked for its package count.
                             const auto it = handedOver.constFind(title);
                             if (it == handedOver.constEnd())
                                 report.problems << QStringLiteral("%1 gespeichert, aber der Station als gescheitert gemeldet")
                                                        .arg(title);
                             else if (*it != pallet.palletCode)
                                 report.problems << QStringLiteral("%1: Nummer %2 gespeichert, %3 gemeldet")
                                                        .arg(title).arg(pallet.palletCode).arg(*it);
                             else if (static_cast<int>(pallet.entries.size()) != o.packages)
                                 report.problems << QStringLiteral("%1: %2 statt %3 Pakete")
                                                        .arg(title).arg(pallet.entries.size()).arg(o.packages);
                         });
    if (!read) {
        report.problems << QStringLiteral("Paletten nicht lesbar: %1").arg(db->LastError());
        return report;
    }
    // A pallet reported as stored but never read back is missing; titles read back twice were
    // already reported above.
    for (auto it = handedOver.constBegin(); it != handedOver.constEnd(); ++it)
        if (!seen.contains(it.key()))
            report.problems << QStringLiteral("%1 (Nummer %2) fehlt in der Datenbank").arg(it.key()).arg(*it);
    return report;
}

QString LoadTest::text(const Report& r)
{
    // Fixed column widths keep the four timing lines aligned under one another.
    const auto line = [](const char* what, const Spread& s) {
        return QStringLiteral("  %1 %2 Aufrufe, p50 %3 ms, p99 %4 ms, max %5 ms\n")
            .arg(QString::fromUtf8(what).leftJustified(15))
            .arg(s.count, 6)
            .arg(s.p50, 8, 'f', 2)
            .arg(s.p99, 8, 'f', 2)
            .arg(s.max, 8, 'f', 2);
    };
    QString out = QStringLiteral("%1 Stationen an Datenbank %2: %3 Paletten in %4 s = %5 Paletten/s\n")
                      .arg(r.stations)
                      .arg(r.dbName)
                      .arg(r.palletsStored)
                      .arg(r.seconds, 0, 'f', 2)
                      .arg(r.palletsPerSecond, 0, 'f', 1);
    out += line("Datenbankname", r.nameFetch);
    out += line("ReadJob", r.readJob);
    out += line("ReadBatch", r.readBatch);
    out += line("StorePrintList", r.store);
    if (r.ok())
        out += QStringLiteral("  geprüft: jede Palettennummer einmalig, jede Palette genau einmal gespeichert\n");
    // At most 20 problems are printed and the rest are counted in one line, so 25 problems give 20
    // lines plus '... und 5 weitere'.
    for (const QString& p : r.problems.mid(0, 20))
        out += QStringLiteral("  FEHLER: ") + p + QLatin1Char('\n');
    if (r.problems.size() > 20)
        out += QStringLiteral("  ... und %1 weitere\n").arg(r.problems.size() - 20);
    return out;
}

QString LoadTest::json(const Report& r)
{
    const auto spreadJson = [](const Spread& s) {
        return QJsonObject{{QStringLiteral("count"), s.count},
                           {QStringLiteral("p50_ms"), s.p50},
                           {QStringLiteral("p99_ms"), s.p99},
                           {QStringLiteral("max_ms"), s.max}};
    };
    const QJsonObject o{{QStringLiteral("stations"), r.stations},
                        {QStringLiteral("stations_failed"), r.stationsFailed},
                        {QStringLiteral("database"), r.dbName},
                        {QStringLiteral("pallets_stored"), r.palletsStored},
                        {QStringLiteral("store_failures"), r.storeFailures},
                        {QStringLiteral("seconds"), r.seconds},
                        {QStringLiteral("pallets_per_second"), r.palletsPerSecond},
                        {QStringLiteral("name_fetch"), spreadJson(r.nameFetch)},
                        {QStringLiteral("read_job"), spreadJson(r.readJob)},
                        {QStringLiteral("read_batch"), spreadJson(r.readBatch)},
                        {QStringLiteral("store_print_list"), spreadJson(r.store)},
                        {QStringLiteral("ok"), r.ok()},
                        {QStringLiteral("problems"), r.problems.size()}};
    // Only the number of problems goes into the JSON; their texts appear only in the text form.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

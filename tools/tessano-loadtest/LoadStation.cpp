/*
 * Drives one simulated station through a chain of callbacks on its own thread. start connects the
 * IP link and sends the code 05 request; onLine takes the code 06 reply and calls openDatabase.
 * The status handler set in openDatabase leads to onStatus, which sends the announcements and then
 * runs work synchronously. Every way out goes through fail or finish, which set done once,
 * disconnect the link and emit finished, and the done flag makes later replies, timeouts and
 * status calls do nothing. A non-empty result.dbName marks that the name arrived and silences the
 * connection-closed and timeout failures.
 */
#include "LoadStation.h"

#include "CServerConnect.h"
#include "DatabaseFactory.h"
#include "FixedText.h"
#include "Latin1.h"
#include "QtTimerPort.h"
#include "TcpIPTalk.h"

#include <QMetaObject>
#include <QTimer>

namespace {

// Gives milliseconds as a fraction, so database calls shorter than a millisecond still show in the
// spreads.
double msSince(LoadStationResult::Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(LoadStationResult::Clock::now() - start).count();
}

// The demo database's early-shift batches lie on these quarter hours of machine 3.
constexpr int kFirstQuarterHour = 24;
// With k % kQuarterHours the packages cycle through quarter hours 24 to 39, and package 16 reuses
// quarter hour 24.
constexpr int kQuarterHours = 16;
constexpr int kMachine = 3;

} // namespace

LoadStation::LoadStation(LoadStationSetup s, LoadStationResult& r) : setup(std::move(s)), result(r) {}

LoadStation::~LoadStation() = default;

QString LoadStation::palletTitle(const QString& runId, int station, int pallet)
{
    return QStringLiteral("LT %1 S%2 P%3").arg(runId).arg(station).arg(pallet);
}

void LoadStation::start()
{
    timers = std::make_unique<QtTimerPort>();
    link = std::make_unique<TcpIPTalk>(5000);
    connect(link.get(), &IPTalkComponent::DataReceived, this,
            [this](const QByteArray& data, int16_t, int16_t) { onLine(data); });
    // A closed link is a failure only before the name arrives; after that the station no longer
    // needs the server connection.
    connect(link.get(), &IPTalkComponent::ConnectionClosed, this, [this](int16_t reason) {
        if (result.dbName.isEmpty())
            fail(reason == IPTalkComponent::kConnectFailed ? QStringLiteral("keine Verbindung zum Zentralrechner")
                                                          : QStringLiteral("Zentralrechner hat die Verbindung beendet"));
    });
    // The timeout covers only the wait for the database name. Once dbName is set the timer does
    // nothing, and after finish the done check in fail stops it.
    QTimer::singleShot(setup.timeoutMs, this, [this] {
        if (result.dbName.isEmpty())
            fail(QStringLiteral("keine Antwort des Zentralrechners"));
    });
    // asked is taken before Connect, so nameMs includes connecting as well as waiting for the
    // reply.
    asked = LoadStationResult::Clock::now();
    // A non-zero return means the connection could not be started, and the request is then never
    // sent.
    if (link->Connect(setup.serverHost, setup.serverPort) != 0) {
        fail(QStringLiteral("ungültige Serveradresse"));
        return;
    }
    send(5, QStringLiteral("DB-name?"));
}

void LoadStation::send(int code, const QString& payload)
{
    const QByteArray line = CServerConnect::formatLine(code, payload);
    link->Send(line, static_cast<int16_t>(line.size()));
}

// The station's own reading of a reply: code 06 with a valid database name.
void LoadStation::onLine(const QByteArray& line)
{
    // Every other reply is ignored, and so is any code 06 after the first.
    if (done || !result.dbName.isEmpty() || CServerConnect::replyCode(line) != 6)
        return;
    const std::optional<QString> name = CServerConnect::databaseNameOf(line);
    if (!name) {
        fail(QStringLiteral("ungültiger Datenbankname vom Zentralrechner"));
        return;
    }
    result.nameMs = msSince(asked);
    result.dbName = *name;
    // Codes 09 and 02 go out at once; codes 04, 03 and 06 wait in onStatus until the database
    // session is open.
    send(9, QStringLiteral("Tessano"));
    send(2, QStringLiteral("last%1").arg(setup.index));
    openDatabase(*name);
}

void LoadStation::openDatabase(const QString& name)
{
    DatabaseFactory::Options options;
    options.timers = timers.get();
    options.dataDir = setup.dataDir;
    // Each station builds its own database object with its own timers, so no two stations share a
    // connection.
    db = DatabaseFactory(options).CreateSql(setup.backend);
    if (!db) {
        fail(QStringLiteral("unbekanntes Backend %1").arg(setup.backend));
        return;
    }
    // The outcome may come from inside OpenSession; take it up afterwards.
    db->SetStatusHandler([this](long status) {
        QMetaObject::invokeMethod(this, [this, status] { onStatus(status); }, Qt::QueuedConnection);
    });
    db->SetDatabaseName(name);
    db->OpenSession(1);
}

void LoadStation::onStatus(long status)
{
    if (done)
        return;
    // Any non-zero status counts as failure and is reported with the backend's last error text.
    if (status != 0) {
        fail(QStringLiteral("Datenbank %1: %2").arg(result.dbName, db->LastError()));
        return;
    }
    // Zero-filled so the buffer holds a terminated text even if GetConnectionCode writes nothing
    // into it.
    char code[32] = {};
    db->GetConnectionCode(code, sizeof code);
    send(4, QStringLiteral("Last %1").arg(setup.index));
    send(3, fromFixed(code));
    send(6, result.dbName);
    // work runs to its end inside this call and blocks the station's event loop, so line and timer
    // events wait until finish.
    work();
}

void LoadStation::work()
{
    result.workStart = LoadStationResult::Clock::now();
    for (int pallet = 0; pallet < setup.pallets; ++pallet) {
        // Stations start at different jobs and walk the list cyclically: with three jobs, station
        // 1's pallets use jobs[1], jobs[2], jobs[0], jobs[1] and so on. The modulo needs a
        // non-empty jobs list.
        const int32_t job = setup.jobs.at(static_cast<std::size_t>(setup.index + pallet) % setup.jobs.size());
        ProductionRecord record;
        record.jobNumber = job;
        auto t = LoadStationResult::Clock::now();
        db->ReadJob(record);
        result.readJobMs.push_back(msSince(t));

        CPrintList list;
        list.jobNumber = static_cast<uint32_t>(job);
        // 1000 plus the station index gives each station its own machine number.
        list.machineNumber = static_cast<uint32_t>(1000 + setup.index);
        list.packagesPerPallet = setup.packages;
        list.platesPerPackage = record.platesPerPackage;
        list.format1 = static_cast<uint32_t>(record.plateFormat1);
        list.format2 = static_cast<uint32_t>(record.plateFormat2);
        fixedtext::set(list.articleNumber, fixedtext::view(record.articleNumber));
        fixedtext::set(list.articleText, fixedtext::view(record.articleText));
        toFixed(list.ticketTitle, palletTitle(setup.runId, setup.index, pallet));
        for (int k = 0; k < setup.packages; ++k) {
            BarcodeFields f;
            f.jobNumber = job;
            f.year = setup.day.year() % 100;
            f.month = setup.day.month();
            f.day = setup.day.day();
            f.quarterHour = kFirstQuarterHour + k % kQuarterHours;
            f.machineNo = kMachine;
            f.codeDigit = 1;
            f.codeKind = 1;
            // The code text is year, month, day, quarter hour and machine as two digits each, then
            // the code digit, then the job as five digits; quarter hour 24 on machine 3 puts 2403
            // in the middle.
            toFixed(f.codeText, QStringLiteral("%1%2%3%4%5%6%7")
                                    .arg(f.year, 2, 10, QLatin1Char('0'))
                                    .arg(f.month, 2, 10, QLatin1Char('0'))
                                    .arg(f.day, 2, 10, QLatin1Char('0'))
                                    .arg(f.quarterHour, 2, 10, QLatin1Char('0'))
                                    .arg(f.machineNo, 2, 10, QLatin1Char('0'))
                                    .arg(f.codeDigit)
                                    .arg(f.jobNumber, 5, 10, QLatin1Char('0')));
            t = LoadStationResult::Clock::now();
            db->ReadBatch(f);
            result.readBatchMs.push_back(msSince(t));
            // Set after ReadBatch, so these fields hold the package's own values whatever the
            // lookup left in f; sequence numbers run from 1 to packages.
            f.sequenceNo = k + 1;
            f.packageCount = 1;
            f.done = 1;
            list.entries.push_back(f);
        }
        list.lastSequenceNo = setup.packages;
        list.entryCount = setup.packages;

        t = LoadStationResult::Clock::now();
        const short stored = db->StorePrintList(list);
        result.storeMs.push_back(msSince(t));
        // Only stored pallets are recorded, with the pallet number the database put into
        // list.palletCode; a failure is counted, and only the last error text is kept.
        if (stored == 0) {
            result.stored.push_back({pallet, list.palletCode});
        } else {
            ++result.storeFailures;
            result.lastStoreError = db->LastError();
        }
    }
    result.workEnd = LoadStationResult::Clock::now();
    // ok is true even when some stores failed, because those failures are reported through
    // storeFailures.
    result.ok = true;
    finish();
}

void LoadStation::fail(const QString& why)
{
    if (done)
        return;
    result.ok = false;
    result.error = why;
    finish();
}

void LoadStation::finish()
{
    if (done)
        return;
    // done is set before Disconnect, so a ConnectionClosed raised during it reaches fail, finds
    // done set and changes nothing.
    done = true;
    if (link)
        link->Disconnect();
    emit finished();
}

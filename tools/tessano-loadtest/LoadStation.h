#pragma once
// One simulated station of the load test, on its own thread with its own event loop: it
// asks the central server for its database over the station's IP link, connects with the
// real database component, announces itself, then packs pallets: the job is read, every
// package's batch looked up, and each full pallet handed over with StorePrintList. The
// times of the database calls and the pallet numbers it got go into its result.
#include <QDate>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class QtTimerPort;
class SqlDatabase;
class TcpIPTalk;

struct LoadStationSetup {
    int index = 0;
    QString runId;  // marks this run's pallets in the database
    QString serverHost;
    quint16 serverPort = 1042;
    QString backend;  // "postgres" or "sqlite"
    QString dataDir;  // SQLite files
    int pallets = 5;
    int packages = 30;
    std::vector<int32_t> jobs;
    QDate day;  // the packages' production day
    int timeoutMs = 30000;
};

struct LoadStationResult {
    using Clock = std::chrono::steady_clock;
    bool ok = false;
    QString error;
    QString dbName;
    double nameMs = 0;  // request sent to database name received
    std::vector<double> readJobMs;
    std::vector<double> readBatchMs;
    std::vector<double> storeMs;
    struct Stored {
        int pallet;
        int32_t palletNumber;
    };
    std::vector<Stored> stored;
    int storeFailures = 0;
    QString lastStoreError;
    Clock::time_point workStart{};
    Clock::time_point workEnd{};
};

class LoadStation final : public QObject {
    Q_OBJECT
public:
    // `result` belongs to the caller and is written until finished() is emitted.
    LoadStation(LoadStationSetup setup, LoadStationResult& result);
    ~LoadStation() override;

    // Runs on the station's thread.
    void start();

    // The pallet's mark in the ticket title: run, station and pallet.
    static QString palletTitle(const QString& runId, int station, int pallet);

signals:
    void finished();

private:
    void onLine(const QByteArray& line);
    void openDatabase(const QString& name);
    void onStatus(long status);
    void work();
    void send(int code, const QString& payload);
    void fail(const QString& why);
    void finish();

    LoadStationSetup setup;
    LoadStationResult& result;
    std::unique_ptr<QtTimerPort> timers;
    std::unique_ptr<TcpIPTalk> link;
    std::unique_ptr<SqlDatabase> db;
    LoadStationResult::Clock::time_point asked{};
    bool done = false;
};

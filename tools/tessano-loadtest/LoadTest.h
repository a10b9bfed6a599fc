#pragma once
// Many stations on one central server and one production database: runs N simulated
// stations at once (one thread each, see LoadStation), then reads back every pallet and
// checks that each pallet number is unique and each handed-over pallet is stored exactly
// once. Reports the spread of the ReadBatch and StorePrintList times and the pallets
// stored per second.
#include <QString>
#include <QStringList>

#include <vector>

class LoadTest {
public:
    struct Options {
        int stations = 10;
        int pallets = 5;    // per station
        int packages = 30;  // per pallet
        QString serverHost = QStringLiteral("127.0.0.1");
        quint16 serverPort = 1042;
        QString backend = QStringLiteral("postgres");
        QString dataDir;     // SQLite files
        int timeoutMs = 60000;
    };

    struct Spread {
        int count = 0;
        double p50 = 0;
        double p99 = 0;
        double max = 0;
    };

    struct Report {
        int stations = 0;
        int stationsFailed = 0;
        int palletsStored = 0;
        int storeFailures = 0;
        double seconds = 0;  // first pallet begun to last pallet handed over
        double palletsPerSecond = 0;
        Spread nameFetch;
        Spread readJob;
        Spread readBatch;
        Spread store;
        QString dbName;
        QStringList problems;  // failed stations, failed hand-overs, duplicates, lost pallets
        bool ok() const { return problems.isEmpty(); }
    };

    static Report run(const Options& options);
    static Spread spread(std::vector<double> samples);
    // One line per figure, for people; and the whole report as one JSON object.
    static QString text(const Report& report);
    static QString json(const Report& report);
};

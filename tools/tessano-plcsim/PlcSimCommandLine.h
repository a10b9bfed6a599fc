#pragma once
// The options of tessano-plcsim: where it listens, the line it plays (jobs, pace, seed,
// stackers) and the faults it shows on request.
#include "PlcLineServer.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

class PlcSimCommandLine {
public:
    struct Options {
        PlcLineServerOptions server;
        QString jobsFile;   // empty: server.jobs holds the demo database's jobs
        int stopAfter = 0;  // end once this many events were written and acknowledged
        bool verbose = false;
        bool help = false;
        bool version = false;
    };
    struct Result {
        Options options;
        QString error;  // empty: usable
    };

    // `args` without the program name. `now` gives the production date and quarter hour
    // unless --date and --quarter-hour name them.
    static Result parse(const QStringList& args, const QDateTime& now);
    static QString usage();

    // The jobs of the demo database (tessano-cli db demo) with their pallet sizes.
    static std::vector<LineJob> demoJobs();
    // A JSON file: [{"job": 41001, "machine": 3, "packagesPerPallet": 30}, ...].
    static std::vector<LineJob> readJobs(const QString& path, QString& error);
};

#pragma once
// A plausible production database for demonstrations and trials: four stations, printing-
// plate articles, jobs finishing over the coming days, batches for today's early shift and
// users (the current login may configure). Written in one transaction; running it again
// restores the demo rows and leaves everything else alone.
#include <QString>

class ClockPort;
class SqlDatabase;

class DemoData {
public:
    struct Counts {
        int stations = 0;
        int articles = 0;
        int jobs = 0;
        int batches = 0;
        int users = 0;
    };

    // db must be open with its schema. False (with db.LastError()) when anything failed.
    static bool Fill(SqlDatabase& db, const ClockPort& clock, Counts* counts = nullptr);
};

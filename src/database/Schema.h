#pragma once
// The production database's tables. One description serves SQLite and PostgreSQL: only
// INTEGER and TEXT columns, CHECK constraints and ON CONFLICT, which both understand alike.
// Dates are stored as local time text "YYYY-MM-DD HH:MM:SS", as the records carry them.
#include <vector>

class Schema {
public:
    enum class Dialect { Sqlite, Postgres };

    // The version this program works with. Version 1 lacks the pallets' hand-over key and,
    // on PostgreSQL, the pallet-number sequence; it is brought up when a database is opened.
    static constexpr int kVersion = 2;

    // The tables of version 1 and its seed rows, in order; CREATE ... IF NOT EXISTS, so
    // safe to run again. upgradeStatements then bring them to kVersion.
    static const std::vector<const char*>& createStatements();
    // From version 1 to kVersion, run in one transaction that holds the version row.
    static const std::vector<const char*>& upgradeStatements(Dialect dialect);
};

#pragma once
// The production database's tables. One description serves SQLite and PostgreSQL: only
// INTEGER and TEXT columns, CHECK constraints and ON CONFLICT, which both understand alike.
// Dates are stored as local time text "YYYY-MM-DD HH:MM:SS", as the records carry them.
#include <vector>

class Schema {
public:
    static constexpr int kVersion = 1;

    // CREATE ... IF NOT EXISTS statements and the seed rows, in order; safe to run again.
    static const std::vector<const char*>& createStatements();
};

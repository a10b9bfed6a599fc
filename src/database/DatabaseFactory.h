#pragma once
// Creates the database implementation named in section "Components", key "Database":
// "sqlite" (embedded, the default) or "postgres". An unknown name gives nullptr, and the
// station reports that it could not bind the component.
#include "SqlDatabase.h"

#include <QStringList>

#include <memory>

class ClockPort;
class TimerPort;

class DatabaseFactory {
public:
    struct Options {
        QString dataDir;                   // SQLite files; empty: the default data folder
        TimerPort* timers = nullptr;       // PostgreSQL connect timeout
        const ClockPort* clock = nullptr;  // time stamps of stored rows; null: system clock
        int sqliteBusyTimeoutMs = 500;
        int pgConnectTimeoutMs = 15000;
    };

    DatabaseFactory() = default;
    explicit DatabaseFactory(Options options) : options(std::move(options)) {}

    std::unique_ptr<IDatabase> Create(const QString& name) const { return CreateSql(name); }
    std::unique_ptr<SqlDatabase> CreateSql(const QString& name) const;
    static QStringList Names();

private:
    Options options;
};

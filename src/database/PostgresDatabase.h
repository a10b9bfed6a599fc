#pragma once
// The shared back-end: a PostgreSQL server through libpq. Host, port, user and password come
// from libpq's own sources (PG* variables, service file, .pgpass); only the database name
// is ours, passed as its own parameter. OpenSession connects without blocking the UI: the
// handshake is driven by socket notifications, bounded by a timeout on the TimerPort.
#include "SqlDatabase.h"

#include <memory>

class QSocketNotifier;
class TimerPort;
struct pg_conn;

class PostgresDatabase final : public SqlDatabase {
public:
    // timers may be null (no connect timeout beyond the operating system's own).
    explicit PostgresDatabase(TimerPort* timers = nullptr, const ClockPort* clock = nullptr,
                              int connectTimeoutMs = 15000);
    ~PostgresDatabase() override;

    long OpenSession(long mode) override;
    long OpenDirect(bool create) override;
    QString CurrentLogin() override;
    QString AboutText() const override;

    bool IsConnecting() const { return connecting; }

    // Administration through the maintenance database "postgres": drops the named database
    // (closing its sessions). For tools and tests.
    static bool DropDatabase(const QString& name, QString& error);

protected:
    bool exec(const char* sql, const SqlParams& params, SqlResult* result) override;
    const char* beginWriteSql() const override { return "BEGIN"; }
    Schema::Dialect dialect() const override { return Schema::Dialect::Postgres; }
    bool sessionAlive() override;
    void closeSession() override;

private:
    void poll();
    void watch(bool forWriting);
    void finishConnect(long status);

    TimerPort* timers;
    int connectTimeoutMs;
    pg_conn* conn = nullptr;
    bool connecting = false;
    std::unique_ptr<QSocketNotifier> notifier;
    // Bumped by every open and close, so that a late timeout of an earlier attempt is ignored.
    std::shared_ptr<unsigned> attempt = std::make_shared<unsigned>(0);
};

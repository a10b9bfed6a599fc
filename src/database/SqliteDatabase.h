#pragma once
// The embedded back-end: one SQLite file per database name in the station's data folder,
// in WAL mode so that reading never waits for a writer. Statements are prepared once and
// kept for the session. The login is the operating-system account running the station.
#include "SqlDatabase.h"

#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqliteDatabase final : public SqlDatabase {
public:
    // dataDir empty: DefaultDataDir(). busyTimeoutMs bounds the wait for another writer.
    explicit SqliteDatabase(const QString& dataDir = {}, const ClockPort* clock = nullptr,
                            int busyTimeoutMs = 500);
    ~SqliteDatabase() override;

    // $XDG_DATA_HOME/Qorm/Tessano/db
    static QString DefaultDataDir();
    // The file of the database name set last (meaningful only for a valid name).
    QString FilePath() const;

    long OpenSession(long mode) override;
    long OpenDirect(bool create) override;
    QString CurrentLogin() override;
    QString AboutText() const override;

protected:
    bool exec(const char* sql, const SqlParams& params, SqlResult* result) override;
    const char* beginWriteSql() const override { return "BEGIN IMMEDIATE"; }
    Schema::Dialect dialect() const override { return Schema::Dialect::Sqlite; }
    bool sessionAlive() override;
    void closeSession() override;

private:
    struct Statement {
        sqlite3_stmt* stmt = nullptr;
        std::vector<int> bindIndex;  // parameter $k+1 -> bind index
    };
    long open(bool create);
    bool fail(int rc, const char* what);

    QString dataDir;
    int busyTimeoutMs;
    sqlite3* db = nullptr;
    std::unordered_map<std::string, Statement> statements;
};

#pragma once
// A plain connection of the test's own to a test database, beside the component: for what
// an older program, a hand-made old database or another station at the same moment does.
#include <QString>

struct pg_conn;
struct sqlite3;

class RawConnection {
public:
    // SQLite: the database file; PostgreSQL: the database name (server from the PG* variables).
    RawConnection(bool sqlite, const QString& fileOrName);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool isOpen() const { return lite || pg; }
    // Runs one statement and returns the first cell of its first row (empty when none).
    // A failed statement fails the test.
    QString exec(const char* sql);

private:
    sqlite3* lite = nullptr;
    pg_conn* pg = nullptr;
};

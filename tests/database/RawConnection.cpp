/*
 * Opens a second connection to a test database, beside the component under test, either as an
 * SQLite file or through libpq, and runs single statements on it. The constructor sets one of the
 * two handles or, on failure, neither, and records a non-fatal gtest failure. exec picks its path
 * by which handle is set and fails the test on a bad statement. The destructor closes whichever
 * handle is open.
 */
#include "RawConnection.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

RawConnection::RawConnection(bool sqlite, const QString& fileOrName)
{
    if (sqlite) {
        // Opened without the create flag, so the file must already exist; a handle allocated
        // despite the error is closed before it is cleared.
        if (sqlite3_open_v2(fileOrName.toUtf8().constData(), &lite, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(lite);
            sqlite3_close_v2(lite);
            lite = nullptr;
            return;
        }
        // Waits for the component's write transaction as a second station's process would.
        sqlite3_busy_timeout(lite, 20000);
        return;
    }
    const QByteArray name = fileOrName.toUtf8();
    const char* keys[] = {"dbname", nullptr};
    const char* values[] = {name.constData(), nullptr};
    // Only the database name is given, and expand_dbname 0 keeps the name from being read as a
    // connection string. libpq returns a connection object even on failure, and that object must
    // be finished.
    pg = PQconnectdbParams(keys, values, 0);
    if (PQstatus(pg) != CONNECTION_OK) {
        ADD_FAILURE() << PQerrorMessage(pg);
        PQfinish(pg);
        pg = nullptr;
    }
}

RawConnection::~RawConnection()
{
    if (lite)
        sqlite3_close_v2(lite);
    if (pg)
        PQfinish(pg);
}

QString RawConnection::exec(const char* sql)
{
    QString first;
    if (lite) {
        sqlite3_stmt* stmt = nullptr;
        // Only the first statement in sql is prepared; any text after it is ignored.
        if (sqlite3_prepare_v2(lite, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(lite);
            return first;
        }
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW && sqlite3_column_count(stmt) > 0)
            first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        // The remaining rows are stepped through so the statement runs to completion; anything
        // other than SQLITE_DONE at the end fails the test.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE)
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(lite);
        sqlite3_finalize(stmt);
        return first;
    }
    // Neither handle is set when the constructor failed.
    if (!pg) {
        ADD_FAILURE() << "no connection for: " << sql;
        return first;
    }
    PGresult* r = PQexec(pg, sql);
    const ExecStatusType status = PQresultStatus(r);
    // A query with rows gives its first cell, a command without rows gives an empty string, and
    // any other status fails the test.
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0)
        first = QString::fromUtf8(PQgetvalue(r, 0, 0));
    else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
    PQclear(r);
    return first;
}

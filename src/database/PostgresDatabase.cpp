/*
 * Connects the program to a PostgreSQL server through libpq and runs its statements. OpenSession
 * starts a non-blocking handshake: watch puts a QSocketNotifier on the libpq socket, each
 * notification calls poll, and poll either watches again or ends the attempt through
 * finishConnect. A TimerPort timer can end the same attempt with a timeout. The shared attempt
 * counter is bumped on every open, finish and close, so a timer left from an earlier attempt sees
 * a different value and does nothing. OpenDirect and DropDatabase connect blocking instead, and
 * use the database "postgres" for creating and dropping. exec sends parameterised statements,
 * copies the rows into SqlResult and sorts failures into busy or failed.
 */
#include "PostgresDatabase.h"

#include "TimerPort.h"

#include <QSocketNotifier>

#include <libpq-fe.h>

#include <vector>

namespace {

// Only what must hold for our use; host, port, user, password, SSL and the rest stay with
// libpq's own sources. expand_dbname is 0, so a name is never read as connection text.
class ConnParams {
public:
    // Copying is deleted because the copied pointer vectors would still point into the source
    // object's storage.
    ConnParams(const ConnParams&) = delete;
    ConnParams& operator=(const ConnParams&) = delete;
    explicit ConnParams(const QString& dbname)
    {
        add("dbname", dbname.toUtf8());
        add("client_encoding", "UTF8");
        add("fallback_application_name", "tessano");
        // A dead peer must end a statement within seconds, not after the kernel's minutes.
        add("keepalives", "1");
        add("keepalives_idle", "10");
        add("keepalives_interval", "5");
        add("keepalives_count", "3");
        add("tcp_user_timeout", "15000");
        // The arrays end with a null key and value, which tells libpq where the parameter list
        // stops.
        keys.push_back(nullptr);
        values.push_back(nullptr);
    }
    const char* const* keyArray() const { return keys.data(); }
    const char* const* valueArray() const { return values.data(); }

private:
    void add(const char* key, const QByteArray& value)
    {
        // The value is copied into storage first and values points into that copy, so every
        // pointer stays valid for as long as this object lives, through the connect call that
        // reads it.
        storage.push_back(value);
        keys.push_back(key);
        values.push_back(storage.back().constData());
    }
    std::vector<QByteArray> storage;  // QByteArray data stays put when the vector grows
    std::vector<const char*> keys;
    std::vector<const char*> values;
};

// Server notices ("already exists, skipping", the reason for a closed session) would go to
// stderr; what matters reaches lastError through the results.
void ignoreNotice(void*, const char*) {}

QString errorOf(const PGconn* c)
{
    // PQerrorMessage needs a connection object; a null PGconn means libpq could not allocate one.
    return c ? QString::fromUtf8(PQerrorMessage(c)).trimmed() : QStringLiteral("libpq: kein Speicher");
}

PGconn* connectBlocking(const QString& dbname, QString& error)
{
    ConnParams p(dbname);
    PGconn* c = PQconnectdbParams(p.keyArray(), p.valueArray(), 0);
    if (!c || PQstatus(c) != CONNECTION_OK) {
        error = QStringLiteral("Keine Verbindung zur Datenbank '%1': %2").arg(dbname, errorOf(c));
        // A connection object that failed still has to be finished so that libpq frees it.
        PQfinish(c);
        return nullptr;
    }
    PQsetNoticeProcessor(c, ignoreNotice, nullptr);
    return c;
}

// Runs one administrative command; name is a checked identifier, quoted by libpq.
bool adminCommand(PGconn* c, const QByteArray& sql, QString& error)
{
    PGresult* r = PQexec(c, sql.constData());
    // Both statuses count as success: DDL reports COMMAND_OK, and a command that returns rows
    // reports TUPLES_OK.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    return ok;
}

QByteArray quotedIdentifier(PGconn* c, const QString& name)
{
    const QByteArray raw = name.toUtf8();
    char* quoted = PQescapeIdentifier(c, raw.constData(), static_cast<size_t>(raw.size()));
    // If escaping fails, the result is empty text, and the command built from it is left without a
    // name.
    const QByteArray result(quoted ? quoted : "");
    PQfreemem(quoted);
    return result;
}

QString badNameText(const QString& name)
{
    // The name is cut to 64 characters, so an overlong bad name cannot flood the message.
    return QStringLiteral("Ungültiger Datenbankname: '%1'. Erlaubt sind 1 bis 31 Zeichen A-Z, a-z, 0-9 und _.")
        .arg(name.left(64));
}

} // namespace

PostgresDatabase::PostgresDatabase(TimerPort* timerPort, const ClockPort* clock, int timeoutMs)
    : SqlDatabase(clock), timers(timerPort), connectTimeoutMs(timeoutMs)
{
}

PostgresDatabase::~PostgresDatabase()
{
    closeSession();
}

QString PostgresDatabase::AboutText() const
{
    QString server = QStringLiteral("nicht verbunden");
    // Host and port are shown only for a connection whose handshake is complete.
    if (conn && !connecting)
        server = QStringLiteral("%1:%2").arg(QString::fromUtf8(PQhost(conn)), QString::fromUtf8(PQport(conn)));
    return QStringLiteral("Tessano Produktionsdatenbank\nPostgreSQL (libpq %1)\nServer: %2")
        .arg(PQlibVersion())
        .arg(server);
}

QString PostgresDatabase::CurrentLogin()
{
    SqlResult r;
    if (!exec("SELECT session_user", {}, &r) || r.rowCount() != 1)
        return {};
    return r.text(0, 0);
}

long PostgresDatabase::OpenSession(long /*mode*/)
{
    // Closing first drops any older connection and bumps attempt, so a pending timer from before
    // is ignored.
    closeSession();
    failureKind = StatusFailed;
    if (!IsValidName(dbName)) {
        lastError = badNameText(dbName);
        reportStatus(StatusBadName);
        return StatusBadName;
    }
    ConnParams p(dbName);
    conn = PQconnectStartParams(p.keyArray(), p.valueArray(), 0);
    if (!conn || PQstatus(conn) == CONNECTION_BAD) {
        lastError = QStringLiteral("Keine Verbindung zur Datenbank '%1': %2").arg(dbName, errorOf(conn));
        finishConnect(StatusFailed);
        return StatusFailed;
    }
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    connecting = true;
    // Example: the counter goes from 4 to 5 and mine is 5. When poll reaches OK it bumps the
    // counter to 6, so the timer later finds 6, not 5, and returns. The lambda holds only a weak
    // pointer, so after destruction lock() yields null and nothing runs.
    const unsigned mine = ++*attempt;
    if (timers) {
        std::weak_ptr<unsigned> token = attempt;
        timers->after(connectTimeoutMs, [this, token, mine] {
            const auto current = token.lock();
            if (!current || *current != mine || !connecting)
                return;
            lastError = QStringLiteral("Keine Antwort vom Datenbankserver innerhalb von %1 s.")
                            .arg(connectTimeoutMs / 1000);
            finishConnect(StatusTimeout);
        });
    }
    // libpq: right after the start, wait until the socket is writable.
    watch(true);
    // This status means the attempt has started. The outcome arrives later through reportStatus.
    return StatusConnected;
}

void PostgresDatabase::watch(bool forWriting)
{
    if (notifier) {
        // Replaced from within its own signal: deleted once control is back in the loop.
        notifier->setEnabled(false);
        // Ownership passes to deleteLater because poll may be running inside this notifier's own
        // activated signal.
        notifier.release()->deleteLater();
    }
    // The socket is looked up again on each call rather than kept, since libpq may change it
    // between polling steps.
    const int fd = PQsocket(conn);
    if (fd < 0) {
        lastError = QStringLiteral("Keine Verbindung zur Datenbank '%1': %2").arg(dbName, errorOf(conn));
        finishConnect(StatusFailed);
        return;
    }
    notifier = std::make_unique<QSocketNotifier>(fd, forWriting ? QSocketNotifier::Write : QSocketNotifier::Read);
    // The notifier is the context object, so this connection disappears when the notifier is
    // deleted.
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { poll(); });
}

void PostgresDatabase::poll()
{
    if (!conn || !connecting)
        return;
    // Each call advances the handshake by one step and says whether it next waits for the socket
    // to become readable or writable.
    switch (PQconnectPoll(conn)) {
    case PGRES_POLLING_READING:
        watch(false);
        return;
    case PGRES_POLLING_WRITING:
        watch(true);
        return;
    case PGRES_POLLING_OK:
        // The handshake is done. Watching stops, and bumping attempt voids the timeout before
        // establishSession decides the final status.
        notifier->setEnabled(false);
        notifier.release()->deleteLater();
        connecting = false;
        ++*attempt;
        finishConnect(establishSession());
        return;
    default:
        lastError = QStringLiteral("Keine Verbindung zur Datenbank '%1': %2").arg(dbName, errorOf(conn));
        finishConnect(StatusFailed);
        return;
    }
}

void PostgresDatabase::finishConnect(long status)
{
    // Bumping attempt here also covers a timeout firing on its own attempt, so nothing of that
    // attempt runs again.
    connecting = false;
    ++*attempt;
    if (status != StatusConnected) {
        // lastError is saved and restored around closeSession, so the reason for the failure
        // survives the cleanup.
        const QString why = lastError;
        closeSession();
        lastError = why;
    }
    // reportStatus comes last, after connecting is false and any failed connection is closed, so
    // its receiver sees the final state.
    reportStatus(status);
}

long PostgresDatabase::OpenDirect(bool create)
{
    closeSession();
    failureKind = StatusFailed;
    if (!IsValidName(dbName)) {
        lastError = badNameText(dbName);
        return StatusBadName;
    }
    if (create) {
        QString error;
        // Creating a database needs a session in the existing maintenance database, since the
        // target may not exist yet.
        PGconn* admin = connectBlocking(QStringLiteral("postgres"), error);
        if (!admin) {
            lastError = error;
            return StatusFailed;
        }
        const QByteArray name = dbName.toUtf8();
        const char* values[] = {name.constData()};
        // The name goes in as parameter $1 and is never spliced into the query. The database
        // exists only if exactly one row comes back.
        PGresult* r = PQexecParams(admin, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr,
                                   values, nullptr, nullptr, 0);
        const bool queried = PQresultStatus(r) == PGRES_TUPLES_OK;
        const bool exists = queried && PQntuples(r) == 1;
        if (!queried)
            error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        // CREATE runs only when the lookup worked and found no row. A database that already exists
        // counts as success.
        const bool ok = queried
                        && (exists
                            || adminCommand(admin, "CREATE DATABASE " + quotedIdentifier(admin, dbName)
                                                       + " TEMPLATE template0 ENCODING 'UTF8'",
                                            error));
        PQfinish(admin);
        if (!ok) {
            lastError = QStringLiteral("Kann die Datenbank '%1' nicht anlegen: %2").arg(dbName, error);
            return StatusFailed;
        }
    }
    QString error;
    conn = connectBlocking(dbName, error);
    if (!conn) {
        lastError = error;
        return StatusFailed;
    }
    return StatusConnected;
}

bool PostgresDatabase::DropDatabase(const QString& name, QString& error)
{
    if (!IsValidName(name)) {
        error = badNameText(name);
        return false;
    }
    PGconn* admin = connectBlocking(QStringLiteral("postgres"), error);
    if (!admin)
        return false;
    // WITH (FORCE) ends the other sessions on that database. IF EXISTS makes a missing database a
    // success.
    const bool ok = adminCommand(admin, "DROP DATABASE IF EXISTS " + quotedIdentifier(admin, name) + " WITH (FORCE)",
                                 error);
    PQfinish(admin);
    return ok;
}

bool PostgresDatabase::sessionAlive()
{
    if (!conn || connecting)
        return false;
    // Reading what is waiting notices a server that ended our session (restart,
    // pg_terminate_backend) before the next statement is sent. Never blocks.
    if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE)
        PQconsumeInput(conn);
    if (PQstatus(conn) != CONNECTION_OK) {
        lastError = QStringLiteral("Verbindung zur Datenbank verloren: %1").arg(errorOf(conn));
        closeSession();
        return false;
    }
    return true;
}

void PostgresDatabase::closeSession()
{
    if (notifier) {
        notifier->setEnabled(false);
        notifier.release()->deleteLater();
    }
    connecting = false;
    ++*attempt;
    if (conn) {
        PQfinish(conn);
        conn = nullptr;
    }
    // A closed session also forgets the cached login.
    forgetLogin();
}

bool PostgresDatabase::exec(const char* sql, const SqlParams& params, SqlResult* result)
{
    if (!conn || connecting) {
        lastError = QStringLiteral("Keine Verbindung zur Datenbank.");
        failureKind = StatusFailed;
        return false;
    }
    // numbers holds the decimal text of each integer parameter (42 becomes "42") until
    // PQexecParams returns. A parameter that is neither Int nor Text stays null and goes to the
    // server as SQL NULL.
    std::vector<QByteArray> numbers(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const SqlValue& v = params[i];
        if (v.kind == SqlValue::Kind::Int) {
            numbers[i] = QByteArray::number(v.integer);
            values[i] = numbers[i].constData();
        } else if (v.kind == SqlValue::Kind::Text) {
            values[i] = v.text.constData();
        }
    }
    // With null types the server infers each parameter's type, and every value and result travels
    // in text format.
    PGresult* res = PQexecParams(conn, sql, static_cast<int>(params.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(res);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
        if (result) {
            const int rows = PQntuples(res);
            const int cols = PQnfields(res);
            // Cells are appended row by row, left to right. The null flag is passed separately
            // because NULL and an empty string both have length 0.
            result->clear(cols);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    result->append(PQgetvalue(res, r, c), PQgetlength(res, r, c), PQgetisnull(res, r, c) != 0);
        }
        PQclear(res);
        return true;
    }
    // The SQLSTATE can only be read when a result object exists. Without one, the connection's own
    // message stands in for the error.
    const QByteArray state = res ? QByteArray(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QByteArray();
    lastError = QStringLiteral("PostgreSQL: %1")
                    .arg(res ? QString::fromUtf8(PQresultErrorMessage(res)).trimmed() : errorOf(conn));
    // Lock timeouts, deadlocks and serialisation failures pass; the rest is an error.
    failureKind = (state == "55P03" || state == "40P01" || state == "40001") ? StatusBusy : StatusFailed;
    PQclear(res);
    // A failed statement can also mean the connection is gone. The session is then closed, but its
    // message is kept.
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString why = lastError;
        closeSession();
        lastError = why;
    }
    return false;
}

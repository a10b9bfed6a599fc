#include "SqliteDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>

// An empty folder selects DefaultDataDir(); the folder is created only by open(true), never here.
SqliteDatabase::SqliteDatabase(const QString& folder, const ClockPort* clock, int busyTimeout)
    : SqlDatabase(clock), dataDir(folder.isEmpty() ? DefaultDataDir() : folder), busyTimeoutMs(busyTimeout)
{
}

SqliteDatabase::~SqliteDatabase()
{
    closeSession();
}

QString SqliteDatabase::DefaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Qorm/Tessano/db");
}

QString SqliteDatabase::FilePath() const
{
    return QDir(dataDir).filePath(dbName + QStringLiteral(".sqlite"));
}

QString SqliteDatabase::AboutText() const
{
    return QStringLiteral("Tessano Produktionsdatenbank\nSQLite %1\nOrdner: %2")
        .arg(QString::fromLatin1(sqlite3_libversion()), dataDir);
}

QString SqliteDatabase::CurrentLogin()
{
    // The account, not $USER: an environment variable would let anyone claim another
    // user's configure right.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when no limit is known; 16384 bytes is then used instead.
    std::vector<char> buf(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd pw {};
    passwd* found = nullptr;
    // A lookup error or an account without a passwd entry gives an empty login.
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

// The mode is ignored. Any status other than StatusConnected closes the handle, so a failed schema
// check or login lookup leaves no half-open session; the status is reported either way.
long SqliteDatabase::OpenSession(long /*mode*/)
{
    long status = open(false);
    if (status == StatusConnected)
        status = establishSession();
    if (status != StatusConnected)
        closeSession();
    reportStatus(status);
    return status;
}

// Skips establishSession and reportStatus, so an empty or older-schema file can still be opened
// for InitSchema or UpgradeSchema.
long SqliteDatabase::OpenDirect(bool create)
{
    const long status = open(create);
    if (status != StatusConnected)
        closeSession();
    return status;
}

long SqliteDatabase::open(bool create)
{
    // Closing first drops the cached statements and the remembered login of any earlier database.
    closeSession();
    failureKind = StatusFailed;
    // The name becomes part of the file path, so it is checked before any path is built.
    if (!IsValidName(dbName)) {
        lastError = QStringLiteral("Ungültiger Datenbankname: '%1'. Erlaubt sind 1 bis 31 Zeichen A-Z, a-z, 0-9 und _.")
                        .arg(dbName.left(64));
        return StatusBadName;
    }
    const QString path = FilePath();
    if (create) {
        if (!QDir().mkpath(dataDir)) {
            lastError = QStringLiteral("Kann den Ordner '%1' nicht anlegen.").arg(dataDir);
            return StatusFailed;
        }
    } else if (!QFileInfo::exists(path)) {
        // A session never creates a database: that is "db init"'s job.
        lastError = QStringLiteral("Die Datenbank '%1' gibt es nicht (%2).").arg(dbName, path);
        return StatusNoDatabase;
    }
    // With NOMUTEX, SQLite does not lock the connection itself, so the handle must not be used
    // from two threads at once.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    // SQLite may return a handle even when the open fails; fail reads its message and closeSession
    // releases it.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc, "Öffnen");
        closeSession();
        return StatusFailed;
    }
    // Extended codes carry detail in the high bits, which fail strips with 0xff.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    SqlResult r;
    // The first statement reads the header: a locked or foreign file shows here.
    if (!exec("PRAGMA journal_mode=WAL", {}, &r) || !exec("PRAGMA synchronous=FULL", {}, nullptr)
        || !exec("PRAGMA foreign_keys=ON", {}, nullptr)) {
        // failureKind set by exec tells a locked file (StatusBusy) from a foreign or corrupt one
        // (StatusCorrupt).
        const long status = failureKind;
        closeSession();
        return status;
    }
    return StatusConnected;
}

bool SqliteDatabase::sessionAlive()
{
    if (!db)
        return false;
    // A deleted or replaced file stays readable through the open handle; what is written
    // then would be lost, so the session ends here.
    int moved = 0;
    // A failed file-control query is treated like a moved file.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved) {
        lastError = QStringLiteral("Die Datenbankdatei '%1' wurde entfernt oder ersetzt.").arg(FilePath());
        closeSession();
        return false;
    }
    return true;
}

// Every cached statement is finalized before sqlite3_close_v2; otherwise the close would be
// deferred until they are.
void SqliteDatabase::closeSession()
{
    for (auto& [sql, s] : statements)
        sqlite3_finalize(s.stmt);
    statements.clear();
    if (db) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    forgetLogin();
}

// Always returns false, so callers can write return fail(...).
bool SqliteDatabase::fail(int rc, const char* what)
{
    // For example, SQLITE_BUSY_SNAPSHOT keeps SQLITE_BUSY in its low byte and lands in the busy
    // case.
    const int primary = rc & 0xff;
    const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    lastError = QStringLiteral("SQLite (%1): %2").arg(QString::fromUtf8(what), QString::fromUtf8(text));
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        failureKind = StatusBusy;
        lastError = QStringLiteral("Die Datenbank '%1' ist von einem anderen Programm gesperrt.").arg(dbName);
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        failureKind = StatusCorrupt;
        lastError = QStringLiteral("Die Datei '%1' ist keine oder eine beschädigte Datenbank.").arg(FilePath());
        break;
    default:
        failureKind = StatusFailed;
        break;
    }
    // The file itself is unusable: end the session so that the station sees it.
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_IOERR
        || primary == SQLITE_CANTOPEN)
        closeSession();
    return false;
}

bool SqliteDatabase::exec(const char* sql, const SqlParams& params, SqlResult* result)
{
    if (!db) {
        lastError = QStringLiteral("Keine Verbindung zur Datenbank.");
        failureKind = StatusFailed;
        return false;
    }
    // The cache is keyed by SQL text, so each distinct text is prepared only once per session.
    auto it = statements.find(sql);
    if (it == statements.end()) {
        Statement s;
        const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s.stmt, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc, "Vorbereiten");
        const int count = sqlite3_bind_parameter_count(s.stmt);
        for (int k = 1; k <= count; ++k)
            s.bindIndex.push_back(sqlite3_bind_parameter_index(s.stmt, ("$" + std::to_string(k)).c_str()));
        it = statements.emplace(sql, std::move(s)).first;
    }
    sqlite3_stmt* stmt = it->second.stmt;
    const std::vector<int>& bindIndex = it->second.bindIndex;
    // For example, two values for a statement with three placeholders fail here, before anything
    // is bound.
    if (params.size() != bindIndex.size()) {
        lastError = QStringLiteral("SQLite: %1 Parameter erwartet, %2 erhalten.")
                        .arg(bindIndex.size()).arg(params.size());
        failureKind = StatusFailed;
        return false;
    }
    for (std::size_t k = 0; k < params.size(); ++k) {
        const SqlValue& v = params[k];
        const int slot = bindIndex[k];
        if (v.kind == SqlValue::Kind::Int)
            sqlite3_bind_int64(stmt, slot, v.integer);
        else if (v.kind == SqlValue::Kind::Text)
            sqlite3_bind_text(stmt, slot, v.text.constData(), static_cast<int>(v.text.size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(stmt, slot);
    }
    // clear also sets the column count that rowCount divides by; a statement without columns gives
    // 0 rows.
    if (result)
        result->clear(sqlite3_column_count(stmt));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!result)
            continue;
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            // The type is read before sqlite3_column_text, which converts the value; a NULL gives
            // a null pointer and size 0.
            const bool isNull = sqlite3_column_type(stmt, c) == SQLITE_NULL;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            result->append(text, sqlite3_column_bytes(stmt, c), isNull);
        }
    }
    // Runs on success and on failure alike, so the cached statement is reusable and holds no
    // pointer into params.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // rc is the code that ended the loop; for example, SQLITE_BUSY after the timeout goes to fail.
    if (rc != SQLITE_DONE)
        return fail(rc, "Ausführen");
    return true;
}

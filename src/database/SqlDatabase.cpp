/*
 * Maps fixed-size records for stations, jobs, articles, batches and pallets to and from SQL rows
 * through exec with $n placeholders, and runs on SQLite or PostgreSQL, with dialect() choosing the
 * few statements that differ. establishSession checks the schema version, brings a version 1
 * database up to date, and loads the current login's connection code and configure right;
 * GetConnectionCode, MayConfigure and readJobRow then hand those out. Most reads first check
 * sessionAlive, and every failure leaves its reason in lastError. Writes that span several
 * statements go through Transaction, which rolls back on any failed step but keeps the failing
 * step's error text. Dates move between epoch seconds in the records and local-time text in the
 * tables.
 */
#include "SqlDatabase.h"

#include "ClockPort.h"
#include "FixedText.h"
#include "JournalEvent.h"
#include "Latin1.h"
#include "LogCategories.h"
#include "Schema.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// readJobRow reads these columns by index 0 to 18, so their order is part of its contract. The
// LEFT JOIN still yields the job row when its article number has no article row. The CASE takes
// the job's own article text when it is non-empty, otherwise the master's, otherwise ''.
const char* const kJobColumns =
    "SELECT j.plate_format1, j.plate_format2, j.completion_date, j.process_order,"
    " j.article_number,"
    " CASE WHEN j.article_text <> '' THEN j.article_text ELSE COALESCE(a.article_text, '') END,"
    " j.ticket_text1, j.ticket_text2, j.column_text1, j.column_text2, j.column_text3,"
    " j.column_text4, j.column_text5, j.oven_mix, j.production_text, j.shelf_life,"
    " j.shelf_life_unit, j.plates_per_package, j.packages_per_pallet"
    " FROM jobs j LEFT JOIN articles a ON a.article_number = j.article_number"
    " WHERE j.job_number = $1";

// Callers append their own WHERE or ORDER BY clause. fillStation reads indexes 0 to 6 and
// fillStationTexts reads 2 to 6.
const char* const kStationColumns =
    "SELECT machine_number, name, no_standard_text, additional_text1, additional_text2,"
    " standard_text1, standard_text2 FROM stations";

// The same pattern writes dates (dateText) and parses them (dateSecs), so a stored value reads
// back unchanged.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Zero means "no date" and gives empty text, which WriteJobFields stores as NULL through
// textOrNull. Other values are rendered in local time.
QString dateText(int32_t secs)
{
    if (secs == 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime).toString(kDateFormat);
}

// A stored date the record cannot hold gives nullopt; text that is no date reads as none (0).
std::optional<int32_t> dateSecs(const QString& text)
{
    // Parsing needs the exact pattern, so empty or differently shaped text is invalid and falls
    // through to 0.
    const QDateTime dt = QDateTime::fromString(text, kDateFormat);
    if (!dt.isValid())
        return 0;
    const qint64 secs = dt.toSecsSinceEpoch();
    // An out-of-range value is reported rather than narrowed, because the static_cast below would
    // otherwise wrap it.
    if (!ProductionRecord::CompletionDateFits(secs))
        return std::nullopt;
    return static_cast<int32_t>(secs);
}

// The records read '2' as months and anything else as days.
char shelfLifeUnitOf(const QString& stored) { return stored == QLatin1String("M") ? '2' : 'D'; }
// The inverse of shelfLifeUnitOf: '2' becomes "M" and any other unit becomes "D". So 'D' gives "D"
// and reads back as 'D', and an unknown 'X' also reads back as 'D'.
QString storedShelfLifeUnit(char unit) { return unit == '2' ? QStringLiteral("M") : QStringLiteral("D"); }

// Saturates instead of wrapping. For example, 3000000000 becomes 2147483647 and -3000000000
// becomes -2147483648.
int32_t int32Of(qint64 v)
{
    return static_cast<int32_t>(std::clamp<qint64>(v, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

// Leaves machineNumber and name untouched, so ReloadStationTexts can refresh only the texts of a
// record already in use.
void fillStationTexts(const SqlResult& r, int row, MachineRecord& m)
{
    m.noStandardText = int32Of(r.integer(row, 2));
    toFixed(m.additionalText1, r.text(row, 3));
    toFixed(m.additionalText2, r.text(row, 4));
    toFixed(m.standardText1, r.text(row, 5));
    toFixed(m.standardText2, r.text(row, 6));
}

// Fills the whole record from one row of a kStationColumns query.
void fillStation(const SqlResult& r, int row, MachineRecord& m)
{
    m.machineNumber = int32Of(r.integer(row, 0));
    toFixed(m.name, r.text(row, 1));
    fillStationTexts(r, row, m);
}

// The reason stored in lastError by each call that finds no live session.
QString noSessionText() { return QStringLiteral("Keine Verbindung zur Datenbank."); }

} // namespace

// A null clockPort gets an owned SystemClock, so clock is non-null afterwards. A clock passed in
// is not owned and must outlive this object.
SqlDatabase::SqlDatabase(const ClockPort* clockPort) : clock(clockPort)
{
    if (!clock) {
        ownClock = std::make_unique<SystemClock>();
        clock = ownClock.get();
    }
}

SqlDatabase::~SqlDatabase() = default;

// Accepts 1 to 31 ASCII letters, digits or underscores. \A and \z anchor the whole string, so a
// trailing newline does not pass. The static pattern is compiled once.
bool SqlDatabase::IsValidName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9_]{1,31}\\z"));
    return pattern.match(name).hasMatch();
}

// Converting to an explicit offset makes the ISO text end in the local offset, such as +01:00,
// instead of leaving a bare local time.
QString SqlDatabase::nowText() const
{
    const QDateTime now = clock->now();
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

// A connected status is logged as info; any other status is logged as a warning that carries
// lastError as its reason. The status then goes to statusFn when one is set.
void SqlDatabase::reportStatus(long status)
{
    if (status == StatusConnected)
        JournalEvent(lcDb()).device(dbName).info(QStringLiteral("Datenbank %1 verbunden").arg(dbName));
    else
        JournalEvent(lcDb()).device(dbName).reason(lastError)
            .warning(QStringLiteral("Datenbank %1 nicht verbunden (Status %2)").arg(dbName).arg(status));
    if (statusFn)
        statusFn(status);
}

// Runs at the start of every session attempt, so a failed or changed login never keeps the
// previous user's code or right.
void SqlDatabase::forgetLogin()
{
    connectionCode.clear();
    mayConfigure = false;
}

// The steps run in order: clear the login, read the version row, upgrade if older, then load the
// user row. Each step returns its own status on failure.
long SqlDatabase::establishSession()
{
    forgetLogin();
    SqlResult r;
    // If the version query fails, busy and corrupt keep their kinds, and a lost connection is
    // StatusFailed. Any other failure is taken as a missing schema_info table.
    if (!exec("SELECT version FROM schema_info WHERE id = 1", {}, &r)) {
        if (failureKind == StatusBusy || failureKind == StatusCorrupt)
            return failureKind;
        if (!sessionAlive())
            return StatusFailed;
        lastError = QStringLiteral("Die Datenbank '%1' ist nicht eingerichtet (tessano-cli db init).").arg(dbName);
        return StatusNoSchema;
    }
    // The version must be exactly one row from 1 to kVersion. A newer database than this program
    // knows is refused, not downgraded.
    if (r.rowCount() != 1 || r.integer(0, 0) < 1 || r.integer(0, 0) > Schema::kVersion) {
        lastError = QStringLiteral("Die Datenbank '%1' hat nicht die Schemaversion %2.")
                        .arg(dbName).arg(Schema::kVersion);
        return StatusNoSchema;
    }
    // Only an older version starts an upgrade. UpgradeSchema reads the version again under its own
    // transaction before changing anything.
    if (r.integer(0, 0) < Schema::kVersion && !UpgradeSchema()) {
        if (failureKind == StatusBusy || failureKind == StatusCorrupt)
            return failureKind;
        return sessionAlive() ? StatusNoSchema : StatusFailed;
    }
    // A user missing from the table still packs: no connection code and no configure right.
    const QString login = CurrentLogin();
    // Checked again before the user lookup, so a connection lost at this point reports
    // StatusFailed rather than StatusNoSchema.
    if (!sessionAlive())
        return StatusFailed;
    if (!exec("SELECT connection_code, may_configure FROM users WHERE login_name = $1", {login}, &r))
        return sessionAlive() ? StatusNoSchema : StatusFailed;
    // With zero rows, both values stay as forgetLogin cleared them. may_configure grants the right
    // only when it is exactly 1.
    if (r.rowCount() == 1) {
        connectionCode = r.text(0, 0);
        mayConfigure = r.integer(0, 1) == 1;
    }
    lastError.clear();
    return StatusConnected;
}

// Copies the code as Latin-1, truncated to bufSize - 1 and NUL-terminated. For example, bufSize 4
// and code "ABCDEF" give "ABC". Without a session the buffer is left empty and the call returns
// false.
bool SqlDatabase::GetConnectionCode(char* buf, std::size_t bufSize)
{
    if (!buf || bufSize == 0)
        return false;
    buf[0] = 0;
    if (!sessionAlive())
        return false;
    const QByteArray code = connectionCode.toLatin1();
    const std::size_t n = std::min(static_cast<std::size_t>(code.size()), bufSize - 1);
    std::memcpy(buf, code.constData(), n);
    buf[n] = 0;
    return true;
}

// Both conditions are needed, because the cached right outlives a dropped connection.
bool SqlDatabase::MayConfigure()
{
    return sessionAlive() && mayConfigure;
}

// record.machineNumber is the lookup key. The result is 1 when exactly one row is found and 0
// otherwise, including a query error; on 0 the record is left as it was.
long SqlDatabase::ReadStationRecord(MachineRecord& record)
{
    if (!sessionAlive()) {
        lastError = noSessionText();
        return 0;
    }
    SqlResult r;
    const QByteArray sql = QByteArray(kStationColumns) + " WHERE machine_number = $1";
    if (!exec(sql.constData(), {record.machineNumber}, &r) || r.rowCount() != 1)
        return 0;
    fillStation(r, 0, record);
    return 1;
}

// Refreshes only the texts, keeping the number and name the caller already holds.
bool SqlDatabase::ReloadStationTexts(MachineRecord& record)
{
    if (!sessionAlive()) {
        lastError = noSessionText();
        return false;
    }
    SqlResult r;
    const QByteArray sql = QByteArray(kStationColumns) + " WHERE machine_number = $1";
    if (!exec(sql.constData(), {record.machineNumber}, &r) || r.rowCount() != 1)
        return false;
    fillStationTexts(r, 0, record);
    return true;
}

// Counts above 32767 are capped at the short maximum so they cannot turn negative.
short SqlDatabase::GetStationCount()
{
    if (!sessionAlive()) {
        lastError = noSessionText();
        return kShortFailure;
    }
    SqlResult r;
    if (!exec("SELECT count(*) FROM stations", {}, &r) || r.rowCount() != 1)
        return kShortFailure;
    return static_cast<short>(std::min<qint64>(r.integer(0, 0), std::numeric_limits<short>::max()));
}

// Fills at most count entries in machine-number order and returns how many were filled. Entries
// past that number are not touched.
short SqlDatabase::ReadStationTable(MachineRecord* entries, short count)
{
    if (!entries || count <= 0)
        return kShortFailure;
    if (!sessionAlive()) {
        lastError = noSessionText();
        return kShortFailure;
    }
    SqlResult r;
    const QByteArray sql = QByteArray(kStationColumns) + " ORDER BY machine_number LIMIT $1";
    if (!exec(sql.constData(), {static_cast<int>(count)}, &r))
        return kShortFailure;
    // LIMIT already bounds the rows; the min keeps the loop inside entries whatever the result
    // holds.
    const int n = std::min<int>(r.rowCount(), count);
    for (int i = 0; i < n; ++i)
        fillStation(r, i, entries[i]);
    return static_cast<short>(n);
}

// There are three outcomes: false means a failure with lastError set; true with found false means
// no such job; true with found true means the record is filled.
bool SqlDatabase::readJobRow(ProductionRecord& job, bool& found)
{
    found = false;
    if (!sessionAlive()) {
        lastError = noSessionText();
        return false;
    }
    SqlResult r;
    if (!exec(kJobColumns, {job.jobNumber}, &r))
        return false;
    // Anything but exactly one row counts as not found, and the record is left unchanged.
    if (r.rowCount() != 1)
        return true;
    // Written by another program: a date past the record's range would print wrong.
    const std::optional<int32_t> completion = r.isNull(0, 2) ? std::optional<int32_t>(0) : dateSecs(r.text(0, 2));
    if (!completion) {
        lastError = QStringLiteral("Auftrag %1: Das Fertigstellungsdatum %2 liegt außerhalb des Bereichs %3.")
                        .arg(job.jobNumber)
                        .arg(r.text(0, 2), QString::fromUtf8(ProductionRecord::kCompletionDateRange));
        return false;
    }
    // No field is written until the date has passed its check, so a refused row leaves the record
    // as it was.
    job.plateFormat1 = int32Of(r.integer(0, 0));
    job.plateFormat2 = int32Of(r.integer(0, 1));
    job.completionDate = *completion;
    toFixed(job.processOrder, r.text(0, 3));
    toFixed(job.articleNumber, r.text(0, 4));
    toFixed(job.articleText, r.text(0, 5));
    toFixed(job.ticketText1, r.text(0, 6));
    toFixed(job.ticketText2, r.text(0, 7));
    for (int i = 0; i < 5; ++i)
        toFixed(job.columnTexts[i], r.text(0, 8 + i));
    toFixed(job.ovenMix, r.text(0, 13));
    toFixed(job.productionText, r.text(0, 14));
    job.shelfLife = int32Of(r.integer(0, 15));
    job.shelfLifeUnit = shelfLifeUnitOf(r.text(0, 16));
    job.platesPerPackage = int32Of(r.integer(0, 17));
    job.packagesPerPallet = int32Of(r.integer(0, 18));
    // Every job read carries the connection code of the current session's login.
    toFixed(job.connectionCode, connectionCode);
    job.dbState = 1;
    found = true;
    return true;
}

// Folds both an error and an unknown job into 0 with dbState 0. FindJob is the variant that tells
// the two apart.
short SqlDatabase::ReadJob(ProductionRecord& record)
{
    bool found = false;
    if (!readJobRow(record, found) || !found) {
        record.dbState = 0;
        return 0;
    }
    return 1;
}

// Returns kShortFailure on an error, kFindJobNotFound with a message for an unknown job, and 1
// when the record is filled.
short SqlDatabase::FindJob(ProductionRecord& record)
{
    bool found = false;
    if (!readJobRow(record, found)) {
        record.dbState = 0;
        return kShortFailure;
    }
    if (!found) {
        record.dbState = 0;
        lastError = QStringLiteral("Unbekannter Auftrag: %1").arg(record.jobNumber);
        return kFindJobNotFound;
    }
    return 1;
}

// Runs only when the record has no article number. It returns 0 when it has nothing to do, 1 when
// it filled the record, and kLongFailure on an error.
long SqlDatabase::FillArticle(ProductionRecord& record)
{
    if (!sessionAlive()) {
        lastError = noSessionText();
        return kLongFailure;
    }
    if (!fixedtext::empty(record.articleNumber))
        return 0;
    SqlResult r;
    // The COALESCE defaults give 0 and 'D' for a job whose article has no master row. Those zeros
    // leave open figures at zero.
    if (!exec("SELECT j.article_number,"
              " CASE WHEN j.article_text <> '' THEN j.article_text ELSE COALESCE(a.article_text, '') END,"
              " COALESCE(a.plate_format1, 0), COALESCE(a.plate_format2, 0),"
              " COALESCE(a.plates_per_package, 0), COALESCE(a.packages_per_pallet, 0),"
              " COALESCE(a.shelf_life, 0), COALESCE(a.shelf_life_unit, 'D')"
              " FROM jobs j LEFT JOIN articles a ON a.article_number = j.article_number"
              " WHERE j.job_number = $1",
              {record.jobNumber}, &r))
        return kLongFailure;
    // No job row, or a job with an empty article number, leaves the record untouched.
    if (r.rowCount() != 1 || r.text(0, 0).isEmpty())
        return 0;
    toFixed(record.articleNumber, r.text(0, 0));
    toFixed(record.articleText, r.text(0, 1));
    // Only figures the job left open: a job's own values win over the article master.
    if (record.plateFormat1 == 0 && record.plateFormat2 == 0) {
        record.plateFormat1 = int32Of(r.integer(0, 2));
        record.plateFormat2 = int32Of(r.integer(0, 3));
    }
    if (record.platesPerPackage == 0)
        record.platesPerPackage = int32Of(r.integer(0, 4));
    if (record.packagesPerPallet == 0)
        record.packagesPerPallet = int32Of(r.integer(0, 5));
    if (record.shelfLife == 0) {
        record.shelfLife = int32Of(r.integer(0, 6));
        record.shelfLifeUnit = shelfLifeUnitOf(r.text(0, 7));
    }
    return 1;
}

// The six code fields form the lookup key. Returns 1 when found, 0 when not found, and
// kShortFailure on an error.
short SqlDatabase::ReadBatch(BarcodeFields& f)
{
    // Always rewritten: a batch left over from an earlier package must not pass as found.
    fixedtext::set(f.batch, {});
    if (!sessionAlive()) {
        lastError = noSessionText();
        return kShortFailure;
    }
    SqlResult r;
    if (!exec("SELECT batch FROM batches WHERE job_number = $1 AND code_year = $2"
              " AND code_month = $3 AND code_day = $4 AND quarter_hour = $5 AND code_digit = $6",
              {f.jobNumber, f.year, f.month, f.day, f.quarterHour, f.codeDigit}, &r))
        return kShortFailure;
    if (r.rowCount() != 1)
        return 0;
    toFixed(f.batch, r.text(0, 0));
    return 1;
}

// Returns 0 when the batch is stored, 1 when the input is refused, and kShortFailure on a database
// error.
short SqlDatabase::CreateBatch(BarcodeFields& f)
{
    if (!sessionAlive()) {
        lastError = noSessionText();
        return kShortFailure;
    }
    if (f.jobNumber <= 0 || fixedtext::length(f.batch) != 10) {
        lastError = QStringLiteral("Eine Batchnummer hat genau 10 Zeichen und gehört zu einem Auftrag.");
        return 1;
    }
    // The six-field key matches ReadBatch's. A second batch for the same key replaces the first
    // one's batch, code text and time.
    if (!exec("INSERT INTO batches (job_number, code_year, code_month, code_day, quarter_hour,"
              " code_digit, batch, code_text, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)"
              " ON CONFLICT (job_number, code_year, code_month, code_day, quarter_hour, code_digit)"
              " DO UPDATE SET batch = excluded.batch, code_text = excluded.code_text,"
              " created_at = excluded.created_at",
              {f.jobNumber, f.year, f.month, f.day, f.quarterHour, f.codeDigit, fromFixed(f.batch),
               fromFixed(f.codeText), nowText()},
              nullptr))
        return kShortFailure;
    return 0;
}

// Returns 0 with list.palletCode set when the pallet is stored, or was stored before; otherwise it
// returns kShortFailure.
short SqlDatabase::StorePrintList(CPrintList& list)
{
    if (!sessionAlive()) {
        lastError = noSessionText();
        JournalEvent(lcDb()).job(list.jobNumber).count(static_cast<qint64>(list.entries.size())).reason(lastError)
            .warning(QStringLiteral("Palette nicht an die Datenbank übergeben"));
        return kShortFailure;
    }
    // A list with a hand-over key is stored once: handed over again (say after a restart
    // that found it still in the state file) it gets the number it was stored under.
    const std::string key = list.handOverKey();
    // A list without a key stores NULL. The keyed lookup is skipped for it, so every hand-over of
    // such a list makes a new pallet.
    const SqlValue keyValue = key.empty() ? SqlValue() : SqlValue(QString::fromLatin1(key.c_str()));
    int32_t number = 0;
    bool storedBefore = false;
    // The body looks up the key, then takes a number, inserts the pallet row, and inserts its
    // entries in list order. Any false return rolls back all of it.
    const bool stored = Transaction([&] {
        if (!key.empty() && !storedPalletOf(keyValue, number, storedBefore))
            return false;
        // A key already stored commits nothing new and keeps the number found for it.
        if (storedBefore)
            return true;
        if (!nextPalletNumber(number))
            return false;
        // A zero stationMark is stored as empty text, which ReadPallets reads back as 0.
        const QString mark = list.stationMark ? QString(QLatin1Char(list.stationMark)) : QString();
        if (!exec("INSERT INTO pallets (pallet_number, job_number, machine_number, stack_index,"
                  " station_mark, packages_per_pallet, plates_per_package, format1, format2,"
                  " article_number, article_text, connection_code, ticket_title, ticket_footer,"
                  " handed_over, last_sequence_no, entry_count, stored_at, hand_over_key) VALUES ($1,"
                  " $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19)",
                  {number, static_cast<int32_t>(list.jobNumber), static_cast<int32_t>(list.machineNumber),
                   list.stackIndex, mark, list.packagesPerPallet, list.platesPerPackage,
                   static_cast<int32_t>(list.format1), static_cast<int32_t>(list.format2),
                   fromFixed(list.articleNumber), fromFixed(list.articleText),
                   fromFixed(list.connectionCode), fromFixed(list.ticketTitle),
                   fromFixed(list.ticketFooter), list.handedOver, list.lastSequenceNo,
                   static_cast<int>(list.entries.size()), nowText(), keyValue},
                  nullptr))
            return false;
        // position records the list order; ReadPallets sorts entries by it to rebuild that order.
        int position = 0;
        for (const BarcodeFields& e : list.entries) {
            // checkSumUsed goes through unsigned char so that bytes above 127 are stored as 128 to
            // 255, not as negative numbers.
            if (!exec("INSERT INTO pallet_entries (pallet_number, position, quarter_hour, code_year,"
                      " code_month, code_day, machine_no, code_digit, code_kind, extra_number,"
                      " job_number, sequence_no, check_sum_used, batch, code_text, package_count,"
                      " done) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14,"
                      " $15, $16, $17)",
                      {number, position++, e.quarterHour, e.year, e.month, e.day, e.machineNo,
                       e.codeDigit, e.codeKind, e.extraNumber, e.jobNumber, e.sequenceNo,
                       static_cast<int>(static_cast<unsigned char>(e.checkSumUsed)),
                       fromFixed(e.batch), fromFixed(e.codeText), e.packageCount, e.done},
                      nullptr))
                return false;
        }
        return true;
    });
    if (!stored) {
        // Another station or connection handed the same list over at the same moment and
        // the unique key refused this copy: the pallet is stored, under the other's number.
        const QString why = lastError;
        // This lookup runs after the rollback, outside any transaction, so it sees the other
        // connection's committed row.
        if (!key.empty() && sessionAlive() && storedPalletOf(keyValue, number, storedBefore) && storedBefore) {
            list.palletCode = number;
            lastError.clear();
            return 0;
        }
        lastError = why;
        JournalEvent(lcDb()).job(list.jobNumber).count(static_cast<qint64>(list.entries.size())).reason(lastError)
            .warning(QStringLiteral("Palette nicht an die Datenbank übergeben"));
        return kShortFailure;
    }
    list.palletCode = number;
    JournalEvent(lcDb()).pallet(number).job(list.jobNumber).count(static_cast<qint64>(list.entries.size()))
        .info(QStringLiteral("Palette %1 an die Datenbank übergeben").arg(number));
    return 0;
}

// found stays false when no row matches the key. The result is false only when the query itself
// fails.
bool SqlDatabase::storedPalletOf(const SqlValue& key, int32_t& number, bool& found)
{
    found = false;
    SqlResult r;
    if (!exec("SELECT pallet_number FROM pallets WHERE hand_over_key = $1", {key}, &r))
        return false;
    if (r.rowCount() == 1) {
        number = int32Of(r.integer(0, 0));
        found = true;
    }
    return true;
}

// Only called inside StorePrintList's transaction. PostgreSQL's nextval is not undone by a
// rollback, so a failed hand-over there leaves a gap in the numbers.
bool SqlDatabase::nextPalletNumber(int32_t& number)
{
    // Taken just before the pallet row; on SQLite the transaction holds the only write
    // lock from its start, so the counter costs no further waiting there.
    const char* sql = dialect() == Schema::Dialect::Postgres
                          ? "SELECT nextval('pallet_numbers')"
                          : "UPDATE pallet_sequence SET last_number = last_number + 1 WHERE id = 1"
                            " RETURNING last_number";
    SqlResult r;
    if (!exec(sql, {}, &r))
        return false;
    // No row means the counter row with id 1 is missing, for example in the SQLite pallet_sequence
    // table.
    if (r.rowCount() != 1) {
        lastError = QStringLiteral("Der Palettennummernzähler fehlt.");
        return false;
    }
    number = int32Of(r.integer(0, 0));
    return true;
}

// Opens a write transaction, runs body, and commits. A false body or a failed COMMIT rolls back
// while the session lives, and the failing step's lastError is restored over whatever ROLLBACK
// left there.
bool SqlDatabase::Transaction(const std::function<bool()>& body)
{
    if (!sessionAlive()) {
        lastError = noSessionText();
        return false;
    }
    if (!exec(beginWriteSql(), {}, nullptr))
        return false;
    if (body() && exec("COMMIT", {}, nullptr))
        return true;
    const QString why = lastError;
    if (sessionAlive())
        exec("ROLLBACK", {}, nullptr);
    lastError = why;
    return false;
}

// The create statements and the upgrade share one transaction, so a new database either reaches
// kVersion or stays empty.
bool SqlDatabase::InitSchema()
{
    return Transaction([this] {
        for (const char* sql : Schema::createStatements())
            if (!exec(sql, {}, nullptr))
                return false;
        return upgradeInTransaction();
    });
}

// Used by establishSession when the stored version is below kVersion.
bool SqlDatabase::UpgradeSchema()
{
    return Transaction([this] { return upgradeInTransaction(); });
}

// On PostgreSQL, FOR UPDATE locks the version row. A second connection upgrading at the same time
// waits, then reads kVersion and returns true. On SQLite the write transaction already excludes
// other writers.
bool SqlDatabase::upgradeInTransaction()
{
    SqlResult r;
    const char* sql = dialect() == Schema::Dialect::Postgres
                          ? "SELECT version FROM schema_info WHERE id = 1 FOR UPDATE"
                          : "SELECT version FROM schema_info WHERE id = 1";
    // A plain failure while the session is alive means schema_info is missing, so the message
    // points at setting the database up.
    if (!exec(sql, {}, &r)) {
        if (failureKind == StatusFailed && sessionAlive())
            lastError = QStringLiteral("Die Datenbank '%1' ist nicht eingerichtet (tessano-cli db init).").arg(dbName);
        return false;
    }
    // A missing version row reads as 0 and is refused below.
    const qint64 version = r.rowCount() == 1 ? r.integer(0, 0) : 0;
    if (version == Schema::kVersion)
        return true;
    if (version != 1) {
        lastError = QStringLiteral("Die Datenbank '%1' hat nicht die Schemaversion %2.").arg(dbName).arg(Schema::kVersion);
        return false;
    }
    for (const char* step : Schema::upgradeStatements(dialect())) {
        if (!exec(step, {}, nullptr)) {
            lastError = QStringLiteral("Die Datenbank '%1' lässt sich nicht auf die Schemaversion %2 bringen: %3")
                            .arg(dbName).arg(Schema::kVersion).arg(lastError);
            return false;
        }
    }
    return true;
}

// Writes every field in JobField order, inserting the job or overwriting all of its columns.
bool SqlDatabase::UpsertJob(const ProductionRecord& j)
{
    std::vector<JobField> all;
    for (int f = 0; f < kJobFieldCount; ++f)
        all.push_back(static_cast<JobField>(f));
    return WriteJobFields(j, all);
}

// Builds one upsert from job_number plus the chosen columns, and a conflict updates only those.
// For example, {ArticleNumber, ShelfLife} gives "job_number, article_number, shelf_life", "$1, $2,
// $3" and two excluded.* assignments. An empty list inserts a bare job or does nothing to an
// existing one.
bool SqlDatabase::WriteJobFields(const ProductionRecord& j, const std::vector<JobField>& fields)
{
    // Column names come from this table only, never from the caller's text.
    static const char* const kColumns[kJobFieldCount] = {
        "process_order", "article_number", "article_text", "plate_format1", "plate_format2",
        "completion_date", "ticket_text1", "ticket_text2", "column_text1", "column_text2",
        "column_text3", "column_text4", "column_text5", "oven_mix", "production_text",
        "shelf_life", "shelf_life_unit", "plates_per_package", "packages_per_pallet",
    };
    // kColumns is indexed by the JobField value, so its order must follow the enum's.
    const auto value = [&j](JobField f) -> SqlValue {
        switch (f) {
        case JobField::ProcessOrder: return fromFixed(j.processOrder);
        case JobField::ArticleNumber: return fromFixed(j.articleNumber);
        case JobField::ArticleText: return fromFixed(j.articleText);
        case JobField::PlateFormat1: return j.plateFormat1;
        case JobField::PlateFormat2: return j.plateFormat2;
        // A zero completion date is stored as NULL, which readJobRow reads back as 0.
        case JobField::CompletionDate: return SqlValue::textOrNull(dateText(j.completionDate));
        case JobField::TicketText1: return fromFixed(j.ticketText1);
        case JobField::TicketText2: return fromFixed(j.ticketText2);
        case JobField::ColumnText1: return fromFixed(j.columnTexts[0]);
        case JobField::ColumnText2: return fromFixed(j.columnTexts[1]);
        case JobField::ColumnText3: return fromFixed(j.columnTexts[2]);
        case JobField::ColumnText4: return fromFixed(j.columnTexts[3]);
        case JobField::ColumnText5: return fromFixed(j.columnTexts[4]);
        case JobField::OvenMix: return fromFixed(j.ovenMix);
        case JobField::ProductionText: return fromFixed(j.productionText);
        case JobField::ShelfLife: return j.shelfLife;
        case JobField::ShelfLifeUnit: return storedShelfLifeUnit(j.shelfLifeUnit);
        case JobField::PlatesPerPackage: return j.platesPerPackage;
        case JobField::PackagesPerPallet: return j.packagesPerPallet;
        }
        // Reached only for a value outside the enum, and gives an empty SqlValue.
        return {};
    };
    QByteArray names = "job_number";
    QByteArray placeholders = "$1";
    QByteArray updates;
    SqlParams params{j.jobNumber};
    bool named[kJobFieldCount] = {};
    for (const JobField f : fields) {
        const int i = static_cast<int>(f);
        // Out-of-range and repeated fields are skipped, so no column is named twice in the
        // statement.
        if (i < 0 || i >= kJobFieldCount || named[i])
            continue;
        named[i] = true;
        params.push_back(value(f));
        const QByteArray column(kColumns[i]);
        names += ", " + column;
        // The placeholder number is the parameter count after the push. The first chosen field
        // gets $2 because $1 is job_number.
        placeholders += ", $" + QByteArray::number(static_cast<qsizetype>(params.size()));
        updates += (updates.isEmpty() ? "" : ", ") + column + " = excluded." + column;
    }
    const QByteArray sql = "INSERT INTO jobs (" + names + ") VALUES (" + placeholders + ") ON CONFLICT (job_number) "
                           + (updates.isEmpty() ? QByteArray("DO NOTHING") : "DO UPDATE SET " + updates);
    return exec(sql.constData(), params, nullptr);
}

// exists is false both for a missing job and on a query error; the return value tells the two
// apart.
bool SqlDatabase::JobExists(int32_t jobNumber, bool& exists)
{
    exists = false;
    SqlResult r;
    if (!exec("SELECT 1 FROM jobs WHERE job_number = $1", {jobNumber}, &r))
        return false;
    exists = r.rowCount() == 1;
    return true;
}

// The conflict branch overwrites every column except the key, so the call both creates and fully
// replaces an article.
bool SqlDatabase::UpsertArticle(const ProductionRecord& a)
{
    return exec("INSERT INTO articles (article_number, article_text, plate_format1, plate_format2,"
                " plates_per_package, packages_per_pallet, shelf_life, shelf_life_unit)"
                " VALUES ($1, $2, $3, $4, $5, $6, $7, $8)"
                " ON CONFLICT (article_number) DO UPDATE SET article_text = excluded.article_text,"
                " plate_format1 = excluded.plate_format1, plate_format2 = excluded.plate_format2,"
                " plates_per_package = excluded.plates_per_package,"
                " packages_per_pallet = excluded.packages_per_pallet,"
                " shelf_life = excluded.shelf_life, shelf_life_unit = excluded.shelf_life_unit",
                {fromFixed(a.articleNumber), fromFixed(a.articleText), a.plateFormat1, a.plateFormat2,
                 a.platesPerPackage, a.packagesPerPallet, a.shelfLife,
                 storedShelfLifeUnit(a.shelfLifeUnit)},
                nullptr);
}

bool SqlDatabase::UpsertStation(const MachineRecord& s)
{
    return exec("INSERT INTO stations (machine_number, name, no_standard_text, additional_text1,"
                " additional_text2, standard_text1, standard_text2) VALUES ($1, $2, $3, $4, $5, $6, $7)"
                " ON CONFLICT (machine_number) DO UPDATE SET name = excluded.name,"
                " no_standard_text = excluded.no_standard_text,"
                " additional_text1 = excluded.additional_text1,"
                " additional_text2 = excluded.additional_text2,"
                " standard_text1 = excluded.standard_text1, standard_text2 = excluded.standard_text2",
                {s.machineNumber, fromFixed(s.name), s.noStandardText, fromFixed(s.additionalText1),
                 fromFixed(s.additionalText2), fromFixed(s.standardText1), fromFixed(s.standardText2)},
                nullptr);
}

// configure is stored as 1 or 0, which matches establishSession's test for exactly 1.
bool SqlDatabase::UpsertUser(const QString& login, const QString& code, bool configure)
{
    return exec("INSERT INTO users (login_name, connection_code, may_configure) VALUES ($1, $2, $3)"
                " ON CONFLICT (login_name) DO UPDATE SET connection_code = excluded.connection_code,"
                " may_configure = excluded.may_configure",
                {login, code, configure ? 1 : 0}, nullptr);
}

// numbers is cleared first, so it is empty after any failure. A negative limit becomes 0 and
// returns no rows.
bool SqlDatabase::ReadJobNumbers(int limit, std::vector<int32_t>& numbers)
{
    numbers.clear();
    if (!sessionAlive()) {
        lastError = noSessionText();
        return false;
    }
    SqlResult r;
    if (!exec("SELECT job_number FROM jobs ORDER BY job_number LIMIT $1", {std::max(limit, 0)}, &r))
        return false;
    numbers.reserve(static_cast<std::size_t>(r.rowCount()));
    for (int i = 0; i < r.rowCount(); ++i)
        numbers.push_back(int32Of(r.integer(i, 0)));
    return true;
}

// Runs two queries, one for all pallets and one for all entries, both sorted by pallet number. It
// merges them in one pass and hands each rebuilt list to each together with its stored_at text.
bool SqlDatabase::ReadPallets(const PalletFn& each)
{
    if (!sessionAlive()) {
        lastError = noSessionText();
        return false;
    }
    SqlResult p;
    SqlResult e;
    if (!exec("SELECT pallet_number, job_number, machine_number, stack_index, station_mark,"
              " packages_per_pallet, plates_per_package, format1, format2, article_number,"
              " article_text, connection_code, ticket_title, ticket_footer, handed_over,"
              " last_sequence_no, entry_count, stored_at, hand_over_key FROM pallets"
              " ORDER BY pallet_number",
              {}, &p)
        || !exec("SELECT pallet_number, quarter_hour, code_year, code_month, code_day, machine_no,"
                 " code_digit, code_kind, extra_number, job_number, sequence_no, check_sum_used,"
                 " batch, code_text, package_count, done FROM pallet_entries"
                 " ORDER BY pallet_number, position",
                 {}, &e))
        return false;
    int row = 0;
    for (int i = 0; i < p.rowCount(); ++i) {
        CPrintList list;
        list.palletCode = int32Of(p.integer(i, 0));
        list.jobNumber = static_cast<uint32_t>(p.integer(i, 1));
        list.machineNumber = static_cast<uint32_t>(p.integer(i, 2));
        list.stackIndex = int32Of(p.integer(i, 3));
        const QByteArray mark = p.text(i, 4).toLatin1();
        list.stationMark = mark.isEmpty() ? 0 : mark[0];
        list.packagesPerPallet = int32Of(p.integer(i, 5));
        list.platesPerPackage = int32Of(p.integer(i, 6));
        list.format1 = static_cast<uint32_t>(p.integer(i, 7));
        list.format2 = static_cast<uint32_t>(p.integer(i, 8));
        toFixed(list.articleNumber, p.text(i, 9));
        toFixed(list.articleText, p.text(i, 10));
        toFixed(list.connectionCode, p.text(i, 11));
        toFixed(list.ticketTitle, p.text(i, 12));
        toFixed(list.ticketFooter, p.text(i, 13));
        list.handedOver = int32Of(p.integer(i, 14));
        list.lastSequenceNo = int32Of(p.integer(i, 15));
        CPrintList::HandOverId id{};
        if (!p.isNull(i, 18) && CPrintList::parseHandOverKey(p.text(i, 18).toStdString(), id))
            list.setHandOverId(id);
        const qint64 number = p.integer(i, 0);
        // The entry cursor only moves forward. Entries whose pallet number has no pallet row are
        // skipped, and the loop stops at the first larger number. For pallets 5 and 7 with entries
        // 5, 5, 6 and 7, pallet 5 gets two entries, 6 is skipped, and pallet 7 gets one.
        for (; row < e.rowCount() && e.integer(row, 0) <= number; ++row) {
            if (e.integer(row, 0) != number)
                continue;
            BarcodeFields f;
            f.quarterHour = int32Of(e.integer(row, 1));
            f.year = int32Of(e.integer(row, 2));
            f.month = int32Of(e.integer(row, 3));
            f.day = int32Of(e.integer(row, 4));
            f.machineNo = int32Of(e.integer(row, 5));
            f.codeDigit = int32Of(e.integer(row, 6));
            f.codeKind = int32Of(e.integer(row, 7));
            f.extraNumber = int32Of(e.integer(row, 8));
            f.jobNumber = int32Of(e.integer(row, 9));
            f.sequenceNo = int32Of(e.integer(row, 10));
            f.checkSumUsed = static_cast<char>(e.integer(row, 11));
            toFixed(f.batch, e.text(row, 12));
            toFixed(f.codeText, e.text(row, 13));
            f.packageCount = int32Of(e.integer(row, 14));
            f.done = int32Of(e.integer(row, 15));
            list.entries.push_back(f);
        }
        // The count comes from the entries actually found; the stored entry_count column is not
        // read.
        list.entryCount = static_cast<int32_t>(list.entries.size());
        each(list, p.text(i, 17));
    }
    return true;
}

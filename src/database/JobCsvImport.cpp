/*
 * Imports production jobs from CSV bytes. Parse skips a UTF-8 byte order mark, chooses ';' or ','
 * from the header row and maps header names onto kColumns. It then reads each record with
 * CsvReader, validates every value with check, builds a ProductionRecord with apply and hands it,
 * with the list of named fields, to a sink. It stops at the first problem with a German message
 * that names the physical line. Import runs Parse inside one db.Transaction with a sink that
 * refuses new jobs lacking the required columns and writes only the named fields.
 */
#include "JobCsvImport.h"

#include "Latin1.h"
#include "SqlDatabase.h"

#include <QDateTime>
#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

// Decides how check validates a value and what apply receives as number: an integer, seconds since
// the epoch for a date, or the unit character.
enum class Kind { Int, Text, Date, Unit };

using Field = SqlDatabase::JobField;

struct Column {
    const char* name;
    bool jobNumber;  // the row's key; every other column names a field
    Field field;
    Kind kind;
    int max;  // Int: largest value (smallest 0, jobNumber 1); Text: characters
};

// Text limits are the record's arrays less the terminator.
const Column kColumns[] = {
    {"jobNumber", true, Field::ProcessOrder, Kind::Int, std::numeric_limits<int32_t>::max()},
    {"processOrder", false, Field::ProcessOrder, Kind::Text, 15},
    {"articleNumber", false, Field::ArticleNumber, Kind::Text, 31},
    {"articleText", false, Field::ArticleText, Kind::Text, 63},
    {"plateFormat1", false, Field::PlateFormat1, Kind::Int, 99999},
    {"plateFormat2", false, Field::PlateFormat2, Kind::Int, 99999},
    {"completionDate", false, Field::CompletionDate, Kind::Date, 0},
    {"ticketText1", false, Field::TicketText1, Kind::Text, 31},
    {"ticketText2", false, Field::TicketText2, Kind::Text, 63},
    {"columnText1", false, Field::ColumnText1, Kind::Text, 31},
    {"columnText2", false, Field::ColumnText2, Kind::Text, 31},
    {"columnText3", false, Field::ColumnText3, Kind::Text, 31},
    {"columnText4", false, Field::ColumnText4, Kind::Text, 31},
    {"columnText5", false, Field::ColumnText5, Kind::Text, 31},
    {"ovenMix", false, Field::OvenMix, Kind::Text, 3},
    {"productionText", false, Field::ProductionText, Kind::Text, 31},
    {"shelfLife", false, Field::ShelfLife, Kind::Int, 9999},
    {"shelfLifeUnit", false, Field::ShelfLifeUnit, Kind::Unit, 0},
    {"platesPerPackage", false, Field::PlatesPerPackage, Kind::Int, 100000},
    {"packagesPerPallet", false, Field::PackagesPerPallet, Kind::Int, 10000},
};

// The header name of a field, for messages. The jobNumber row is skipped because it reuses
// ProcessOrder as its field, so ProcessOrder maps to "processOrder".
QString nameOf(Field f)
{
    for (const Column& c : kColumns)
        if (!c.jobNumber && c.field == f)
            return QString::fromLatin1(c.name);
    return {};
}

// Caps values quoted in messages at 40 characters plus an ellipsis, so a 100-character cell shows
// only its first 40.
QString shown(const QString& value)
{
    return value.size() > 40 ? value.left(40) + QStringLiteral("…") : value;
}

// One CSV record at a time, counting physical lines so that errors name the right one.
class CsvReader {
public:
    // End only when no bytes remain at the start of a call; a final record without a newline is
    // still Record.
    enum class Next { Record, End, Error };

    CsvReader(const QByteArray& data, qsizetype start, char delimiter)
        : d(data), pos(start), delim(delimiter) {}

    // Splits at the delimiter outside quotes and ends the record at a newline outside quotes.
    // Fields stay raw bytes and are decoded per field later. startLine receives the physical line
    // where the record began.
    Next next(QList<QByteArray>& fields, int& startLine, QString& error)
    {
        fields.clear();
        if (pos >= d.size())
            return Next::End;
        startLine = line;
        QByteArray cur;
        bool inQuotes = false;
        bool wasQuoted = false;
        while (pos < d.size()) {
            const char c = d[pos++];
            if (inQuotes) {
                if (c == '"') {
                    // Inside quotes, a doubled quote is one literal quote and a single quote
                    // closes the field, so "a""b" gives a"b.
                    if (pos < d.size() && d[pos] == '"') {
                        cur += '"';
                        ++pos;
                    } else {
                        inQuotes = false;
                    }
                } else {
                    // A newline inside quotes belongs to the value but still advances the line
                    // count, so later records report their true line.
                    if (c == '\n')
                        ++line;
                    cur += c;
                }
                continue;
            }
            if (c == delim) {
                fields.append(cur);
                cur.clear();
                wasQuoted = false;
            } else if (c == '\n') {
                ++line;
                fields.append(cur);
                return Next::Record;
            } else if (c == '\r') {
                // Carriage returns outside quotes are dropped wherever they stand, which accepts
                // CRLF line ends; inside quotes they are kept.
                continue;
            } else if (c == '"') {
                // A quote may only open a field. After other characters (as in ab"c) or after an
                // already closed quoted part, it is an error.
                if (!cur.isEmpty() || wasQuoted) {
                    error = QStringLiteral("Zeile %1: Anführungszeichen mitten im Feld.").arg(startLine);
                    return Next::Error;
                }
                inQuotes = true;
                wasQuoted = true;
            } else {
                // After a closing quote only the delimiter or a line end may follow; "a" x fails
                // here.
                if (wasQuoted) {
                    error = QStringLiteral("Zeile %1: Zeichen nach einem schließenden Anführungszeichen.")
                                .arg(startLine);
                    return Next::Error;
                }
                cur += c;
            }
        }
        // Input that ends inside quotes is an error rather than a truncated field.
        if (inQuotes) {
            error = QStringLiteral("Zeile %1: Anführungszeichen nicht geschlossen.").arg(startLine);
            return Next::Error;
        }
        // The last record has no trailing newline. A record ending in a delimiter gets an empty
        // last field.
        fields.append(cur);
        return Next::Record;
    }

private:
    const QByteArray& d;
    qsizetype pos;
    char delim;
    // The physical line of the next character, starting at 1 for the header.
    int line = 1;
};

// Decodes one field and returns false when the bytes are not valid UTF-8; out holds the decoder's
// text either way.
bool decodeUtf8(const QByteArray& raw, QString& out)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    out = decoder(raw);
    return !decoder.hasError();
}

enum class DateRead { Ok, NotADate, OutOfRange };

// Tries the formats in order, and the first one that parses decides. A date outside the range the
// record can hold is rejected without trying the others. Values are read as local time, and a
// value without a time means 00:00.
DateRead parseDate(const QString& text, int32_t& secs)
{
    static const char* const formats[] = {"dd.MM.yyyy HH:mm", "dd.MM.yyyy", "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-dd HH:mm", "yyyy-MM-dd"};
    for (const char* f : formats) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(f));
        if (!dt.isValid())
            continue;
        const qint64 s = dt.toSecsSinceEpoch();
        if (!ProductionRecord::CompletionDateFits(s))
            return DateRead::OutOfRange;
        secs = static_cast<int32_t>(s);
        return DateRead::Ok;
    }
    return DateRead::NotADate;
}

// Copies a checked text into a fixed record array through toFixed; check has already limited the
// length to the column's max.
template <std::size_t N>
void setText(char (&dst)[N], const QString& v)
{
    toFixed(dst, v);
}

// Writes one checked value into the record. The jobNumber column sets the key, texts go through
// setText and numeric fields take number, so empty integer cells are written as 0.
void apply(ProductionRecord& job, const Column& col, const QString& text, int32_t number)
{
    if (col.jobNumber) {
        job.jobNumber = number;
        return;
    }
    switch (col.field) {
    case Field::ProcessOrder: setText(job.processOrder, text); break;
    case Field::ArticleNumber: setText(job.articleNumber, text); break;
    case Field::ArticleText: setText(job.articleText, text); break;
    case Field::PlateFormat1: job.plateFormat1 = number; break;
    case Field::PlateFormat2: job.plateFormat2 = number; break;
    case Field::CompletionDate: job.completionDate = number; break;
    case Field::TicketText1: setText(job.ticketText1, text); break;
    case Field::TicketText2: setText(job.ticketText2, text); break;
    case Field::ColumnText1: setText(job.columnTexts[0], text); break;
    case Field::ColumnText2: setText(job.columnTexts[1], text); break;
    case Field::ColumnText3: setText(job.columnTexts[2], text); break;
    case Field::ColumnText4: setText(job.columnTexts[3], text); break;
    case Field::ColumnText5: setText(job.columnTexts[4], text); break;
    case Field::OvenMix: setText(job.ovenMix, text); break;
    case Field::ProductionText: setText(job.productionText, text); break;
    case Field::ShelfLife: job.shelfLife = number; break;
    // number holds 'D' or '2' from check, the record's unit characters for days and months.
    case Field::ShelfLifeUnit: job.shelfLifeUnit = static_cast<char>(number); break;
    case Field::PlatesPerPackage: job.platesPerPackage = number; break;
    case Field::PackagesPerPallet: job.packagesPerPallet = number; break;
    }
}

// Checks one value; on success number holds the integer, date or unit character.
bool check(const Column& col, const QString& value, int32_t& number, QString& why)
{
    const QString name = QString::fromLatin1(col.name);
    number = 0;
    switch (col.kind) {
    case Kind::Int: {
        // Only the job number is mandatory; an empty cell in any other integer column means 0.
        const int min = col.jobNumber ? 1 : 0;
        if (value.isEmpty() && min == 0)
            return true;
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        // The 64-bit parse lets a value beyond the column maximum, such as 100001 for
        // platesPerPackage, be reported as out of range instead of wrapping. Non-digit input fails
        // ok.
        if (!ok || v < min || v > col.max) {
            why = QStringLiteral("Spalte '%1': '%2' ist keine ganze Zahl von %3 bis %4.")
                      .arg(name, shown(value), QString::number(min), QString::number(col.max));
            return false;
        }
        number = static_cast<int32_t>(v);
        return true;
    }
    case Kind::Text: {
        // Length counts the characters of the decoded, trimmed text against the column's max.
        if (value.size() > col.max) {
            why = QStringLiteral("Spalte '%1' ist länger als %2 Zeichen: '%3'.").arg(name, QString::number(col.max), shown(value));
            return false;
        }
        for (const QChar ch : value) {
            // Only code points 0x20 to 0xFF pass, so tabs and other control characters are refused
            // along with anything beyond Latin-1.
            if (ch.unicode() > 0xff || ch.unicode() < 0x20) {
                why = QStringLiteral("Spalte '%1' enthält ein Zeichen, das die Station nicht darstellen kann: '%2'.")
                          .arg(name, shown(value));
                return false;
            }
        }
        return true;
    }
    case Kind::Date:
        // An empty date leaves number at 0.
        if (value.isEmpty())
            return true;
        switch (parseDate(value, number)) {
        case DateRead::Ok:
            return true;
        case DateRead::NotADate:
            why = QStringLiteral("Spalte '%1': '%2' ist kein Datum (TT.MM.JJJJ [HH:MM] oder JJJJ-MM-TT [HH:MM]).")
                      .arg(name, shown(value));
            return false;
        case DateRead::OutOfRange:
            why = QStringLiteral("Spalte '%1': '%2' liegt außerhalb des Bereichs %3, den die Station speichern kann.")
                      .arg(name, shown(value), QString::fromUtf8(ProductionRecord::kCompletionDateRange));
            return false;
        }
        return false;
    case Kind::Unit: {
        const QString u = value.toUpper();
        // Case does not matter: empty, D, T or TAGE means days ('D'), and M or MONATE means months
        // ('2').
        if (u.isEmpty() || u == QLatin1String("D") || u == QLatin1String("T") || u == QLatin1String("TAGE")) {
            number = 'D';
            return true;
        }
        if (u == QLatin1String("M") || u == QLatin1String("MONATE")) {
            number = '2';
            return true;
        }
        why = QStringLiteral("Spalte '%1': '%2' ist keine Einheit (D für Tage oder M für Monate).").arg(name, shown(value));
        return false;
    }
    }
    return false;
}

} // namespace

// Table order, with jobNumber first; also used in the unknown-column message.
QStringList JobCsvImport::ColumnNames()
{
    QStringList names;
    for (const Column& c : kColumns)
        names << QString::fromLatin1(c.name);
    return names;
}

JobCsvImport::Result JobCsvImport::Parse(const QByteArray& data, const Sink& sink)
{
    Result result;
    // A leading UTF-8 byte order mark is skipped for both the delimiter choice and the reader.
    qsizetype start = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype headerEnd = data.indexOf('\n', start);
    const QByteArray headerBytes = data.mid(start, headerEnd < 0 ? -1 : headerEnd - start);
    // The delimiter is a semicolon unless the header has a comma and no semicolon.
    // "jobNumber,ovenMix" gives ',', while "jobNumber" alone gives ';'.
    const char delimiter = headerBytes.contains(';') || !headerBytes.contains(',') ? ';' : ',';

    CsvReader reader(data, start, delimiter);
    QList<QByteArray> raw;
    int line = 0;
    QString error;
    CsvReader::Next n = reader.next(raw, line, error);
    if (n == CsvReader::Next::Error) {
        result.error = error;
        return result;
    }
    // A header that is missing or holds only blanks is rejected.
    if (n == CsvReader::Next::End || (raw.size() == 1 && raw[0].trimmed().isEmpty())) {
        result.error = QStringLiteral("Zeile 1: Die Kopfzeile mit den Spaltennamen fehlt.");
        return result;
    }

    std::vector<const Column*> layout;
    // Header names match case-insensitively after trimming; layout keeps one table entry per file
    // column, in file order.
    for (const QByteArray& cell : raw) {
        QString name;
        decodeUtf8(cell, name);
        name = name.trimmed();
        const Column* found = nullptr;
        for (const Column& c : kColumns)
            if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                found = &c;
        if (!found) {
            result.error = QStringLiteral("Zeile %1: Unbekannte Spalte '%2'. Bekannt sind: %3.")
                               .arg(line).arg(shown(name), ColumnNames().join(QStringLiteral(", ")));
            return result;
        }
        // Duplicates compare table entries, so "OvenMix" and "ovenmix" count as the same column.
        for (const Column* c : layout)
            if (c == found) {
                result.error = QStringLiteral("Zeile %1: Die Spalte '%2' kommt doppelt vor.").arg(line).arg(name);
                return result;
            }
        layout.push_back(found);
    }
    // named lists the fields the file supplies, in header order and without the job number; the
    // sink receives it so it writes only those fields.
    bool hasJob = false;
    Fields named;
    for (const Column* c : layout) {
        hasJob = hasJob || c->jobNumber;
        if (!c->jobNumber)
            named.push_back(c->field);
    }
    if (!hasJob) {
        result.error = QStringLiteral("Zeile %1: Die Spalte 'jobNumber' fehlt.").arg(line);
        return result;
    }

    // Keeps the first line of each job number, so a repeat can name both lines.
    std::unordered_map<int32_t, int> seen;  // job number -> line
    while ((n = reader.next(raw, line, error)) == CsvReader::Next::Record) {
        // Blank or whitespace-only lines are skipped. A line of bare delimiters is not blank and
        // must match the column count.
        if (raw.size() == 1 && raw[0].trimmed().isEmpty())
            continue;
        if (raw.size() != static_cast<qsizetype>(layout.size())) {
            result.error = QStringLiteral("Zeile %1: %2 Felder, erwartet werden %3.")
                               .arg(line).arg(raw.size()).arg(layout.size());
            return result;
        }
        ProductionRecord job;
        // Defaults to days; a shelfLifeUnit column overrides it, and an empty cell there also
        // gives 'D'.
        job.shelfLifeUnit = 'D';
        for (std::size_t i = 0; i < layout.size(); ++i) {
            QString value;
            if (!decodeUtf8(raw[static_cast<qsizetype>(i)], value)) {
                result.error = QStringLiteral("Zeile %1: Der Text ist nicht in UTF-8 kodiert.").arg(line);
                return result;
            }
            // Values are trimmed before checking, including quoted ones, so " 12 " is read as 12.
            value = value.trimmed();
            int32_t number = 0;
            QString why;
            if (!check(*layout[i], value, number, why)) {
                result.error = QStringLiteral("Zeile %1: %2").arg(line).arg(why);
                return result;
            }
            apply(job, *layout[i], value, number);
        }
        const auto [it, fresh] = seen.emplace(job.jobNumber, line);
        if (!fresh) {
            result.error = QStringLiteral("Zeile %1: Der Auftrag %2 steht schon in Zeile %3.")
                               .arg(line).arg(job.jobNumber).arg(it->second);
            return result;
        }
        QString why;
        // The sink's message gets the line prefixed; rows before this one have already reached the
        // sink.
        if (!sink(job, named, line, why)) {
            result.error = QStringLiteral("Zeile %1: %2").arg(line).arg(why);
            return result;
        }
        ++result.jobs;
    }
    // A reader error also ends the loop, and its message already names the line.
    if (n == CsvReader::Next::Error) {
        result.error = error;
        return result;
    }
    result.ok = true;
    return result;
}

// One static list shared by every import; Import checks it only for job numbers the database does
// not yet hold.
const JobCsvImport::Fields& JobCsvImport::RequiredForNewJobs()
{
    // Without them a new job would pack with no article and with 0 plates per package and
    // 0 packages per pallet (which the station reads as a container of single packages).
    static const Fields required = {Field::ArticleNumber, Field::PlatesPerPackage, Field::PackagesPerPallet};
    return required;
}

// Runs Parse inside db.Transaction; the body returns result.ok, so Transaction gets false as soon
// as a row is refused.
JobCsvImport::Result JobCsvImport::Import(SqlDatabase& db, const QByteArray& data)
{
    Result result;
    int created = 0;
    const bool committed = db.Transaction([&] {
        // For each row, the sink looks up the job, demands the required columns only when the job
        // is new, counts it as created and writes the named fields. Any refusal stops Parse with
        // its message in why.
        result = Parse(data, [&db, &created](const ProductionRecord& job, const Fields& named, int, QString& why) {
            bool exists = false;
            if (!db.JobExists(job.jobNumber, exists)) {
                why = QStringLiteral("Die Datenbank kann den Auftrag %1 nicht lesen: %2").arg(job.jobNumber).arg(db.LastError());
                return false;
            }
            if (!exists) {
                QStringList missing;
                for (const Field f : RequiredForNewJobs())
                    if (std::find(named.begin(), named.end(), f) == named.end())
                        missing << nameOf(f);
                if (!missing.isEmpty()) {
                    why = (missing.size() == 1 ? QStringLiteral("Der Auftrag %1 ist neu; dafür fehlt die Spalte %2.")
                                               : QStringLiteral("Der Auftrag %1 ist neu; dafür fehlen die Spalten %2."))
                              .arg(job.jobNumber)
                              .arg(missing.join(QStringLiteral(", ")));
                    return false;
                }
                // Counted before the write; the count is discarded below whenever the import does
                // not succeed.
                ++created;
            }
            if (db.WriteJobFields(job, named))
                return true;
            why = QStringLiteral("Die Datenbank lehnt den Auftrag %1 ab: %2").arg(job.jobNumber).arg(db.LastError());
            return false;
        });
        return result.ok;
    });
    // A clean parse whose transaction did not commit is still a failure, reported with the
    // database's message; a failure without a message of its own also takes that message.
    if (result.ok && !committed) {
        result.ok = false;
        result.error = db.LastError();
    } else if (!result.ok && result.error.isEmpty()) {
        result.error = db.LastError();
    }
    // A failed import reports neither jobs nor created ones, even when rows before the failing one
    // reached the sink.
    result.created = result.ok ? created : 0;
    if (!result.ok)
        result.jobs = 0;
    return result;
}

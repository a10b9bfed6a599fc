/*
 * Implements the journal command, which reads the station's entries from the systemd journal by
 * running journalctl with JSON output. parseJournalQuery fills a JournalQuery, journalctlArguments
 * turns it into matches on the tessano identifier and the JOB and PALLET fields, and each JSON
 * line of the output is printed either as one text line by formatJournalEntry or as an object in
 * one JSON array. A JournalSource says where journalctl is and whether a journal exists. With no
 * journalctl or no journal the command ends with ExitUnavailable before journalctl is ever
 * started.
 */
#include "JournalCommand.h"

#include "ExitCodes.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The station's own fields, in the order a line shows them.
const char* const kFields[] = {"JOB", "PALLET", "PACKAGE_CODE", "BATCH", "DEVICE", "PRINTER",
                               "STATION", "COUNT", "SETTING", "FILE", "REASON"};

void usage(QTextStream& err)
{
    err << "Aufruf: tessano-cli journal [--since ZEIT] [--until ZEIT] [--job N] [--pallet N] [--json]\n"
           "  ZEIT wie bei journalctl, z. B. \"today\", \"2024-05-17 06:00\", \"-8h\"\n";
}

// A journal field: a text, or bytes as an array of numbers when it is not valid UTF-8.
QString textOf(const QJsonValue& value)
{
    // journalctl writes a field as a JSON string when it is valid UTF-8, and otherwise as an array
    // of byte values; these bytes are decoded as UTF-8 with replacement characters. Any other JSON
    // type gives an empty text.
    if (value.isString())
        return value.toString();
    if (value.isArray()) {
        QByteArray bytes;
        for (const QJsonValue& b : value.toArray())
            bytes.append(static_cast<char>(b.toInt()));
        return QString::fromUtf8(bytes);
    }
    return {};
}

// Maps a syslog priority number to one letter: 7 and above give D, 6 and 5 give I, 4 gives W, 3
// gives C, and 2 down to 0 give F. A missing or non-numeric priority counts as I, so "4" gives 'W'
// and "" gives 'I'.
char levelOf(const QString& priority)
{
    bool ok = false;
    const int p = priority.toInt(&ok);
    if (!ok)
        return 'I';
    if (p >= 7)
        return 'D';
    if (p == 6 || p == 5)
        return 'I';
    if (p == 4)
        return 'W';
    return p == 3 ? 'C' : 'F';
}

QString quoted(const QString& value)
{
    // A value is quoted when it is empty or holds a space, a double quote or a newline; quotes and
    // newlines inside are escaped, so «a "b"» becomes «"a \"b\""».
    if (!value.isEmpty() && !value.contains(QLatin1Char(' ')) && !value.contains(QLatin1Char('"'))
        && !value.contains(QLatin1Char('\n')))
        return value;
    QString q = value;
    q.replace(QLatin1Char('"'), QLatin1String("\\\""));
    q.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Accepts zero and any larger number that fits in a qint64; on failure the target may already hold
// the parsed value, which parseJournalQuery discards by returning an error.
bool positiveNumber(const QString& text, qint64& number)
{
    bool ok = false;
    number = text.toLongLong(&ok);
    return ok && number >= 0;
}

} // namespace

QString parseJournalQuery(const QStringList& args, JournalQuery& query)
{
    // Options may repeat, and the later value wins; there are no plain words, so anything other
    // than these five options is an error.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--json")) {
            query.json = true;
            continue;
        }
        const bool takesValue = a == QLatin1String("--since") || a == QLatin1String("--until")
            || a == QLatin1String("--job") || a == QLatin1String("--pallet");
        if (!takesValue)
            return QStringLiteral("Unbekannte Angabe: %1").arg(a);
        // A value must be present and non-empty; a following option word such as "--json" is still
        // taken as the value.
        if (i + 1 >= args.size() || args[i + 1].isEmpty())
            return QStringLiteral("%1 braucht einen Wert").arg(a);
        const QString value = args[++i];
        if (a == QLatin1String("--since"))
            query.since = value;
        else if (a == QLatin1String("--until"))
            query.until = value;
        else if (!positiveNumber(value, a == QLatin1String("--job") ? query.job : query.pallet))
            return QStringLiteral("%1 erwartet eine Nummer: %2").arg(a, value);
    }
    return {};
}

QStringList journalctlArguments(const JournalQuery& query)
{
    // The filters become journalctl matches; matches on different fields are combined with AND by
    // journalctl, so "--job 42 --pallet 7" adds JOB=42 and PALLET=7 and returns only entries that
    // carry both.
    QStringList args = {QStringLiteral("--no-pager"), QStringLiteral("--output=json")};
    if (!query.since.isEmpty())
        args << QStringLiteral("--since=") + query.since;
    if (!query.until.isEmpty())
        args << QStringLiteral("--until=") + query.until;
    args << QStringLiteral("SYSLOG_IDENTIFIER=tessano");
    // -1 means no filter; parseJournalQuery stores only numbers from zero up.
    if (query.job >= 0)
        args << QStringLiteral("JOB=%1").arg(query.job);
    if (query.pallet >= 0)
        args << QStringLiteral("PALLET=%1").arg(query.pallet);
    return args;
}

QString formatJournalEntry(const QJsonObject& entry)
{
    // The realtime timestamp is in microseconds; dividing by 1000 gives milliseconds, so
    // 1700000000123456 becomes 1700000000123, and it is shown in local time. A missing timestamp
    // parses as 0.
    const qint64 micros = textOf(entry.value(QStringLiteral("__REALTIME_TIMESTAMP"))).toLongLong();
    QString line = QDateTime::fromMSecsSinceEpoch(micros / 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    line += QLatin1Char(' ');
    line += QLatin1Char(levelOf(textOf(entry.value(QStringLiteral("PRIORITY")))));
    line += QLatin1Char(' ');
    const QString category = textOf(entry.value(QStringLiteral("CATEGORY")));
    line += category.isEmpty() ? QStringLiteral("default") : category;
    line += QLatin1String(": ");
    // split always yields at least one element, so takeFirst is defined even for an empty message;
    // the remaining message lines are added after the fields, each indented by four spaces.
    QStringList lines = textOf(entry.value(QStringLiteral("MESSAGE"))).split(QLatin1Char('\n'));
    line += lines.takeFirst();
    // Fields appear in kFields order and only when the entry has them, so lines stay comparable
    // between entries.
    for (const char* name : kFields) {
        const QJsonValue value = entry.value(QLatin1String(name));
        if (!value.isUndefined())
            line += QStringLiteral(" %1=%2").arg(QLatin1String(name), quoted(textOf(value)));
    }
    for (const QString& more : lines)
        line += QStringLiteral("\n    ") + more;
    return line;
}

// journalctl says nothing when it finds no journal for a match, so look for one first.
JournalSource JournalSource::ofThisSystem()
{
    // journalPresent becomes true when journald's socket exists or when any *.journal file lies
    // under either folder or their subfolders.
    JournalSource source;
    source.journalctl = QStandardPaths::findExecutable(QStringLiteral("journalctl"));
    source.journalPresent = QFileInfo::exists(QStringLiteral("/run/systemd/journal/socket"));
    for (const char* folder : {"/run/log/journal", "/var/log/journal"}) {
        QDirIterator files(QString::fromLatin1(folder), {QStringLiteral("*.journal")}, QDir::Files,
                           QDirIterator::Subdirectories);
        if (files.hasNext())
            source.journalPresent = true;
    }
    return source;
}

int runJournalCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // This overload checks the real system; the other one takes the source as a parameter.
    return runJournalCommand(args, out, err, JournalSource::ofThisSystem());
}

int runJournalCommand(const QStringList& args, QTextStream& out, QTextStream& err, const JournalSource& source)
{
    const QString& journalctl = source.journalctl;
    JournalQuery query;
    // The options are checked first, so a wrong call returns ExitUsage even on a system without a
    // journal.
    if (const QString problem = parseJournalQuery(args, query); !problem.isEmpty()) {
        err << problem << '\n';
        usage(err);
        return cli::ExitUsage;
    }
    const QString absent = QStringLiteral(
        "Auf diesem System gibt es kein systemd-Journal. Ohne systemd schreibt Tessano sein "
        "Protokoll auf die Standardfehlerausgabe (z. B. in die Datei, in die sie umgeleitet ist).\n");
    if (journalctl.isEmpty()) {
        err << "journalctl nicht gefunden. " << absent;
        return cli::ExitUnavailable;
    }
    if (!source.journalPresent) {
        err << "Kein Journal gefunden. " << absent;
        return cli::ExitUnavailable;
    }
    QProcess process;
    process.start(journalctl, journalctlArguments(query));
    // Waits up to 10 s for the start and 120 s for the end; on either timeout the process is
    // killed and the command fails.
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) {
        err << "journalctl lief nicht: " << process.errorString() << '\n';
        process.kill();
        return cli::ExitFailure;
    }
    const QString problems = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // This message is checked before the exit status, so a system that has no journal files ends
    // with ExitUnavailable and not ExitFailure.
    if (problems.contains(QLatin1String("No journal files were found"))) {
        err << "Kein Journal gefunden. " << absent;
        return cli::ExitUnavailable;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        err << "journalctl meldet einen Fehler: " << problems << '\n';
        return cli::ExitFailure;
    }
    QJsonArray entries;
    int count = 0;
    // The whole output is read after journalctl has finished, and each line holds one JSON object.
    for (const QByteArray& raw : process.readAllStandardOutput().split('\n')) {
        if (raw.trimmed().isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(raw);
        if (!doc.isObject())
            continue;  // a line journalctl did not finish (journal rotated meanwhile)
        ++count;
        // Only lines that parsed count, so count stays zero when every line was skipped.
        if (!query.json) {
            out << formatJournalEntry(doc.object()) << '\n';
            continue;
        }
        QJsonObject event;
        const QJsonObject entry = doc.object();
        // The JSON form turns the timestamp into ISO text with milliseconds; a missing PRIORITY
        // becomes 0 because toInt of an empty text gives 0.
        event.insert(QStringLiteral("time"),
                     QDateTime::fromMSecsSinceEpoch(textOf(entry.value(QStringLiteral("__REALTIME_TIMESTAMP"))).toLongLong() / 1000)
                         .toString(Qt::ISODateWithMs));
        event.insert(QStringLiteral("priority"), textOf(entry.value(QStringLiteral("PRIORITY"))).toInt());
        event.insert(QStringLiteral("category"), textOf(entry.value(QStringLiteral("CATEGORY"))));
        event.insert(QStringLiteral("message"), textOf(entry.value(QStringLiteral("MESSAGE"))));
        for (const char* name : kFields)
            if (entry.contains(QLatin1String(name)))
                event.insert(QLatin1String(name), textOf(entry.value(QLatin1String(name))));
        entries.append(event);
    }
    // An empty result still prints "[]" in JSON mode; in text mode it only writes a note to err,
    // and the exit code stays ExitOk either way.
    if (query.json)
        out << QJsonDocument(entries).toJson(QJsonDocument::Indented);
    else if (count == 0)
        err << "Keine Einträge.\n";
    return cli::ExitOk;
}

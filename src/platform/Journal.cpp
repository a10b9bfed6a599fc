/*
 * Routes every Qt message through one process-wide handler. The handler builds a JournalRecord
 * from the message, its context and the fields a JournalEvent has pending on this thread, blanks
 * password hashes, and passes the record to a recorder, to journald or to standard error. Sink,
 * recorder and the earlier handler live in one mutex-guarded struct. Calling install() again only
 * changes the sink or recorder without stacking handlers, and uninstall() restores whatever was
 * there before the first install. The formatting helpers are public, so lines and fields can be
 * checked without a handler.
 */
#include "Journal.h"

#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/uio.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

namespace {

// Lives for the whole process. The handler reads sink and recorder under the mutex, and install
// and uninstall write them under it.
struct HandlerState {
    QMutex mutex;
    Journal::Sink sink = Journal::Sink::StandardError;
    Journal::Recorder recorder;
    // The handler Qt had before ours. It is taken only on the first install, so uninstall() goes
    // back to it however often install() ran.
    QtMessageHandler previous = nullptr;
    // Whether our handler is in Qt now. It keeps a repeated install() from replacing `previous`
    // with our own handler.
    bool installed = false;
};

// A function-local static, so it is built on first use and its initialisation is thread-safe, even
// when a message arrives before install().
HandlerState& state()
{
    static HandlerState s;
    return s;
}

// A message logged while a message is being written (by Qt itself, say) must not loop.
thread_local bool insideHandler = false;

char letterOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return 'D';
    case QtInfoMsg: return 'I';
    case QtWarningMsg: return 'W';
    case QtCriticalMsg: return 'C';
    case QtFatalMsg: return 'F';
    }
    // Reached only for a value outside the enum.
    return '?';
}

// One line per message: line breaks become "\n"; a value with blanks, quotes or '=' is
// quoted, so the fields can be read back.
QString oneLine(const QString& text)
{
    // The backslash is escaped first; otherwise the backslashes added for line breaks would be
    // doubled. A text holding a real backslash followed by 'n' becomes "\\n", which stays distinct
    // from an escaped line break "\n".
    QString line = text;
    line.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    line.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return line;
}

QString fieldValue(const QString& value)
{
    // An empty value counts as not plain and comes out as "", so a field never vanishes from the
    // line. For example, `a b` becomes "a b" in quotes, and `x"y` becomes "x\"y".
    const bool plain = !value.isEmpty()
        && std::none_of(value.begin(), value.end(), [](QChar c) {
               return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('=') || c == QLatin1Char('\\');
           });
    if (plain)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    quoted.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    quoted.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void writeToStandardError(const QByteArray& line)
{
    QByteArray withEnd = line;
    withEnd += '\n';
    // One write per line, so lines of two threads do not interleave.
    const char* data = withEnd.constData();
    qsizetype left = withEnd.size();
    while (left > 0) {
        // A short write moves on past the bytes written. EINTR retries, and any other error or a
        // zero write gives up, so a closed standard error cannot make this loop forever.
        const ssize_t n = ::write(STDERR_FILENO, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data += n;
        left -= n;
    }
}

bool sendToSystemd(const JournalRecord& record)
{
    // sd_journal_sendv() drops a message without error when journald's socket is missing.
    if (::access("/run/systemd/journal/socket", F_OK) != 0)
        return false;
    // The iovecs point into these byte arrays, which stay alive until sd_journal_sendv() returns.
    // The const_cast is only there because iovec takes a non-const pointer.
    const std::vector<QByteArray> fields =
        Journal::systemdFields(record, QByteArray(program_invocation_short_name));
    std::vector<iovec> vector;
    vector.reserve(fields.size());
    for (const QByteArray& f : fields)
        vector.push_back({const_cast<char*>(f.constData()), static_cast<size_t>(f.size())});
    // A negative return counts as not sent, so the handler writes the line to standard error
    // instead.
    return sd_journal_sendv(vector.data(), static_cast<int>(vector.size())) >= 0;
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The nested message goes out raw, with no timestamp, category or fields, and without
    // recording or the journal.
    if (insideHandler) {
        writeToStandardError(message.toUtf8());
        return;
    }
    insideHandler = true;
    JournalRecord record;
    record.type = type;
    // A message without a category is filed as "default", so CATEGORY and the standard error line
    // are never empty.
    record.category = context.category ? QByteArray(context.category) : QByteArrayLiteral("default");
    record.message = Journal::withoutSecrets(message);
    for (const auto& [field, value] : JournalEvent::pending())
        record.fields.emplace_back(field, Journal::withoutSecrets(value));
    record.file = context.file ? QByteArray(context.file) : QByteArray();
    record.line = context.line;
    record.function = context.function ? QByteArray(context.function) : QByteArray();

    // Recorder and sink are copied under the lock, and the call runs after it is released. A
    // recorder that logs, installs or uninstalls therefore does not wait on this non-recursive
    // mutex, and a slow journal does not block other threads' messages.
    HandlerState& s = state();
    Journal::Recorder recorder;
    Journal::Sink sink;
    {
        const QMutexLocker lock(&s.mutex);
        recorder = s.recorder;
        sink = s.sink;
    }
    if (recorder)
        recorder(record);
    else if (sink != Journal::Sink::Systemd || !sendToSystemd(record))
        writeToStandardError(Journal::standardErrorLine(record, QDateTime::currentDateTime()));
    insideHandler = false;
}

void installHandler(Journal::Sink sink, Journal::Recorder recorder)
{
    HandlerState& s = state();
    {
        const QMutexLocker lock(&s.mutex);
        s.sink = sink;
        s.recorder = std::move(recorder);
        if (s.installed)
            return;
        s.installed = true;
    }
    // Called outside the lock. Only the first caller gets here, because `installed` was set under
    // the lock.
    s.previous = qInstallMessageHandler(handler);
}

} // namespace

void Journal::install(Sink sink)
{
    // Automatic is resolved here, so the state never holds Automatic and activeSink() never
    // returns it.
    if (sink == Sink::Automatic)
        sink = runningUnderSystemd() ? Sink::Systemd : Sink::StandardError;
    // An empty recorder makes the handler use the sink.
    installHandler(sink, {});
}

void Journal::install(Recorder recorder)
{
    installHandler(Sink::StandardError, std::move(recorder));
}

void Journal::uninstall()
{
    HandlerState& s = state();
    QtMessageHandler previous = nullptr;
    {
        const QMutexLocker lock(&s.mutex);
        if (!s.installed)
            return;
        s.installed = false;
        s.recorder = {};
        s.sink = Sink::StandardError;
        previous = s.previous;
    }
    // When nothing was installed before, `previous` is null, and passing null gives Qt back its
    // default handler.
    qInstallMessageHandler(previous);
}

Journal::Sink Journal::activeSink()
{
    HandlerState& s = state();
    const QMutexLocker lock(&s.mutex);
    return s.installed ? s.sink : Sink::StandardError;
}

// systemd sets JOURNAL_STREAM to "device:inode" of the stream it connected to standard
// error; it only counts while standard error is still that stream (a terminal started by a
// service inherits the variable, but its shells write to the terminal). INVOCATION_ID is set
// for every process of a unit: without JOURNAL_STREAM it marks a unit whose output goes to a
// file or nowhere, where the journal is the place to look.
bool Journal::runningUnderSystemd()
{
    // Example: JOURNAL_STREAM "8:12345" counts only when fstat() on descriptor 2 gives st_dev 8
    // and st_ino 12345.
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    if (!stream.isEmpty()) {
        const QList<QByteArray> parts = stream.split(':');
        struct stat info {};
        bool deviceOk = false;
        bool inodeOk = false;
        if (parts.size() == 2 && ::fstat(STDERR_FILENO, &info) == 0) {
            const qulonglong device = parts[0].toULongLong(&deviceOk);
            const qulonglong inode = parts[1].toULongLong(&inodeOk);
            if (deviceOk && inodeOk && device == static_cast<qulonglong>(info.st_dev)
                && inode == static_cast<qulonglong>(info.st_ino))
                return true;
        }
        // A set but malformed or stale JOURNAL_STREAM is false even when INVOCATION_ID is also
        // set.
        return false;
    }
    return !qgetenv("INVOCATION_ID").isEmpty();
}

int Journal::priorityOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return 7;
    case QtInfoMsg: return 6;
    case QtWarningMsg: return 4;
    case QtCriticalMsg: return 3;
    case QtFatalMsg: return 2;
    }
    // Out-of-enum types log at info level.
    return 6;
}

QByteArray Journal::standardErrorLine(const JournalRecord& record, const QDateTime& time)
{
    // Uses the time as given, in its own time spec, so a test can pass a fixed time and get a
    // fixed line.
    QString line = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    line += QLatin1Char(' ');
    line += QLatin1Char(letterOf(record.type));
    line += QLatin1Char(' ');
    line += QString::fromUtf8(record.category);
    line += QLatin1String(": ");
    line += oneLine(record.message);
    for (const auto& [field, value] : record.fields) {
        line += QLatin1Char(' ');
        line += QLatin1String(journalFieldName(field));
        line += QLatin1Char('=');
        line += fieldValue(value);
    }
    return line.toUtf8();
}

// Unlike the standard error line, the message is not escaped. Each field travels with its own
// length, so line breaks reach the journal unchanged.
std::vector<QByteArray> Journal::systemdFields(const JournalRecord& record, const QByteArray& identifier)
{
    std::vector<QByteArray> fields;
    fields.push_back("MESSAGE=" + record.message.toUtf8());
    fields.push_back("PRIORITY=" + QByteArray::number(priorityOf(record.type)));
    fields.push_back("CATEGORY=" + record.category);
    if (!identifier.isEmpty())
        fields.push_back("SYSLOG_IDENTIFIER=" + identifier);
    if (!record.file.isEmpty()) {
        fields.push_back("CODE_FILE=" + record.file);
        fields.push_back("CODE_LINE=" + QByteArray::number(record.line));
    }
    if (!record.function.isEmpty())
        fields.push_back("CODE_FUNC=" + record.function);
    for (const auto& [field, value] : record.fields)
        fields.push_back(QByteArray(journalFieldName(field)) + '=' + value.toUtf8());
    return fields;
}

QString Journal::withoutSecrets(const QString& text)
{
    // The encoded hash strings of libsodium's Argon2 ("$argon2id$v=19$m=...$salt$hash").
    static const QRegularExpression hash(QStringLiteral("\\$argon2(?:id|i|d)\\$[^\\s\"']*"));
    // The cheap substring test keeps the regular expression off the path of nearly every message.
    if (!text.contains(QLatin1String("$argon2")))
        return text;
    QString cleaned = text;
    // The match stops at a blank or a quote, so text after the hash stays.
    cleaned.replace(hash, QStringLiteral("[Passworthash entfernt]"));
    return cleaned;
}

/*
 * Turns the tessano-plcsim argument list into PlcLineServerOptions plus the run flags, and
 * supplies jobs either from a fixed demo table or from a JSON file. parse makes one pass over the
 * arguments using two lookup tables: flags that set a bool, and options that consume the next
 * argument through a validating handler, most of them built on number(). The first failure stores
 * a message in Result::error and returns at once, leaving the remaining arguments unread. On
 * success parse checks that the slot count is a power of two, takes the production date and
 * quarter hour from `now` when they were not given, and fills in the demo jobs. The caller
 * replaces those with readJobs when a file is named.
 */
#include "PlcSimCommandLine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <map>

namespace {

// A whole number in [low, high], else an error naming the option.
bool number(const QString& option, const QString& text, int low, int high, int& out, QString& error)
{
    // Parsing as a 64-bit number lets values beyond int fail the range check instead of wrapping.
    // For example, "--port 70000" gives "von 0 bis 65535". `out` is left unchanged on failure.
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < low || value > high) {
        error = QStringLiteral("%1: \"%2\" ist keine Zahl von %3 bis %4").arg(option, text).arg(low).arg(high);
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

} // namespace

std::vector<LineJob> PlcSimCommandLine::demoJobs()
{
    // Job numbers and pallet sizes as the demo database has them; the demo's batches come
    // from producing machine 3.
    static const int kJobs[][2] = {{41001, 30}, {41002, 30}, {41003, 40}, {41004, 40}, {41005, 60},
                                   {41006, 60}, {41007, 24}, {41008, 24}, {41009, 50}, {41010, 50}};
    std::vector<LineJob> jobs;
    // Each row is {job number, packages per pallet}, and every demo job gets machine 3.
    for (const auto& j : kJobs)
        jobs.push_back(LineJob{j[0], 3, j[1]});
    return jobs;
}

std::vector<LineJob> PlcSimCommandLine::readJobs(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return {};
    }
    QJsonParseError parseError;
    // At most 1 MiB is read, so a longer file is cut off and will normally fail to parse.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(1 << 20), &parseError);
    // Anything that is not a JSON array is rejected, whether it is a parse error or a valid
    // object. The reason text comes from parseError.
    if (!doc.isArray()) {
        error = QStringLiteral("%1: keine JSON-Liste von Aufträgen (%2)").arg(path, parseError.errorString());
        return {};
    }
    std::vector<LineJob> jobs;
    int index = 0;
    for (const QJsonValue& value : doc.array()) {
        ++index;
        // An entry that is not an object becomes an empty object. Every field then falls back, and
        // the job's fallback of -1 fails the range check.
        const QJsonObject o = value.toObject();
        // A missing key gives the fallback. A key holding a non-number or a fraction (null, "30",
        // 3.5) gives -1, which every range below rejects. For example, {"job":41001} becomes job
        // 41001, machine 3, 30 packages.
        const auto field = [&o](const char* name, int fallback) {
            const QJsonValue v = o.value(QLatin1String(name));
            return v.isUndefined() ? fallback : (v.isDouble() && v.toDouble() == v.toInt() ? v.toInt() : -1);
        };
        LineJob job{field("job", -1), field("machine", 3), field("packagesPerPallet", 30)};
        // The first bad entry rejects the whole file. `index` counts from 1 so the message names
        // the entry as a person would count it.
        if (job.jobNumber < 1 || job.jobNumber > 99999 || job.machineNo < 0 || job.machineNo > 99
            || job.packagesPerPallet < 1 || job.packagesPerPallet > 32767) {
            error = QStringLiteral("%1: Auftrag %2 braucht job 1..99999, machine 0..99 und packagesPerPallet 1..32767")
                        .arg(path)
                        .arg(index);
            return {};
        }
        jobs.push_back(job);
    }
    // An empty array returns an empty list with an error set. Callers test the error, not the
    // size.
    if (jobs.empty())
        error = QStringLiteral("%1: keine Aufträge").arg(path);
    return jobs;
}

QString PlcSimCommandLine::usage()
{
    return QStringLiteral(
        "Aufruf: tessano-plcsim [Optionen]\n"
        "Spielt die SPS einer Direktverpackungslinie als Modbus-TCP-Server (Registerbelegung: docs/plc-register-map.md).\n"
        "  --host ADRESSE        lauscht auf dieser Adresse (127.0.0.1; 0.0.0.0 für alle)\n"
        "  --port N              Port (1502; 0: ein freier, wird ausgegeben)\n"
        "  --unit N              Modbus-Einheit (1)\n"
        "  --jobs DATEI.json     Aufträge [{\"job\":41001,\"machine\":3,\"packagesPerPallet\":30}, …]\n"
        "                        (ohne: die Aufträge der Demodatenbank)\n"
        "  --seed N              Startwert: gleiche Werte, gleiche Linie (1)\n"
        "  --pace MS             ein Paket je Takt (2000)\n"
        "  --pallets N           so viele Paletten, 0 ohne Ende (0)\n"
        "  --pallets-per-job N   höchstens so viele Paletten je Auftrag (2)\n"
        "  --in-transit N        Pakete zwischen Drucker und Ableger (2)\n"
        "  --second-stacker      zwei Ableger, die Paletten wechseln ab\n"
        "  --report-marked       Meldung 8 nach jedem bedruckten Paket (Scanner-Stationen)\n"
        "  --date JJJJ-MM-TT     Produktionsdatum (heute)\n"
        "  --quarter-hour N      erste Viertelstunde 0..95 (die jetzige)\n"
        "  --per-quarter-hour N  Pakete je Viertelstunde (4)\n"
        "  --slots N             Ereignisfächer, Zweierpotenz bis 64 (16)\n"
        "  --malformed N         nach N Ereignissen ein fehlerhaftes Fach (Prüfung der Station)\n"
        "  --stop-after N        endet, wenn N Ereignisse geschrieben und quittiert sind\n"
        "  --verbose             jedes Ereignis und jeden Befehl ausgeben\n"
        "  --help, --version     Hilfe oder Version ausgeben\n"
        "Endet mit SIGTERM oder SIGINT (oder nach --stop-after) mit 0; 1 bei Laufzeitfehlern\n"
        "(Port belegt, Auftragsdatei nicht lesbar), 2 bei falschem Aufruf.\n");
}

PlcSimCommandLine::Result PlcSimCommandLine::parse(const QStringList& args, const QDateTime& now)
{
    Result r;
    Options& o = r.options;
    PlcLineServerOptions& s = o.server;
    DirectLineOptions& line = s.line;
    // Pallets and pace are set here rather than taken from DirectLineOptions, so they match the
    // defaults printed by usage().
    s.line.pallets = 0;
    s.line.paceMs = 2000;
    bool dateGiven = false;
    bool quarterHourGiven = false;

    using Handler = std::function<bool(const QString&)>;
    // Each handler captures its target field by reference along with its range. It writes the
    // field only when the value is valid, and otherwise fills r.error.
    const auto num = [&r](const QString& option, int low, int high, int& field) -> Handler {
        return [&r, option, low, high, &field](const QString& v) { return number(option, v, low, high, field, r.error); };
    };
    // The seed is parsed as an int in 0..2147483647 and is converted to uint32 only after the
    // loop.
    int seed = 1;
    std::map<QString, Handler> withValue = {
        {QStringLiteral("--host"), [&s](const QString& v) { s.host = v; return true; }},
        {QStringLiteral("--port"), num(QStringLiteral("--port"), 0, 65535, s.port)},
        {QStringLiteral("--unit"), num(QStringLiteral("--unit"), 0, 255, s.unit)},
        {QStringLiteral("--jobs"), [&o](const QString& v) { o.jobsFile = v; return true; }},
        {QStringLiteral("--seed"), num(QStringLiteral("--seed"), 0, 2147483647, seed)},
        {QStringLiteral("--pace"), num(QStringLiteral("--pace"), 1, 3600000, line.paceMs)},
        {QStringLiteral("--pallets"), num(QStringLiteral("--pallets"), 0, 1000000, line.pallets)},
        {QStringLiteral("--pallets-per-job"), num(QStringLiteral("--pallets-per-job"), 1, 1000, line.maxPalletsPerJob)},
        {QStringLiteral("--in-transit"), num(QStringLiteral("--in-transit"), 0, 1000, line.packagesInTransit)},
        {QStringLiteral("--quarter-hour"),
         [&](const QString& v) {
             // Recording that the option was given stops the value from being overwritten from
             // `now` after the loop.
             quarterHourGiven = true;
             return number(QStringLiteral("--quarter-hour"), v, 0, 95, line.firstQuarterHour, r.error);
         }},
        {QStringLiteral("--per-quarter-hour"),
         num(QStringLiteral("--per-quarter-hour"), 1, 100000, line.packagesPerQuarterHour)},
        {QStringLiteral("--slots"), num(QStringLiteral("--slots"), 1, PlcMailbox::kMaxSlots, s.slotCount)},
        {QStringLiteral("--malformed"), num(QStringLiteral("--malformed"), 0, 2147483647, s.malformedAfter)},
        {QStringLiteral("--stop-after"), num(QStringLiteral("--stop-after"), 0, 2147483647, o.stopAfter)},
        {QStringLiteral("--date"),
         [&](const QString& v) {
             dateGiven = true;
             // Only ISO dates (year-month-day) are accepted. An invalid date sets the error and
             // makes the handler return false.
             line.productionDate = QDate::fromString(v, Qt::ISODate);
             if (!line.productionDate.isValid())
                 r.error = QStringLiteral("--date: \"%1\" ist kein Datum JJJJ-MM-TT").arg(v);
             return line.productionDate.isValid();
         }},
    };
    // These point into r.options, so setting a flag more than once has no further effect.
    const std::map<QString, bool*> flags = {
        {QStringLiteral("--second-stacker"), &line.secondStacker},
        {QStringLiteral("--report-marked"), &line.reportMarked},
        {QStringLiteral("--verbose"), &o.verbose},
        {QStringLiteral("--help"), &o.help},
        {QStringLiteral("--version"), &o.version},
    };
    // An option may repeat, and the last value wins.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Flags are looked up first. A flag placed after an invalid argument is never seen, so
        // "--bogus --help" is reported as an error.
        if (const auto f = flags.find(a); f != flags.end()) {
            *f->second = true;
            continue;
        }
        const auto h = withValue.find(a);
        if (h == withValue.end()) {
            r.error = QStringLiteral("unbekannte Option \"%1\"").arg(a);
            return r;
        }
        // An option that ends the list without a value is an error and is not ignored.
        if (i + 1 >= args.size()) {
            r.error = QStringLiteral("%1 braucht einen Wert").arg(a);
            return r;
        }
        // The pre-increment consumes the value. Any following text, even text starting with "--",
        // is taken as the value. A false return means the handler has already set r.error.
        if (!h->second(args[++i]))
            return r;
    }
    // x & (x-1) is zero only for powers of two. For example, 12 & 11 = 8 is rejected, while 16 &
    // 15 = 0 passes. The check also applies to the default slot count.
    if ((s.slotCount & (s.slotCount - 1)) != 0) {
        r.error = QStringLiteral("--slots: %1 ist keine Zweierpotenz").arg(s.slotCount);
        return r;
    }
    line.seed = static_cast<uint32_t>(seed);
    if (!dateGiven)
        line.productionDate = now.date();
    if (!quarterHourGiven)
        line.firstQuarterHour = (now.time().hour() * 4 + now.time().minute() / 15) % 96;
    // The demo jobs are set on every successful parse. main overwrites them when --jobs names a
    // file.
    s.jobs = demoJobs();
    return r;
}

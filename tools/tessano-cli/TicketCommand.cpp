/*
 * Implements "ticket render": it reads a print list from a state file and a job record from JSON
 * text or a JSON file, applies the station data the print job would, and writes the pallet ticket
 * as a PDF through PdfTicketWriter. Options are parsed with QCommandLineParser. Wrong or missing
 * options give exit code 2, while unreadable inputs or a failed write give 1. On success one
 * compact JSON line reports the written file, pallet code, entry count and finished packages. List
 * and record are both fully read before any station data is stamped onto them, and the layout is
 * built from TicketSettings before the writer that uses it.
 */
#include "TicketCommand.h"

#include "CPrintList.h"
#include "CTessanoDoc.h"
#include "ClockPort.h"
#include "FixedText.h"
#include "Latin1.h"
#include "PdfTicketWriter.h"
#include "ProductionRecord.h"
#include "StationTypes.h"
#include "TicketLayout.h"
#include "TicketSettings.h"
#include "TicketStation.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// 16 MiB.
constexpr qint64 kMaxInputBytes = 16 * 1024 * 1024;  // far above any state file or job record

void usage(QTextStream& err)
{
    err << "Aufruf: tessano-cli ticket render --state DATEI --job JSON --out DATEI.pdf\n"
           "         [--app-nr N] [--app-type N] [--station NAME] [--connection KÜRZEL]\n"
           "         [--title TEXT] [--now JJJJ-MM-TTTHH:MM:SS]\n"
           "  --job nimmt eine JSON-Datei oder JSON-Text mit den Feldern des Auftrags.\n";
}

// Reads at most one byte beyond the cap, so an oversized file is recognised without reading all of
// it. A file of exactly 16 MiB is accepted, while one byte more is refused.
bool readSmallFile(const QString& path, QByteArray& data, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Datei kann nicht gelesen werden: %1").arg(path);
        return false;
    }
    data = file.read(kMaxInputBytes + 1);
    if (data.size() > kMaxInputBytes) {
        error = QStringLiteral("Datei ist zu groß: %1").arg(path);
        return false;
    }
    return true;
}

// Accepts only a JSON number with no fraction inside the int32 range. 3.0 passes; 3.5, the string
// "3" and 2147483648 fail. On failure into is left unchanged.
bool toInt32(const QJsonValue& value, int32_t& into)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    if (d != std::floor(d) || d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max())
        return false;
    into = static_cast<int32_t>(d);
    return true;
}

// Copies the text into the fixed char array with toFixed and reads it back. Any difference means
// the text was cut to the array or changed in conversion, which only earns a warning on err, not
// an error. Only a value that is not a string fails.
template <std::size_t N>
bool setText(char (&field)[N], const QString& name, const QJsonValue& value, QString& error, QTextStream& err)
{
    if (!value.isString()) {
        error = QStringLiteral("Feld %1: Text erwartet").arg(name);
        return false;
    }
    const QString text = value.toString();
    toFixed(field, text);
    if (fromFixed(field) != text)
        err << "Warnung: Feld " << name << " gekürzt oder umgesetzt auf \"" << fromFixed(field) << "\"\n";
    return true;
}

// The job record from JSON with the record's own field names. Unknown fields are refused, so
// that a misspelt name does not silently print an empty field.
bool jobFromJson(const QJsonObject& json, ProductionRecord& record, QString& error, QTextStream& err)
{
    // Fields are applied one by one. The first bad field returns false with record already partly
    // filled, and fields not present keep the record's defaults.
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        if (key == QLatin1String("jobNumber") || key == QLatin1String("plateFormat1")
            || key == QLatin1String("plateFormat2") || key == QLatin1String("shelfLife")
            || key == QLatin1String("platesPerPackage") || key == QLatin1String("packagesPerPallet")) {
            int32_t n = 0;
            if (!toInt32(value, n)) {
                error = QStringLiteral("Feld %1: ganze Zahl erwartet").arg(key);
                return false;
            }
            if (key == QLatin1String("jobNumber"))
                record.jobNumber = n;
            else if (key == QLatin1String("plateFormat1"))
                record.plateFormat1 = n;
            else if (key == QLatin1String("plateFormat2"))
                record.plateFormat2 = n;
            else if (key == QLatin1String("shelfLife"))
                record.shelfLife = n;
            else if (key == QLatin1String("platesPerPackage"))
                record.platesPerPackage = n;
            else
                record.packagesPerPallet = n;
        } else if (key == QLatin1String("completionDate")) {
            // Built before the checks so both the text and the numeric branch share it; a number
            // is shown with no decimals.
            const QString outside = QStringLiteral("Feld completionDate: %1 liegt außerhalb des Bereichs %2")
                                        .arg(value.isString() ? value.toString() : QString::number(value.toDouble(), 'f', 0),
                                             QString::fromUtf8(ProductionRecord::kCompletionDateRange));
            if (value.isString()) {
                const QByteArray text = value.toString().toLatin1();
                // A return of 0 means the text was refused. Eight or more characters are taken as
                // well-formed but outside kCompletionDateRange, and shorter text as the wrong
                // format.
                if (record.SetCompletionDate(text.constData()) == 0) {
                    // Long enough to be read: refused for its range.
                    error = text.size() >= 8 ? outside : QStringLiteral("Feld completionDate: TT.MM.JJJJ [HH:MM] erwartet");
                    return false;
                }
            } else if (!toInt32(value, record.completionDate)) {
                const double d = value.toDouble();
                error = value.isDouble() && d == std::floor(d)
                            ? outside
                            : QStringLiteral("Feld completionDate: Datumstext oder Sekunden erwartet");
                return false;
            }
        } else if (key == QLatin1String("shelfLifeUnit")) {
            // A number becomes its text, so 2 and "2" both give '2'. 12 gives two characters and
            // is refused. Characters above 0x7f are refused so the cast to char keeps the value.
            const QString unit = value.isDouble() ? QString::number(value.toDouble()) : value.toString();
            if (unit.size() != 1 || unit[0].unicode() > 0x7f) {
                error = QStringLiteral("Feld shelfLifeUnit: ein Zeichen erwartet (\"2\" Monate, sonst Tage)");
                return false;
            }
            record.shelfLifeUnit = static_cast<char>(unit[0].unicode());
        } else if (key == QLatin1String("columnTexts")) {
            // toArray yields an empty array for a non-array, so isArray is checked separately. Up
            // to five texts are taken, and slots beyond the given texts keep their previous
            // contents.
            const QJsonArray texts = value.toArray();
            if (!value.isArray() || texts.size() > 5) {
                error = QStringLiteral("Feld columnTexts: Liste von höchstens 5 Texten erwartet");
                return false;
            }
            for (int i = 0; i < texts.size(); ++i)
                if (!setText(record.columnTexts[i], QStringLiteral("columnTexts[%1]").arg(i), texts[i], error, err))
                    return false;
        } else if (key == QLatin1String("processOrder")) {
            if (!setText(record.processOrder, key, value, error, err))
                return false;
        } else if (key == QLatin1String("articleNumber")) {
            if (!setText(record.articleNumber, key, value, error, err))
                return false;
        } else if (key == QLatin1String("articleText")) {
            if (!setText(record.articleText, key, value, error, err))
                return false;
        } else if (key == QLatin1String("ticketText1")) {
            if (!setText(record.ticketText1, key, value, error, err))
                return false;
        } else if (key == QLatin1String("ticketText2")) {
            if (!setText(record.ticketText2, key, value, error, err))
                return false;
        } else if (key == QLatin1String("ovenMix")) {
            if (!setText(record.ovenMix, key, value, error, err))
                return false;
        } else if (key == QLatin1String("connectionCode")) {
            if (!setText(record.connectionCode, key, value, error, err))
                return false;
        } else if (key == QLatin1String("productionText")) {
            if (!setText(record.productionText, key, value, error, err))
                return false;
        } else {
            // Any key not handled above ends the parse, which also catches misspelt names.
            error = QStringLiteral("Unbekanntes Feld im Auftrag: %1").arg(key);
            return false;
        }
    }
    return true;
}

bool readJob(const QString& job, ProductionRecord& record, QString& error, QTextStream& err)
{
    QByteArray data;
    // An argument whose first non-blank character is '{' is parsed as JSON text; anything else is
    // treated as a file path, read under the same size cap.
    if (job.trimmed().startsWith(QLatin1Char('{')))
        data = job.toUtf8();
    else if (!readSmallFile(job, data, error))
        return false;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    // Both invalid JSON and a valid document whose top level is not an object end here.
    if (!doc.isObject()) {
        error = QStringLiteral("Auftrag ist kein JSON-Objekt: %1").arg(parseError.errorString());
        return false;
    }
    return jobFromJson(doc.object(), record, error, err);
}

bool readList(const QString& path, CPrintList& list, QString& error)
{
    QByteArray data;
    if (!readSmallFile(path, data, error))
        return false;
    // Uses the same size cap as the job file, and all three decode outcomes map to either success
    // or a message naming the file.
    switch (CTessanoDoc::Decode(std::string(data.constData(), static_cast<std::size_t>(data.size())), list)) {
    case CPrintList::LoadResult::Loaded:
        return true;
    case CPrintList::LoadResult::Reset:
        error = QStringLiteral("Keine gültige Liste in %1: Kennung oder Version passt nicht").arg(path);
        return false;
    case CPrintList::LoadResult::Truncated:
        error = QStringLiteral("Keine gültige Liste in %1: die Datei endet mitten in der Liste").arg(path);
        return false;
    }
    // Reached only for a result outside the three handled values.
    return false;
}

} // namespace

int runTicketCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.value(0) != QLatin1String("render")) {
        usage(err);
        return 2;
    }
    QCommandLineParser parser;
    const QCommandLineOption stateOption(QStringLiteral("state"), QString(), QStringLiteral("DATEI"));
    const QCommandLineOption jobOption(QStringLiteral("job"), QString(), QStringLiteral("JSON"));
    const QCommandLineOption outOption(QStringLiteral("out"), QString(), QStringLiteral("DATEI"));
    const QCommandLineOption appNrOption(QStringLiteral("app-nr"), QString(), QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption appTypeOption(QStringLiteral("app-type"), QString(), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption stationOption(QStringLiteral("station"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption connectionOption(QStringLiteral("connection"), QString(), QStringLiteral("CODE"));
    const QCommandLineOption titleOption(QStringLiteral("title"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption nowOption(QStringLiteral("now"), QString(), QStringLiteral("ZEIT"));
    parser.addOptions({stateOption, jobOption, outOption, appNrOption, appTypeOption, stationOption,
                       connectionOption, titleOption, nowOption});
    // QCommandLineParser expects the program name as the first element, so one is prepended;
    // "render" then remains the single positional argument.
    if (!parser.parse(QStringList{QStringLiteral("tessano-cli ticket")} + args)) {
        err << parser.errorText() << '\n';
        usage(err);
        return 2;
    }
    // The state, job and output options are required; the others have defaults (app-nr 1, app-type
    // 0) or fall back below.
    if (parser.positionalArguments().size() != 1 || !parser.isSet(stateOption) || !parser.isSet(jobOption)
        || !parser.isSet(outOption)) {
        usage(err);
        return 2;
    }
    bool ok = false;
    const int appNr = parser.value(appNrOption).toInt(&ok);
    bool typeOk = false;
    const int appType = parser.value(appTypeOption).toInt(&typeOk);
    if (!ok || !typeOk) {
        err << "--app-nr und --app-type erwarten ganze Zahlen\n";
        return 2;
    }
    // The ticket time is the system clock unless --now gives an ISO date-time, which lets a ticket
    // be rendered for a fixed moment.
    QDateTime now = SystemClock().now();
    if (parser.isSet(nowOption)) {
        now = QDateTime::fromString(parser.value(nowOption), Qt::ISODate);
        if (!now.isValid()) {
            err << "--now erwartet JJJJ-MM-TTTHH:MM[:SS]\n";
            return 2;
        }
    }

    QString error;
    CPrintList list;
    if (!readList(parser.value(stateOption), list, error)) {
        err << error << '\n';
        return 1;
    }
    ProductionRecord record;
    if (!readJob(parser.value(jobOption), record, error, err)) {
        err << error << '\n';
        return 1;
    }

    // What the print job does before the page: the list takes the job's plates per package,
    // the record the station's connection code and name.
    TicketStation station;
    station.AppNr = appNr;
    // Without --station, the name comes from defaultStationName for this app type and number.
    station.stationName = parser.isSet(stationOption) ? parser.value(stationOption)
                                                      : QString::fromStdString(defaultStationName(appType, appNr));
    station.connectionCode = parser.isSet(connectionOption) ? parser.value(connectionOption)
                                                            : fromFixed(record.connectionCode);
    // TicketTitle is called only after AppNr, station name and connection code are set; --title
    // replaces it.
    toFixed(list.ticketTitle, parser.isSet(titleOption) ? parser.value(titleOption) : station.TicketTitle());
    // The list's own connection code wins; the station's is used only when the list has none.
    if (fixedtext::empty(list.connectionCode))
        toFixed(list.connectionCode, station.connectionCode);
    // A zero in the job leaves the list's plates per package as decoded.
    if (record.platesPerPackage != 0)
        list.SetPlatesPerPackage(record.platesPerPackage);
    // Stamped after the connection code was taken from the record, so that value is read before
    // StampRecord runs.
    station.StampRecord(record);

    TicketSettings settings;
    settings.AppType = appType;
    const TicketLayout layout(settings);
    const PdfTicketWriter writer(layout);
    const PdfTicketWriter::Result result = writer.WriteFile(parser.value(outOption), list, record, now);
    if (!result.ok) {
        err << result.error << '\n';
        return 1;
    }
    QJsonObject json;
    json.insert(QStringLiteral("file"), result.path);
    json.insert(QStringLiteral("palletCode"), list.palletCode);
    json.insert(QStringLiteral("entries"), static_cast<int>(list.entries.size()));
    // packagesDone is CountPackages called with true; the other counts come directly from the
    // list.
    json.insert(QStringLiteral("packagesDone"), list.CountPackages(true));
    out << QJsonDocument(json).toJson(QJsonDocument::Compact);
    return 0;
}

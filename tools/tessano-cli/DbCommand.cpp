/*
 * Implements the db command: parse turns the words into a Call and checks it, then run opens the
 * chosen backend through DatabaseFactory and performs one action. init and demo open the database
 * in set-up mode and create the tables, and demo then fills in demo data. import-jobs and pallets
 * open it normally and upgrade an older schema first. import-jobs feeds a CSV file to
 * JobCsvImport, and pallets prints every stored pallet as a JSON array. runDbCommand returns 2 for
 * a call parse rejects, and run returns 0 or 1.
 */
#include "DbCommand.h"

#include "ClockPort.h"
#include "DatabaseFactory.h"
#include "DemoData.h"
#include "JobCsvImport.h"
#include "Latin1.h"
#include "RecordJson.h"
#include "SqliteDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// One parsed call; backend and name keep these defaults unless an option replaces them, and an
// empty dataDir is passed on to DatabaseFactory as it is.
struct Call {
    QString action;
    QString file;
    QString backend = QStringLiteral("sqlite");
    QString name = QStringLiteral("BARCODE");
    QString dataDir;
};

void usage(QTextStream& err)
{
    err << "Aufruf: tessano-cli db init|demo|import-jobs DATEI.csv|pallets\n"
           "         [--backend sqlite|postgres] [--name NAME] [--data-dir ORDNER]\n"
           "  init         Datenbank und Tabellen anlegen (vorhandene Daten bleiben)\n"
           "  demo         wie init, dann Demodaten schreiben\n"
           "  import-jobs  Aufträge aus einer CSV-Datei übernehmen (alles oder nichts); bei\n"
           "               vorhandenen Aufträgen nur die Spalten der Datei, neue brauchen\n"
           "               articleNumber, platesPerPackage und packagesPerPallet\n"
           "  pallets      gespeicherte Paletten als JSON ausgeben\n"
           "PostgreSQL: Server, Benutzer und Passwort wie bei libpq (PG*-Variablen, .pgpass).\n";
}

// Returns an error text, or an empty text when the call is complete.
QString parse(const QStringList& args, Call& call)
{
    // A leading "db" is dropped, so the words may start either with the action or with the command
    // name.
    QStringList words = args;
    if (!words.isEmpty() && words.first() == QLatin1String("db"))
        words.removeFirst();
    for (int i = 0; i < words.size(); ++i) {
        QString word = words[i];
        QString value;
        const bool isOption = word.startsWith(QLatin1String("--"));
        if (isOption) {
            // "--name=X" splits at the first '='. Without '=', the next word is taken as the value
            // even if it starts with "--", so "--name --backend" sets the name to "--backend".
            // "--name=" gives an empty value and is accepted.
            const qsizetype eq = word.indexOf(QLatin1Char('='));
            if (eq > 0) {
                value = word.mid(eq + 1);
                word = word.left(eq);
            } else if (i + 1 < words.size()) {
                value = words[++i];
            } else {
                return QStringLiteral("Zur Option %1 fehlt der Wert.").arg(word);
            }
            if (word == QLatin1String("--backend"))
                call.backend = value;
            else if (word == QLatin1String("--name"))
                call.name = value;
            else if (word == QLatin1String("--data-dir"))
                call.dataDir = value;
            else
                return QStringLiteral("Unbekannte Option: %1").arg(word);
        } else if (call.action.isEmpty()) {
            // The first plain word is the action; a second one is accepted only as the CSV file of
            // import-jobs, and any further word is an error.
            call.action = word;
        } else if (call.action == QLatin1String("import-jobs") && call.file.isEmpty()) {
            call.file = word;
        } else {
            return QStringLiteral("Unerwartetes Argument: %1").arg(word);
        }
    }
    // Validation runs after all words are read, so an unknown option or a stray word is reported
    // before an unknown action.
    static const QStringList actions = {QStringLiteral("init"), QStringLiteral("demo"),
                                        QStringLiteral("import-jobs"), QStringLiteral("pallets")};
    if (!actions.contains(call.action))
        return call.action.isEmpty() ? QStringLiteral("Welcher db-Befehl?")
                                     : QStringLiteral("Unbekannter db-Befehl: %1").arg(call.action);
    if (call.action == QLatin1String("import-jobs") && call.file.isEmpty())
        return QStringLiteral("import-jobs braucht eine CSV-Datei.");
    // The backend must be one of the names the factory offers; the error text lists sqlite and
    // postgres.
    if (!DatabaseFactory::Names().contains(call.backend))
        return QStringLiteral("Unbekanntes Backend: %1 (sqlite oder postgres)").arg(call.backend);
    return {};
}

QString where(SqlDatabase& db)
{
    // For SQLite the message shows the database file's path; any other backend is reported simply
    // as PostgreSQL.
    if (auto* sqlite = dynamic_cast<SqliteDatabase*>(&db))
        return sqlite->FilePath();
    return QStringLiteral("PostgreSQL");
}

int run(const Call& call, QTextStream& out, QTextStream& err)
{
    // The clock lives on this stack frame and the factory options only point to it, so it has to
    // outlive every use of db within this function.
    const SystemClock clock;
    DatabaseFactory::Options options;
    options.dataDir = call.dataDir;
    options.clock = &clock;
    const std::unique_ptr<SqlDatabase> db = DatabaseFactory(options).CreateSql(call.backend);
    db->SetDatabaseName(call.name);

    // Only init and demo open in set-up mode; the other actions expect an existing database.
    const bool setUp = call.action == QLatin1String("init") || call.action == QLatin1String("demo");
    if (db->OpenDirect(setUp) != IDatabase::StatusConnected) {
        err << db->LastError() << '\n';
        return 1;
    }
    // A database of an older schema is brought up first, as a station's session would.
    if (!setUp && !db->UpgradeSchema()) {
        err << db->LastError() << '\n';
        return 1;
    }
    // InitSchema runs on each init or demo, and the usage text says existing data stays.
    if (setUp) {
        if (!db->InitSchema()) {
            err << "Tabellen konnten nicht angelegt werden: " << db->LastError() << '\n';
            return 1;
        }
        out << "Datenbank '" << call.name << "' ist eingerichtet (" << where(*db) << ").\n";
        if (call.action == QLatin1String("init"))
            return 0;
        DemoData::Counts counts;
        // Demo data goes into the same database that was just set up; counts is filled in for the
        // summary line.
        if (!DemoData::Fill(*db, clock, &counts)) {
            err << "Demodaten konnten nicht geschrieben werden: " << db->LastError() << '\n';
            return 1;
        }
        out << "Demodaten: " << counts.stations << " Stationen, " << counts.articles << " Artikel, "
            << counts.jobs << " Aufträge, " << counts.batches << " Batchnummern, " << counts.users
            << " Benutzer (angemeldet: " << db->CurrentLogin() << ").\n";
        return 0;
    }
    if (call.action == QLatin1String("import-jobs")) {
        QFile file(call.file);
        if (!file.open(QIODevice::ReadOnly)) {
            err << "Kann die Datei '" << call.file << "' nicht lesen: " << file.errorString() << '\n';
            return 1;
        }
        // The size is checked before reading, and the read is capped at one byte more than the
        // limit.
        if (file.size() > JobCsvImport::kMaxFileSize) {
            err << "Die Datei '" << call.file << "' ist zu groß (höchstens 64 MiB).\n";
            return 1;
        }
        const QByteArray data = file.read(JobCsvImport::kMaxFileSize + 1);
        // Whether a partial import can happen is up to JobCsvImport; the message below tells the
        // user that nothing was imported when it fails.
        const JobCsvImport::Result result = JobCsvImport::Import(*db, data);
        if (!result.ok) {
            err << call.file << ": " << result.error << "\nEs wurde nichts importiert.\n";
            return 1;
        }
        out << result.jobs << " Aufträge importiert (" << result.created << " neu, "
            << result.jobs - result.created << " geändert).\n";
        return 0;
    }
    QJsonArray pallets;
    // ReadPallets calls this once per stored pallet; each call adds ticket, station and storage
    // fields that printListToJson does not write.
    const bool read = db->ReadPallets([&pallets](const CPrintList& list, const QString& storedAt) {
        QJsonObject json = printListToJson(list);
        json.insert(QStringLiteral("ticketTitle"), fromFixed(list.ticketTitle));
        json.insert(QStringLiteral("ticketFooter"), fromFixed(list.ticketFooter));
        // A zero station mark becomes an empty string instead of a NUL character.
        json.insert(QStringLiteral("stationMark"),
                    list.stationMark ? QString(QLatin1Char(list.stationMark)) : QString());
        json.insert(QStringLiteral("handedOver"), list.handedOver);
        json.insert(QStringLiteral("storedAt"), storedAt);
        pallets.append(json);
    });
    if (!read) {
        err << "Paletten konnten nicht gelesen werden: " << db->LastError() << '\n';
        return 1;
    }
    out << QJsonDocument(pallets).toJson(QJsonDocument::Indented);
    return 0;
}

} // namespace

int runDbCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    Call call;
    const QString problem = parse(args, call);
    if (!problem.isEmpty()) {
        err << problem << '\n';
        usage(err);
        return 2;
    }
    return run(call, out, err);
}

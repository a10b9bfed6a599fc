// tessano-loadtest: many simulated stations against one central server and one production
// database; prints the times of the database calls and checks the stored pallets.
#include "LoadTest.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Arguments are checked in two stages: Qt's parser handles the syntax, and the range checks below
// handle the values.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessano-loadtest"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSANO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lasttest: N Stationen holen ihren Datenbanknamen vom Zentralrechner, lesen Aufträge und\n"
        "Batchnummern und übergeben gleichzeitig Paletten (StorePrintList). Die Datenbank wählt\n"
        "libpq wie die Station (PGHOST, PGPORT, PGUSER ...)."));
    parser.addHelpOption();
    parser.addVersionOption();
    // The help defaults come from a default Options object, so the help text and an unset option
    // share the same numbers. The --server default is the one literal copy of serverHost and
    // serverPort.
    const LoadTest::Options defaults;
    const QCommandLineOption stations(QStringLiteral("stations"), QStringLiteral("Anzahl Stationen"), QStringLiteral("n"),
                                      QString::number(defaults.stations));
    const QCommandLineOption pallets(QStringLiteral("pallets"), QStringLiteral("Paletten je Station"), QStringLiteral("n"),
                                     QString::number(defaults.pallets));
    const QCommandLineOption packages(QStringLiteral("packages"), QStringLiteral("Pakete je Palette"), QStringLiteral("n"),
                                      QString::number(defaults.packages));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Zentralrechner ADRESSE:PORT"),
                                    QStringLiteral("adresse:port"), QStringLiteral("127.0.0.1:1042"));
    const QCommandLineOption backend(QStringLiteral("backend"), QStringLiteral("postgres oder sqlite"),
                                     QStringLiteral("name"), defaults.backend);
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Ordner der SQLite-Dateien"),
                                     QStringLiteral("ordner"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Ergebnis zusätzlich als eine JSON-Zeile"));
    parser.addOptions({stations, pallets, packages, server, backend, dataDir, json});
    // This ends the process on its own for --help, --version or an unknown option, before any
    // value is read.
    parser.process(app);

    LoadTest::Options o;
    // Each flag records whether one number conversion succeeded. A single false makes the whole
    // call invalid.
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    o.stations = parser.value(stations).toInt(&ok1);
    o.pallets = parser.value(pallets).toInt(&ok2);
    o.packages = parser.value(packages).toInt(&ok3);
    const QString address = parser.value(server);
    // The host is everything before the last colon, so "::1:1042" gives host "::1" and port 1042.
    // An address without a colon gives an empty host, which is rejected below.
    o.serverHost = address.section(QLatin1Char(':'), 0, -2);
    o.serverPort = static_cast<quint16>(address.section(QLatin1Char(':'), -1).toUInt(&ok4));
    o.backend = parser.value(backend);
    o.dataDir = parser.value(dataDir);
    // Stations and packages are limited to 1..1000, while pallets has only a lower bound. A port
    // of 0 is refused. Bad arguments exit with 2, which keeps that code apart from a failed test
    // (1).
    if (!ok1 || !ok2 || !ok3 || !ok4 || o.stations < 1 || o.stations > 1000 || o.pallets < 1 || o.packages < 1
        || o.packages > 1000 || o.serverHost.isEmpty() || o.serverPort == 0) {
        std::fprintf(stderr, "tessano-loadtest: ungültige Angaben (--help)\n");
        return 2;
    }

    // This returns only after every simulated station has finished and the pallets have been read
    // back and checked.
    const LoadTest::Report report = LoadTest::run(o);
    std::fputs(qUtf8Printable(LoadTest::text(report)), stdout);
    // The JSON object comes after the text report, as one extra line.
    if (parser.isSet(json))
        std::printf("%s\n", qUtf8Printable(LoadTest::json(report)));
    // A report with any problem exits with 1, so 0 means every check passed.
    return report.ok() ? 0 : 1;
}

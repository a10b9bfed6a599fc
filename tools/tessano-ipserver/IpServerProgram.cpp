/*
 * Runs the central server from the command line: it parses the options, loads the configuration,
 * starts listening, and runs the event loop until a termination signal stops the server. Every log
 * line goes to standard error through logLine, including warnings about configuration entries that
 * were left out. A wrong option or an unreadable configuration ends with exit code 2, and a failed
 * listen ends with 1. Otherwise the event loop's status is returned.
 */
#include "IpServerProgram.h"

#include "ClockPort.h"
#include "IpServer.h"
#include "IpServerConfig.h"
#include "TerminationSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

const char* const kDefaultConfig = "/etc/tessano/tessano-ipserver.ini";

void logLine(const QString& text)
{
    // Flushed after every line, so each message is out before the next step whatever buffering
    // stderr has.
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

} // namespace

int runIpServer(QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Zentralrechner für Tessano-Stationen: nennt jeder Station ihre Produktionsdatenbank\n"
        "und protokolliert, was die Stationen melden (eine Zeile je Meldung auf stderr)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configOption(
        QStringLiteral("config"), QStringLiteral("Konfigurationsdatei (Vorgabe: %1)").arg(QString::fromLatin1(kDefaultConfig)),
        QStringLiteral("datei"), QString::fromLatin1(kDefaultConfig));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("TCP-Port (Vorgabe: %1; 0: ein freier Port)").arg(IpServer::kDefaultPort),
                                        QStringLiteral("port"), QString::number(IpServer::kDefaultPort));
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("Adresse, auf der gelauscht wird (Vorgabe: alle)"),
                                          QStringLiteral("adresse"), QStringLiteral("any"));
    parser.addOption(configOption);
    parser.addOption(portOption);
    parser.addOption(listenOption);
    // An unknown option or a missing option value also ends the program inside process, with an
    // error text.
    parser.process(app);  // --help and --version end here

    bool portOk = false;
    // toUInt refuses signs and non-digits, and the bound keeps the value within quint16, so the
    // cast in listen cannot wrap: '70000' parses but fails the bound, while '0' passes and asks
    // for any free port.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        logLine(QStringLiteral("tessano-ipserver: ungültiger Port '%1'").arg(parser.value(portOption)));
        return 2;
    }
    QHostAddress address(QHostAddress::Any);
    const QString listenText = parser.value(listenOption);
    // The word 'any' keeps QHostAddress::Any; anything else must parse as an IP address, so a host
    // name is refused.
    if (listenText != QLatin1String("any") && !address.setAddress(listenText)) {
        logLine(QStringLiteral("tessano-ipserver: ungültige Adresse '%1'").arg(listenText));
        return 2;
    }

    const QString configPath = parser.value(configOption);
    IpServerConfig config;
    QStringList warnings;
    if (const QString error = config.load(configPath, &warnings); !error.isEmpty()) {
        logLine(QStringLiteral("tessano-ipserver: ") + error);
        return 2;
    }
    for (const QString& warning : warnings)
        logLine(QStringLiteral("tessano-ipserver: %1: %2").arg(configPath, warning));
    // An empty configuration is only logged and not refused: the server still runs, but
    // databaseFor has nothing to return.
    if (config.entryCount() == 0)
        logLine(QStringLiteral("tessano-ipserver: %1 nennt keine Datenbank; Anfragen bleiben unbeantwortet.").arg(configPath));

    SystemClock clock;
    // The configuration is moved into the server, so config must not be read after this line.
    IpServer server(std::move(config), clock, logLine);
    if (const QString error = server.listen(address, static_cast<quint16>(port)); !error.isEmpty()) {
        logLine(QStringLiteral("tessano-ipserver: ") + error);
        return 1;
    }
    TerminationSignals termination;
    // The lambda holds the server by reference; that is valid because server lives until
    // runIpServer returns, which is after exec has ended.
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&server] {
        server.stop();
        QCoreApplication::quit();
    });
    logLine(QStringLiteral("tessano-ipserver %1 lauscht auf %2:%3 (Konfiguration %4)")
                .arg(QCoreApplication::applicationVersion(), server.address().toString())
                .arg(server.port())
                .arg(configPath));
    const int status = QCoreApplication::exec();
    logLine(QStringLiteral("tessano-ipserver beendet"));
    return status;
}

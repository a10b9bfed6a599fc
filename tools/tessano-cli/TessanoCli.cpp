/*
 * Dispatches the first argument to the matching command's run function. It passes on the remaining
 * arguments and text streams on stdout and stderr, and returns that function's result as the
 * process exit code. Help and version go to stdout with ExitOk. A missing or unknown command
 * prints the usage to stderr and returns ExitUsage. cliNeedsGui lets main pick the application
 * object before any command runs, so it must name every command that draws.
 */
#include "TessanoCli.h"

#include "BarcodeCommand.h"
#include "StateCommand.h"
#include "SettingsCommand.h"
#include "DbCommand.h"
#include "ExitCodes.h"
#include "JournalCommand.h"
#include "OutboxCommand.h"
#include "TicketCommand.h"

#include <QTextStream>

#include <cstdio>

namespace {

void usage(QTextStream& err)
{
    // Written to out for --help and to err when the command is wrong; the exit codes listed here
    // are the ones the commands return.
    err << "Aufruf: tessano-cli BEFEHL ...\n"
           "  state show DATEI          Zustandsdatei als JSON\n"
           "  state check DATEI         Zustandsdatei prüfen (Rückgabe 0 = in Ordnung)\n"
           "  outbox list|show N [--state DATEI]\n"
           "                            Paletten, die auf die Datenbank warten (JSON)\n"
           "  barcode parse TEXT        Paketcode zerlegen\n"
           "  barcode make --job ...    Paketcode aus Feldern bilden\n"
           "  settings show [--config DATEI]   wirksame Einstellungen\n"
           "  db init|demo|import-jobs DATEI.csv|pallets [--backend sqlite|postgres] [--name NAME]\n"
           "  ticket render --state DATEI --job JSON --out DATEI.pdf\n"
           "  journal [--since ZEIT] [--until ZEIT] [--job N] [--pallet N] [--json]\n"
           "                            Verlauf der Schicht aus dem systemd-Journal\n"
           "  --help, --version\n"
           "Rückgabewerte: 0 erledigt, 1 fehlgeschlagen (oder Prüfung negativ),\n"
           "2 falscher Aufruf, 3 nicht verfügbar (kein Journal)\n";
}

} // namespace

bool cliNeedsGui(const QStringList& args)
{
    // Only "ticket" renders; any other command, or no arguments, runs with a plain
    // QCoreApplication.
    return !args.isEmpty() && args[0] == QLatin1String("ticket");
}

int runTessanoCli(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // value(0) yields an empty string when there are no arguments, which matches no command and
    // ends in the usage text.
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        usage(out);
        return cli::ExitOk;
    }
    if (command == QLatin1String("--version")) {
        // TESSANO_VERSION must expand to a string literal, since it is joined to the neighbouring
        // literals at compile time.
        out << "tessano-cli " TESSANO_VERSION "\n";
        return cli::ExitOk;
    }
    if (command == QLatin1String("state"))
        return runStateCommand(rest, out, err);
    if (command == QLatin1String("outbox"))
        return runOutboxCommand(rest, out, err);
    if (command == QLatin1String("barcode"))
        return runBarcodeCommand(rest, out, err);
    if (command == QLatin1String("settings"))
        return runSettingsCommand(rest, out, err);
    if (command == QLatin1String("db"))
        return runDbCommand(rest, out, err);
    if (command == QLatin1String("ticket"))
        return runTicketCommand(rest, out, err);
    if (command == QLatin1String("journal"))
        return runJournalCommand(rest, out, err);
    usage(err);
    return cli::ExitUsage;
}

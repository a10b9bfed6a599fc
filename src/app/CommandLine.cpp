/*
 * Turns the argument list into a CommandLine value in one pass from left to right. Each argument
 * is tried in a fixed order: "--config", the help and version requests, the demo flags, the demo
 * options with values, the numeric demo options from a table, and then the Windows-style switches.
 * Whatever is left and does not start with '-' may become the document. Parsing never stops early:
 * each problem is written into `problem`, so a later bad argument replaces the message of an
 * earlier one.
 */
#include "CommandLine.h"

#include <optional>

namespace {

enum class Switch { None, RegServer, UnregServer, Embedding, Automation };

// "-Name", "--Name" or "/Name" with one of the known names, compared without case.
Switch switchOf(const QString& argument)
{
    // "--" is tested before "-" so that "--RegServer" yields "RegServer" and not "-RegServer". A
    // leading '/' strips one character, so "/home/a.tsn" gives "home/a.tsn". That matches no name
    // and returns None, and the argument stays a file name.
    QString name;
    if (argument.startsWith(QLatin1String("--")))
        name = argument.mid(2);
    else if (argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('/')))
        name = argument.mid(1);
    else
        return Switch::None;
    if (name.compare(QLatin1String("RegServer"), Qt::CaseInsensitive) == 0)
        return Switch::RegServer;
    if (name.compare(QLatin1String("UnregServer"), Qt::CaseInsensitive) == 0)
        return Switch::UnregServer;
    if (name.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0)
        return Switch::Embedding;
    if (name.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0)
        return Switch::Automation;
    return Switch::None;
}

// "--name VALUE" or "--name=VALUE" at arguments[i]: true when it is that option (then `i`
// has moved past its value and `value` holds it, empty when missing).
bool valueOption(const QStringList& arguments, qsizetype& i, QLatin1String name, QString& value)
{
    const QString& argument = arguments.at(i);
    // The exact form takes the next argument whatever it is. "--demo-dir --demo" therefore uses
    // "--demo" as the folder. At the end of the list the value is empty and `i` does not move.
    if (argument == name) {
        value = i + 1 < arguments.size() ? arguments.at(++i) : QString();
        return true;
    }
    // name.size() + 1 skips the name and the '=', so "--demo-pace=250" gives "250". "--demo-dirx"
    // matches neither form.
    if (argument.startsWith(name + QLatin1Char('='))) {
        value = argument.mid(name.size() + 1);
        return true;
    }
    return false;
}

// A whole number within [low, high], else nullopt.
std::optional<int> numberIn(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt fails on empty text, on non-digits and on overflow. A value outside the bounds is also
    // refused, so "0" for a range starting at 1 gives nullopt.
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine line;
    const QLatin1String configOption("--config");
    // Starts at 1 because arguments[0] is the program. When "--config" is given more than once,
    // the last one wins.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == configOption) {
            // The empty or missing name is not consumed. `config` keeps any earlier value.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                line.problem = QStringLiteral("--config braucht einen Dateinamen");
                continue;
            }
            line.config = arguments.at(++i);
            continue;
        }
        if (argument.startsWith(configOption + QLatin1Char('='))) {
            line.config = argument.mid(configOption.size() + 1);
            if (line.config.isEmpty())
                line.problem = QStringLiteral("--config braucht einen Dateinamen");
            continue;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h") || argument == QLatin1String("-?")) {
            // The first of them decides, as with the registration switches.
            if (line.infoRequest == Info::None)
                line.infoRequest = Info::Help;
            continue;
        }
        if (argument == QLatin1String("--version")) {
            if (line.infoRequest == Info::None)
                line.infoRequest = Info::Version;
            continue;
        }
        if (argument == QLatin1String("--demo")) {
            line.demoRun.enabled = true;
            continue;
        }
        if (argument == QLatin1String("--demo-server")) {
            line.demoRun.server = true;
            continue;
        }
        // Shared by the value options below. Each valueOption call either leaves `i` alone or
        // moves it past the value it took.
        QString value;
        if (valueOption(arguments, i, QLatin1String("--demo-dir"), value)) {
            if (value.isEmpty())
                line.problem = QStringLiteral("--demo-dir braucht einen Ordner");
            else
                line.demoRun.folder = value;
            continue;
        }
        // An unknown or missing value records the problem and leaves the marking as it was, Inkjet
        // by default. The demo line kind below works the same way.
        if (valueOption(arguments, i, QLatin1String("--demo-marking"), value)) {
            if (value == QLatin1String("inkjet"))
                line.demoRun.marking = DemoMarking::Inkjet;
            else if (value == QLatin1String("label"))
                line.demoRun.marking = DemoMarking::Label;
            else
                line.problem = QStringLiteral("--demo-marking braucht inkjet oder label");
            continue;
        }
        if (valueOption(arguments, i, QLatin1String("--demo-line"), value)) {
            if (value == QLatin1String("scanner"))
                line.demoRun.line = DemoLineKind::Scanner;
            else if (value == QLatin1String("direct"))
                line.demoRun.line = DemoLineKind::Direct;
            else
                line.problem = QStringLiteral("--demo-line braucht scanner oder direct");
            continue;
        }
        if (valueOption(arguments, i, QLatin1String("--demo-ack-log"), value)) {
            if (value.isEmpty())
                line.problem = QStringLiteral("--demo-ack-log braucht einen Dateinamen");
            else
                line.demoRun.ackLog = value;
            continue;
        }
        // Pointers to members of Demo let a single loop match, range-check and store all four
        // numeric options. The bounds here are the ones the usage text prints.
        struct DemoNumber {
            const char* name;
            int low;
            int high;
            int Demo::*field;
        };
        static const DemoNumber numbers[] = {
            {"--demo-pace", 1, 60000, &Demo::paceMs},
            {"--demo-pallets", 0, 10000, &Demo::pallets},
            {"--demo-seconds", 1, 86400, &Demo::seconds},
            {"--demo-crash-after-handover", 1, 1000000, &Demo::crashAfterHandOver},
        };
        bool takenAsNumber = false;
        for (const DemoNumber& number : numbers) {
            const QLatin1String name(number.name);
            // Only the first matching entry is handled, because valueOption may already have moved
            // `i` past a value.
            if (!valueOption(arguments, i, name, value))
                continue;
            takenAsNumber = true;
            // When the value is out of range, the field keeps its default, for example pallets
            // stays -1. The message names the range: "--demo-pace 70000" gives "--demo-pace
            // braucht eine Zahl von 1 bis 60000".
            if (const std::optional<int> n = numberIn(value, number.low, number.high))
                line.demoRun.*number.field = *n;
            else
                line.problem = QStringLiteral("%1 braucht eine Zahl von %2 bis %3")
                                   .arg(name, QString::number(number.low), QString::number(number.high));
            break;
        }
        if (takenAsNumber)
            continue;
        // The Windows-style switches are checked only after every "--" option has had its turn.
        switch (switchOf(argument)) {
        case Switch::RegServer:
            // The first registration switch decides.
            if (line.registrationSwitch == Registration::None)
                line.registrationSwitch = Registration::Register;
            continue;
        case Switch::UnregServer:
            if (line.registrationSwitch == Registration::None)
                line.registrationSwitch = Registration::Unregister;
            continue;
        case Switch::Embedding:
        case Switch::Automation:
            // Both switches set the same flag, so repeating them or mixing them changes nothing.
            line.embeddedSwitch = true;
            continue;
        case Switch::None:
            break;
        }
        // Any other argument starting with '-' is skipped without a problem, including unknown
        // ones such as "--foo".
        if (argument.startsWith(QLatin1Char('-')))
            continue;  // options of Qt itself (-platform ...) were taken by QApplication
        // Only the first plain argument is kept as the document. Later plain arguments are
        // ignored.
        if (line.document.isEmpty())
            line.document = argument;
    }
    return line;
}

QString CommandLine::usageText()
{
    return QStringLiteral(
        "Aufruf: tessano [DATEI.tsn] [--config DATEI] [Optionen]\n"
        "  DATEI.tsn            diese Zustandsdatei statt der eingestellten verwenden\n"
        "  --config DATEI       Einstellungsdatei (sonst TESSANO_CONFIG oder\n"
        "                       $XDG_CONFIG_HOME/Qorm/Tessano.ini)\n"
        "  --demo               Vorführung mit simulierter Linie\n"
        "  --demo-dir ORDNER    Ordner der Vorführung\n"
        "  --demo-pace MS       Abstand der simulierten Pakete, 1 bis 60000 ms\n"
        "  --demo-pallets N     nach N Paletten enden (0: ohne Ende, bis 10000)\n"
        "  --demo-seconds S     nach S Sekunden enden (1 bis 86400)\n"
        "  --demo-marking ART   inkjet (M600) oder label (Etikettendrucker)\n"
        "  --demo-line ART      scanner (Vorgabe) oder direct (Direktverpackung, die SPS meldet)\n"
        "  --demo-ack-log DATEI           Absturztest: je Paket, sobald es in der\n"
        "                                 Zustandsdatei steht, eine Zeile anhängen\n"
        "  --demo-crash-after-handover N  Absturztest: nach der N-ten von der\n"
        "                                 Datenbank angenommenen Palette mit SIGKILL enden\n"
        "  -RegServer           Desktop-Eintrag und Dateityp .tsn anmelden, dann enden\n"
        "  -UnregServer         Desktop-Eintrag und Dateityp .tsn entfernen, dann enden\n"
        "  -Embedding, -Automation   ohne Fenster starten\n"
        "  --help               diese Hilfe\n"
        "  --version            Version anzeigen\n"
        "\n"
        "Rückgabewerte: 0 beendet, 1 Start oder Eintrag fehlgeschlagen,\n"
        "3 Tessano läuft schon (nichts gestartet).\n");
}

QString CommandLine::versionText()
{
    // TESSANO_VERSION has to expand to a string literal, because QStringLiteral only accepts a
    // literal.
    return QStringLiteral("Tessano %1\n").arg(QStringLiteral(TESSANO_VERSION));
}

#include "CommandLine.h"

namespace {

enum class Switch { None, RegServer, UnregServer, Embedding, Automation };

// "-Name", "--Name" or "/Name" with one of the known names, compared without case.
Switch switchOf(const QString& argument)
{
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

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine line;
    const QLatin1String configOption("--config");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == configOption) {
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
            line.embeddedSwitch = true;
            continue;
        case Switch::None:
            break;
        }
        if (argument.startsWith(QLatin1Char('-')))
            continue;  // options of Qt itself (-platform ...) were taken by QApplication
        if (line.document.isEmpty())
            line.document = argument;
    }
    return line;
}

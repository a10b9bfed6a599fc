#include "CTessanoApp.h"
#include "CommandLine.h"
#include "Journal.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // Usage and version are answered before the application object exists: they need no
    // display, and neither the instance lock nor a setting is touched.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine::Info info = CommandLine::parse(arguments).info();
    if (info != CommandLine::Info::None) {
        const QString text = info == CommandLine::Info::Help ? CommandLine::usageText() : CommandLine::versionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return CommandLine::ExitOk;
    }
    Journal::install();
    CTessanoApp app(argc, argv);
    return app.run();
}

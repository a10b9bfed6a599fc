#include "CTessanoApp.h"
#include "CommandLine.h"
#include "Journal.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // Answered before the application object, which would need a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<QString> text = CommandLine::infoText(arguments)) {
        std::fputs(text->toLocal8Bit().constData(), stdout);
        return CommandLine::ExitOk;
    }
    Journal::install();
    CTessanoApp app(argc, argv);
    return app.run();
}

// tessano-cli: inspection and set-up tool for administrators and support.
#include "TessanoCli.h"

#include <QGuiApplication>
#include <memory>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Rendering a ticket needs fonts, not a display.
    std::unique_ptr<QCoreApplication> app;
    if (cliNeedsGui(args)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("tessano-cli"));
    return runTessanoCli(args);
}

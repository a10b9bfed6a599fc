// tessano-ipserver: the central server that names each station's production database.
#include "IpServerProgram.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessano-ipserver"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSANO_VERSION));
    return runIpServer(app);
}

/*
 * Works out the plugin folder from the environment or from folders relative to the program's
 * directory.
 */
#include "PluginFolder.h"

#include <QDir>
#include <QFileInfo>

QString pluginFolder(const QString& applicationDir)
{
    const QString fromEnvironment = qEnvironmentVariable("TESSANO_PLUGIN_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QDir dir(applicationDir);
    const QString candidates[] = {
        dir.filePath(QStringLiteral("../plugins")),
        dir.filePath(QStringLiteral("../lib/tessano/plugins")),
    };
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    // When neither candidate exists, the cleaned build-tree path is returned anyway, so the caller
    // may get a folder that does not exist.
    return QDir::cleanPath(candidates[0]);
}

#include "DatabaseFactory.h"

#include "PostgresDatabase.h"
#include "SqliteDatabase.h"

std::unique_ptr<SqlDatabase> DatabaseFactory::CreateSql(const QString& name) const
{
    // The settings file is edited by hand: case and surrounding blanks do not matter.
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("sqlite"))
        return std::make_unique<SqliteDatabase>(options.dataDir, options.clock, options.sqliteBusyTimeoutMs);
    if (key == QLatin1String("postgres"))
        return std::make_unique<PostgresDatabase>(options.timers, options.clock, options.pgConnectTimeoutMs);
    return nullptr;
}

QStringList DatabaseFactory::Names()
{
    return {QStringLiteral("sqlite"), QStringLiteral("postgres")};
}

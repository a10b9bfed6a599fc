/*
 * Fills the three lookup tables of IpServerConfig from an INI file and answers which database name
 * applies to a station. load checks that the file opens and is no larger than
 * IniFile::kMaxFileBytes, then hands its bytes to parse. parse clears the tables only after the
 * INI text itself has parsed, so a syntax error leaves the earlier tables as they were.
 * databaseFor searches the tables in the order station, address, default.
 */
#include "IpServerConfig.h"

#include "IniFile.h"
#include "SqlDatabase.h"

#include <QFile>
#include <QHostAddress>

QString IpServerConfig::load(const QString& path, QStringList* warnings)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Kann die Konfiguration '%1' nicht lesen: %2").arg(path, file.errorString());
    if (file.size() > IniFile::kMaxFileBytes)
        return QStringLiteral("Die Konfiguration '%1' ist zu groß.").arg(path);
    return parse(file.readAll(), warnings);
}

QString IpServerConfig::parse(const QByteArray& content, QStringList* warnings)
{
    IniFile ini;
    if (QString error = ini.parse(content); !error.isEmpty())
        return error;
    // Cleared only after the INI parse succeeded: from here on a bad entry is just dropped with a
    // warning, and nothing set earlier through setDefault, setStation or setAddress survives the
    // reload.
    fallback.clear();
    byStation.clear();
    byAddress.clear();
    const auto warn = [warnings](const QString& text) {
        if (warnings)
            warnings->append(text);
    };
    const auto valid = [&warn](const QString& section, const QString& key, const QString& name) {
        if (SqlDatabase::IsValidName(name))
            return true;
        warn(QStringLiteral("[%1] %2: '%3' ist kein gültiger Datenbankname (1 bis 31 Zeichen A-Z, a-z, 0-9, _)")
                 .arg(section, key, name));
        return false;
    };

    const QString server = QStringLiteral("Server");
    // A missing or empty Default leaves no fallback and gives no warning; only a non-empty invalid
    // name is warned about.
    if (const std::optional<QString> name = ini.value(server, QStringLiteral("Default"));
        name && !name->isEmpty() && valid(server, QStringLiteral("Default"), *name))
        fallback = *name;

    const QString stations = QStringLiteral("Stations");
    for (const QString& key : ini.keys(stations)) {
        const QString name = ini.value(stations, key).value_or(QString());
        if (valid(stations, key, name))
            byStation.insert(key, name);
    }

    const QString addresses = QStringLiteral("Addresses");
    for (const QString& key : ini.keys(addresses)) {
        const QString name = ini.value(addresses, key).value_or(QString());
        QHostAddress address;
        // The key is stored in QHostAddress's toString form, and databaseFor compares strings
        // exactly, so a lookup only matches an address written in that same form.
        if (!address.setAddress(key)) {
            warn(QStringLiteral("[%1] %2: keine IP-Adresse").arg(addresses, key));
            continue;
        }
        if (valid(addresses, key, name))
            byAddress.insert(address.toString(), name);
    }
    return {};
}

std::optional<QString> IpServerConfig::databaseFor(const QString& station, const QString& address) const
{
    // An empty station name skips the station table, so a station that has not announced itself
    // yet is found only by address or default; a name found in the station table wins even if its
    // address also has an entry.
    if (!station.isEmpty()) {
        if (auto it = byStation.constFind(station); it != byStation.constEnd())
            return *it;
    }
    if (auto it = byAddress.constFind(address); it != byAddress.constEnd())
        return *it;
    if (!fallback.isEmpty())
        return fallback;
    return std::nullopt;
}

/*
 * Implements "settings show": it reads the optional config path from the arguments, loads
 * CSettings and InkJetParams from a SettingsStore through ReadSettings, and prints one indented
 * JSON object. toJson walks the entries of settingsTable. Main-group entries go to the top level
 * and the others into one object per section. It then adds the InkJet port, the machine number and
 * the ticket mark line fields by hand. The JSON is printed even when reading reported an error;
 * that error then goes to err and the exit code is 1.
 */
#include "SettingsCommand.h"

#include "CSettings.h"
#include "InkJetParams.h"
#include "SettingsIo.h"
#include "SettingsStore.h"
#include "SettingsTable.h"
#include "StoredPassword.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <variant>

namespace {

// An entry's field points to an int, an int16_t or a std::string. The two numeric alternatives are
// tried first, and whatever is left is read as a string. A Password entry shows only "set" or
// "empty", never its text.
QJsonValue jsonValue(const SettingsEntry& e)
{
    if (auto* i = std::get_if<int*>(&e.field))
        return **i;
    if (auto* s = std::get_if<int16_t*>(&e.field))
        return **s;
    const std::string& text = *std::get<std::string*>(e.field);
    if (e.has(SettingsEntry::Password))
        return StoredPassword(text).isEmpty() ? QStringLiteral("empty") : QStringLiteral("set");
    return QString::fromStdString(text);
}

QJsonObject toJson(CSettings& settings, InkJetParams& inkjet)
{
    QJsonObject json;
    QJsonObject nested; // per section, for the hand-kept sections and "InkJet"
    for (const SettingsEntry& e : settingsTable(settings, inkjet)) {
        const QString name = QString::fromUtf8(e.name);
        if (e.group == SettingsEntry::Group::Main) {
            json.insert(name, jsonValue(e));
            continue;
        }
        const QString section = QString::fromUtf8(e.section);
        // QJsonObject::value returns a copy, so the section object is taken out, extended and
        // inserted back; otherwise the new entry would be lost.
        QJsonObject group = nested.value(section).toObject();
        group.insert(name, jsonValue(e));
        nested.insert(section, group);
    }
    // Sections are merged only after the loop, so a section whose name equals a Main key replaces
    // that key.
    for (auto it = nested.begin(); it != nested.end(); ++it)
        json.insert(it.key(), it.value());

    // The InkJet object may already hold entries from the table; port and machine number are added
    // to it rather than replacing it.
    QJsonObject ink = json.value(QStringLiteral("InkJet")).toObject();
    ink.insert(QStringLiteral("port"), inkjet.port);
    ink.insert(QStringLiteral("machineNumber"), inkjet.machine.machineNumber);
    json.insert(QStringLiteral("InkJet"), ink);

    json.insert(QStringLiteral("TicketMarkLineText"), QString::fromStdString(settings.TicketMarkLineText));
    json.insert(QStringLiteral("TicketMarkLineY"), settings.TicketMarkLineY);
    return json;
}

void usage(QTextStream& err)
{
    err << "Aufruf: tessano-cli settings show [--config DATEI]\n";
}

} // namespace

int runSettingsCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.value(0) != QLatin1String("show")) {
        usage(err);
        return 2;
    }
    QString configOverride;
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Both "--config FILE" and "--config=FILE" are accepted. A missing or empty value, as in
        // "--config=" (size 9, not above 9), or any other argument is a usage error with exit code
        // 2.
        if (arg == QLatin1String("--config") && i + 1 < args.size() && !args[i + 1].isEmpty()) {
            configOverride = args[++i];
        } else if (arg.startsWith(QLatin1String("--config=")) && arg.size() > 9) {
            configOverride = arg.mid(9);
        } else {
            err << "Ungültige Angabe: " << arg << '\n';
            usage(err);
            return 2;
        }
    }

    CSettings settings;
    InkJetParams inkjet;
    SettingsStore store(settingsFilePath(configOverride));
    // Showing changes nothing: keys missing from the file show their defaults.
    const QString error = ReadSettings(settings, inkjet, store);

    QJsonObject json = toJson(settings, inkjet);
    // Inserted after toJson, so it overrides any key of the same name from the table.
    json.insert(QStringLiteral("configFile"), store.path());
    out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    out.flush();
    if (!error.isEmpty()) {
        err << error << '\n';
        return 1;
    }
    return 0;
}

/*
 * Turns each SettingsTable entry into a keyed text snapshot, then writes either one event with
 * every value or one event per value that differs between two snapshots. snapshot() is taken
 * before and after a save, and both go to logChanges(). A password's compared text stays inside
 * the Value; only "leer" or "gesetzt" reaches the journal.
 */
#include "SettingsJournal.h"

#include "JournalEvent.h"
#include "LogCategories.h"
#include "SettingsTable.h"
#include "StoredPassword.h"

#include <QHash>

#include <variant>

namespace {

// Renders the bound field as text: int and int16_t as decimal numbers, otherwise the std::string
// it points to.
QString textOf(const SettingsEntry& e)
{
    if (auto* i = std::get_if<int*>(&e.field))
        return QString::number(**i);
    if (auto* s = std::get_if<int16_t*>(&e.field))
        return QString::number(**s);
    return QString::fromStdString(*std::get<std::string*>(e.field));
}

} // namespace

SettingsJournal::Snapshot SettingsJournal::snapshot(CSettings& settings, InkJetParams& inkjet)
{
    Snapshot values;
    for (const SettingsEntry& e : settingsTable(settings, inkjet)) {
        Value v;
        v.key = QString::fromUtf8(e.section) + QLatin1Char('/') + QString::fromUtf8(e.key);
        v.compared = textOf(e);
        v.secret = e.has(SettingsEntry::Password);
        // Emptiness is judged on the stored text, so a hash and a plain text both show as
        // "gesetzt".
        if (v.secret)
            v.shown = StoredPassword(v.compared.toStdString()).isEmpty() ? QStringLiteral("leer")
                                                                         : QStringLiteral("gesetzt");
        else
            v.shown = v.compared;
        values.push_back(std::move(v));
    }
    return values;
}

void SettingsJournal::logDump(const Snapshot& snapshot, const QString& file)
{
    QString text = QStringLiteral("Einstellungen geladen");
    for (const Value& v : snapshot)
        text += QStringLiteral("\n%1 = %2").arg(v.key, v.shown);
    JournalEvent(lcConfig()).file(file).count(static_cast<qint64>(snapshot.size())).info(text);
}

int SettingsJournal::logChanges(const Snapshot& before, const Snapshot& after, const QString& file)
{
    // Points into `before`; a key listed twice keeps its last entry.
    QHash<QString, const Value*> old;
    for (const Value& v : before)
        old.insert(v.key, &v);
    int changes = 0;
    for (const Value& v : after) {
        const Value* was = old.value(v.key, nullptr);
        // A key only in `after` is reported with an empty old value; keys only in `before` are not
        // reported. A plain password replaced by its hash at a save differs in compared text and
        // counts as changed.
        if (was && was->compared == v.compared)
            continue;
        ++changes;
        JournalEvent event(lcConfig());
        event.setting(v.key).file(file);
        if (v.secret)
            event.info(QStringLiteral("Passwort %1 geändert").arg(v.key));
        else
            event.info(QStringLiteral("Einstellung %1: '%2' -> '%3'")
                           .arg(v.key, was ? was->shown : QString(), v.shown));
    }
    return changes;
}

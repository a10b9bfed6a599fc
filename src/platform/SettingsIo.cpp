/*
 * Reads and writes the station's settings through the entries of settingsTable(), which bind each
 * key to a field of CSettings or InkJetParams. Reading fills in path defaults, hashes missing
 * passwords and reads the main and platform entries before the inkjet ones, which depend on AppNr
 * and InkJetPort. Each save reloads the store, writes its own group in saveOrder() and commits, so
 * a save touches only its group's keys.
 */
#include "SettingsIo.h"

#include "CSettings.h"
#include "InkJetParams.h"
#include "SettingsStore.h"
#include "SettingsTable.h"
#include "StoredPassword.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

namespace {
using Group = SettingsEntry::Group;

QString xdgHome(const char* variable, const QString& underHome)
{
    const QString dir = qEnvironmentVariable(variable);
    // A relative value is ignored, as the XDG rule asks. For example, XDG_STATE_HOME=state gives
    // $HOME/.local/state.
    if (!dir.isEmpty() && QDir::isAbsolutePath(dir))
        return QDir::cleanPath(dir);
    return QDir::homePath() + u'/' + underHome;
}

QString section(const SettingsEntry& e) { return QString::fromUtf8(e.section); }
QString key(const SettingsEntry& e) { return QString::fromUtf8(e.key); }

void fillPathDefault(const SettingsEntry& e)
{
    std::string& field = *std::get<std::string*>(e.field);
    // A path already set, by the file or the program, is kept. Otherwise the text default is
    // placed under the state or data folder.
    if (!field.empty())
        return;
    const QString base = e.has(SettingsEntry::UnderStateHome) ? stateHome() : dataHome();
    field = (base + u'/' + QString::fromUtf8(e.textDefault)).toStdString();
}

// A password missing from the file gets its default written as a hash, which the field
// then holds, so that the file never holds it in the clear.
void readPassword(SettingsStore& store, const SettingsEntry& e)
{
    std::string& field = *std::get<std::string*>(e.field);
    // The sentinel tells a missing key apart from an empty stored one.
    const QString missing = QStringLiteral("-1");
    const QString stored = store.textValue(section(e), key(e), missing);
    if (stored != missing) {
        field = stored.toStdString();
        return;
    }
    // The field still holds the clear-text default here. If no hash can be made, nothing is
    // written and the field keeps that default.
    if (const auto value = StoredPassword::forStorage(field)) {
        field = *value;
        store.writeText(section(e), key(e), QString::fromStdString(field));
    }
}

void readEntry(SettingsStore& store, const SettingsEntry& e)
{
    if (e.has(SettingsEntry::Password))
        return readPassword(store, e);
    if (auto* i = std::get_if<int*>(&e.field))
        store.readInt(section(e), key(e), **i);
    else if (auto* s = std::get_if<int16_t*>(&e.field)) {
        int v = **s;
        store.readInt(section(e), key(e), v);
        **s = static_cast<int16_t>(static_cast<uint16_t>(v)); // the low 16 bits, signed
    } else
        store.readText(section(e), key(e), *std::get<std::string*>(e.field));
}

void writeEntry(SettingsStore& store, const SettingsEntry& e)
{
    if (auto* i = std::get_if<int*>(&e.field)) {
        if (e.has(SettingsEntry::OnlyWhenAbsent))
            store.writeIntIfAbsent(section(e), key(e), **i);
        else
            store.writeInt(section(e), key(e), **i);
        return;
    }
    if (auto* s = std::get_if<int16_t*>(&e.field)) {
        store.writeInt(section(e), key(e), **s);
        return;
    }
    std::string& field = *std::get<std::string*>(e.field);
    if (e.has(SettingsEntry::Password)) {
        const auto value = StoredPassword::forStorage(field);
        if (!value)
            return; // never fall back to the clear text; the file keeps what it had
        field = *value;
    }
    if (e.has(SettingsEntry::OnlyWhenAbsent))
        store.writeTextIfAbsent(section(e), key(e), QString::fromStdString(field));
    else
        store.writeText(section(e), key(e), QString::fromStdString(field));
}

// Table order, except that an entry with saveAfter follows the key it names.
std::vector<const SettingsEntry*> saveOrder(const std::vector<SettingsEntry>& table, Group group)
{
    std::vector<const SettingsEntry*> out;
    for (const SettingsEntry& e : table)
        if (e.group == group && !e.saveAfter)
            out.push_back(&e);
    for (const SettingsEntry& e : table) {
        if (e.group != group || !e.saveAfter)
            continue;
        const auto anchor = std::find_if(out.begin(), out.end(), [&e](const SettingsEntry* o) {
            return std::string_view(o->section) == e.section && std::string_view(o->key) == e.saveAfter;
        });
        out.insert(anchor == out.end() ? anchor : anchor + 1, &e);
    }
    return out;
}

QString firstError(const QString& a, const QString& b) { return a.isEmpty() ? b : a; }
} // namespace

QString settingsFilePath(const QString& commandLinePath)
{
    if (!commandLinePath.isEmpty())
        return commandLinePath;
    // The order is the command line first, then TESSANO_CONFIG, then the user's config folder.
    const QString fromEnvironment = qEnvironmentVariable("TESSANO_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Qorm/Tessano.ini");
}

QString stateHome() { return xdgHome("XDG_STATE_HOME", QStringLiteral(".local/state")); }

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QString LoadSettings(CSettings& settings, InkJetParams& inkjet, SettingsStore& store)
{
    const QString readError = ReadSettings(settings, inkjet, store);
    // The commit stores the password hashes that reading created. A read error is reported ahead
    // of a commit error.
    return firstError(readError, store.commit());
}

QString ReadSettings(CSettings& settings, InkJetParams& inkjet, SettingsStore& store)
{
    // A reload error is returned, but the fields are still read, from whatever the store holds.
    const QString readError = store.reload();
    const std::vector<SettingsEntry> table = settingsTable(settings, inkjet);

    for (const SettingsEntry& e : table) {
        if (e.group == Group::InkJet)
            continue;
        if (e.has(SettingsEntry::UnderStateHome) || e.has(SettingsEntry::UnderDataHome))
            fillPathDefault(e);
        if (e.has(SettingsEntry::DefaultIsAppNr))
            *std::get<int*>(e.field) = settings.AppNr;
        readEntry(store, e);
    }

    // Only the low byte is kept; for example, 0x1234 gives port 0x34.
    inkjet.port = static_cast<uint8_t>(settings.InkJetPort & 0xFF);
    // Reset so that keys absent from the file take their defaults rather than values from an
    // earlier read.
    inkjet.machine = MachineRecord{};
    for (const SettingsEntry& e : table) {
        if (e.group != Group::InkJet)
            continue;
        e.applyDefault();
        readEntry(store, e);
    }
    // Set after reading, so the station number always wins over any stored machine number.
    inkjet.machine.machineNumber = settings.AppNr;
    return readError;
}

QString SaveSettings(CSettings& settings, SettingsStore& store)
{
    // Stops before any write when the file cannot be read, so a failed read cannot lead to a
    // commit that drops keys.
    if (const QString error = store.reload(); !error.isEmpty())
        return error;
    InkJetParams unused; // saved by SaveInkjetSettings
    const std::vector<SettingsEntry> table = settingsTable(settings, unused);
    for (const SettingsEntry* e : saveOrder(table, Group::Main))
        writeEntry(store, *e);
    for (const SettingsEntry* e : saveOrder(table, Group::Platform))
        writeEntry(store, *e);
    return store.commit();
}

QString SaveInkjetSettings(const InkJetParams& inkjet, SettingsStore& store)
{
    if (const QString error = store.reload(); !error.isEmpty())
        return error;
    CSettings unused;
    InkJetParams copy = inkjet; // the table binds mutable records; nothing is changed
    const std::vector<SettingsEntry> table = settingsTable(unused, copy);
    for (const SettingsEntry* e : saveOrder(table, Group::InkJet))
        writeEntry(store, *e);
    return store.commit();
}

QString SaveDeviceChoices(CSettings& settings, SettingsStore& store)
{
    if (const QString error = store.reload(); !error.isEmpty())
        return error;
    InkJetParams unused;
    const std::vector<SettingsEntry> table = settingsTable(settings, unused);
    for (const SettingsEntry* e : saveOrder(table, Group::Platform)) {
        const std::string_view sectionName(e->section);
        // Only the device choices are written, as text, while every other key stays as the file
        // has it.
        if (sectionName == "Serial" || sectionName == "Components")
            store.writeText(section(*e), key(*e), QString::fromStdString(*std::get<std::string*>(e->field)));
    }
    return store.commit();
}

/*
 * Wraps one IniFile and its path with a change flag and a read-error latch. reload() clears the
 * flag and sets the latch, the write helpers raise the flag, and commit() saves only when the flag
 * is up and the last reload succeeded. Callers reload before reading, so hand edits are seen.
 */
#include "SettingsStore.h"

#include <utility>

namespace {
// Sentinel for readInt: a missing key, a non-number and a stored -1 all read as this value and are
// treated alike as missing.
constexpr int kMissing = -1;
// Sentinel for writeIntIfAbsent, so a stored -42 also counts as absent and is overwritten.
constexpr int kAbsent = -42;
} // namespace

SettingsStore::SettingsStore(QString path)
    : filePath(std::move(path))
{
}

QString SettingsStore::reload()
{
    changed = false;
    readError = ini.load(filePath);
    return readError;
}

QString SettingsStore::commit()
{
    if (!readError.isEmpty())
        return readError; // never replace a file we could not read with our defaults
    if (!changed)
        return {};
    const QString error = ini.save(filePath);
    // The flag stays up after a failed save, so the next commit() tries again.
    if (error.isEmpty())
        changed = false;
    return error;
}

int SettingsStore::intValue(const QString& section, const QString& key, int fallback) const
{
    const std::optional<QString> text = ini.value(section, key);
    if (!text)
        return fallback;
    bool ok = false;
    // Base 10 only: "12abc" or "0x10" fails and yields the fallback.
    const int v = text->toInt(&ok, 10);
    return ok ? v : fallback;
}

QString SettingsStore::textValue(const QString& section, const QString& key, const QString& fallback) const
{
    return ini.value(section, key).value_or(fallback);
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    return ini.contains(section, key);
}

void SettingsStore::writeInt(const QString& section, const QString& key, int value)
{
    writeText(section, key, QString::number(value));
}

void SettingsStore::writeText(const QString& section, const QString& key, const QString& value)
{
    // The flag is raised only when ini.setValue returns true.
    if (ini.setValue(section, key, value))
        changed = true;
}

bool SettingsStore::readInt(const QString& section, const QString& key, int& field)
{
    const int v = intValue(section, key, kMissing);
    if (v == kMissing) {
        writeInt(section, key, field);
        return true;
    }
    field = v;
    return false;
}

bool SettingsStore::readText(const QString& section, const QString& key, std::string& field)
{
    const QString missing = QStringLiteral("-1");
    const QString v = textValue(section, key, missing);
    // A stored "-1" cannot be told from a missing key here and is overwritten with the field's
    // value.
    if (v == missing) {
        writeText(section, key, QString::fromStdString(field));
        return true;
    }
    field = v.toStdString();
    return false;
}

void SettingsStore::writeIntIfAbsent(const QString& section, const QString& key, int value)
{
    if (intValue(section, key, kAbsent) == kAbsent)
        writeInt(section, key, value);
}

void SettingsStore::writeTextIfAbsent(const QString& section, const QString& key, const QString& value)
{
    if (!contains(section, key))
        writeText(section, key, value);
}

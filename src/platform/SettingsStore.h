#pragma once
// The settings file with the station's rules for it: a missing value, a stored -1 or "-1",
// or an integer that is not a number takes the field's current value (its default), which
// is written back; some keys are written only when the file lacks them. Changes collect in
// memory until commit().
#include "IniFile.h"

#include <QString>

#include <string>

class SettingsStore {
public:
    explicit SettingsStore(QString path);
    const QString& path() const { return filePath; }

    // Reads the file again (a missing file is an empty store). When the file cannot be
    // read, the store starts empty and commit() refuses to replace the file. Returns the
    // error text, empty on success.
    QString reload();
    // Writes the file when something changed. Returns the error text, empty on success.
    QString commit();
    bool hasChanges() const { return changed; }

    // The stored integer, or `fallback` when missing or not a (32-bit) number.
    int intValue(const QString& section, const QString& key, int fallback) const;
    // The stored text, or `fallback` when missing.
    QString textValue(const QString& section, const QString& key, const QString& fallback) const;
    bool contains(const QString& section, const QString& key) const;

    void writeInt(const QString& section, const QString& key, int value);
    void writeText(const QString& section, const QString& key, const QString& value);

    // The field takes the stored value; when there is none (or -1 / "-1"), the field keeps
    // its value and that is written back. Return true when it was written back.
    bool readInt(const QString& section, const QString& key, int& field);
    bool readText(const QString& section, const QString& key, std::string& field);

    // Written only when missing (read with the fallback -42, as the station always did).
    void writeIntIfAbsent(const QString& section, const QString& key, int value);
    void writeTextIfAbsent(const QString& section, const QString& key, const QString& value);

    const IniFile& document() const { return ini; }

private:
    QString filePath;
    IniFile ini;
    QString readError; // why the file could not be read; blocks commit()
    bool changed = false;
};

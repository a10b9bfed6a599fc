#pragma once
// The settings in the shift's journal: what the station started with, and which keys a save
// changed. Passwords appear as "gesetzt" or "leer" and a changed password only by its key:
// neither a password nor its hash is ever written.
#include <QString>

#include <vector>

class CSettings;
struct InkJetParams;

class SettingsJournal {
public:
    struct Value {
        QString key;      // "Section/Key"
        QString shown;    // what the journal may show
        QString compared; // what tells a change; for a password the stored text, never shown
        bool secret = false;
    };
    using Snapshot = std::vector<Value>;

    static Snapshot snapshot(CSettings& settings, InkJetParams& inkjet);
    // One event with every key and its value (tessano.config).
    static void logDump(const Snapshot& snapshot, const QString& file);
    // One event per key whose value differs; returns how many.
    static int logChanges(const Snapshot& before, const Snapshot& after, const QString& file);
};

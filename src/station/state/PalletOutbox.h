#pragma once
// Finished pallets whose list has not reached the production database yet: one file per
// pallet in a folder beside the state file, each written like the state file (version line
// and list block) and crash-safe. A pallet stays until the database has taken it; the file
// names keep the order in which the pallets were finished.
#include <QString>

#include <vector>

class CPrintList;
class CTessanoDoc;

class PalletOutbox {
public:
    struct Entry {
        int number = 0;  // position in the outbox, 1 for the oldest file ever kept there
        QString path;
    };

    PalletOutbox(QString folder, CTessanoDoc& doc);

    // The outbox folder that belongs to a state file: "Tessano.tsn" → "Tessano.outbox".
    static QString FolderFor(const QString& statePath);

    QString Folder() const { return folder; }
    void SetFolder(const QString& dir);
    // Keeps `list` as the newest waiting pallet. False (with the reason in `error`) when it
    // could not be written; nothing is kept then.
    bool Add(CPrintList& list, QString* error = nullptr);
    // The waiting pallets, oldest first.
    std::vector<Entry> Entries() const;
    // Kept in memory between changes: cheap enough for every second.
    int Count() const;
    // Reads one waiting pallet.
    bool Read(const Entry& entry, CPrintList& list) const;
    // The pallet has reached the database.
    bool Remove(const Entry& entry);
    // A file that does not load is moved out of the way, with `stamp` in its new name.
    QString SetAside(const Entry& entry, const QString& stamp);

private:
    QString folder;
    CTessanoDoc& doc;
    mutable int count = -1;  // -1: not counted since the last change
};

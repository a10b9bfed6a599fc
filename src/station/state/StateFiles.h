#pragma once
// The one owner of the station's files: the state file, which holds the running stack so
// that a restart continues with the same queue, and the backup file beside it, which holds
// the last archived pallet for "Letzte Seite drucken". Every save, archive, read and change
// of the document's path goes through here, so the rules for these files live in one place.
#include <QString>

class CPrintList;
class CSettings;
class CTessanoDoc;
class ProductionState;

class StateFiles {
public:
    StateFiles(ProductionState& state, const CSettings& settings, CTessanoDoc& doc);
    StateFiles(const StateFiles&) = delete;
    StateFiles& operator=(const StateFiles&) = delete;

    // The state file ("Save Path") and the backup beside it.
    QString StatePath() const;
    QString BackupPath() const;
    // The backup path follows the state file's path as it is now (at the form's start).
    void FixBackupPath();

    // Writes the running state to the state file.
    bool Save();
    // Writes the running state to another file (the document's save command).
    bool SaveAs(const QString& path);
    // `list` becomes the last printed pallet and is written to the backup file.
    bool Archive(const CPrintList& list);

    // Read back: the state file and the backup. False when nothing was read (a missing
    // file is silent, a damaged one is reported).
    bool LoadState(CPrintList& list);
    bool LoadBackup(CPrintList& list);

    // The document's path: the file that its save command writes.
    QString DocumentPath() const;
    // The state file becomes the document.
    void UseStateFileAsDocument();

private:
    // What the state file holds: the running stack.
    CPrintList* RunningList() const;

    ProductionState& state;
    const CSettings& settings;
    CTessanoDoc& doc;
};

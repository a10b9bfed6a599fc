#pragma once
// The one owner of the station's files: the state file, which always holds the running
// stack so that a restart continues with the same queue; the backup file beside it, which
// holds the last archived pallet for "Letzte Seite drucken"; and the outbox of finished
// pallets that still wait for the production database. Every save, archive, read and change
// of the document's path goes through here, so that the rules "the state file holds the
// running stack" and "a failed write loses nothing" live in one place.
#include "PalletOutbox.h"

#include <QString>

#include <functional>

class ClockPort;
class CPrintList;
class CSettings;
class CTessanoDoc;
class ProductionState;

class StateFiles {
public:
    StateFiles(ProductionState& state, const CSettings& settings, CTessanoDoc& doc, const ClockPort& clock);
    StateFiles(const StateFiles&) = delete;
    StateFiles& operator=(const StateFiles&) = delete;

    // The state file ("Save Path") and the backup beside it.
    QString StatePath() const;
    QString BackupPath() const;
    // The backup path follows the state file's path as it is now (at the form's start).
    void FixBackupPath();

    // Writes the running stack to the state file. A failure is reported once until a save
    // succeeds again; the queue stays in memory and the next change tries again.
    bool Save();
    // Writes the running stack to another file (the document's save command).
    bool SaveAs(const QString& path);
    // `list` becomes the last printed pallet and is written to the backup file. False (and
    // reported) when the backup could not be written: the caller keeps its stack then.
    bool Archive(const CPrintList& list);
    bool LastSaveFailed() const { return saveFailing; }
    // Called with the running stack after every save that reached the disk; for the crash
    // test's record of what the station had safely kept.
    void SetSavedHook(std::function<void(const CPrintList&)> hook) { savedHook = std::move(hook); }

    // Read back: the state file and the backup. False when nothing was read. A missing
    // file is silent; a damaged one is kept aside under a name with the time, and the
    // operator is told where.
    bool LoadState(CPrintList& list);
    bool LoadBackup(CPrintList& list);

    // Finished pallets waiting for the database.
    PalletOutbox& Outbox() { return outbox; }
    const PalletOutbox& Outbox() const { return outbox; }

    // The document's path: the file that its save command writes.
    QString DocumentPath() const;
    // The state file becomes the document.
    void UseStateFileAsDocument();

private:
    bool Load(const QString& path, CPrintList& list);
    // The folder of a station file, created (only for the owner) when it is missing.
    bool EnsureFolder(const QString& path, QString& error) const;
    // Moves a file that does not load out of the way; the new name, or empty.
    QString KeepAside(const QString& path) const;

    ProductionState& state;
    const CSettings& settings;
    CTessanoDoc& doc;
    const ClockPort& clock;
    PalletOutbox outbox;
    bool saveFailing = false;
    std::function<void(const CPrintList&)> savedHook;
};

#include "StateFiles.h"

#include "CSettings.h"
#include "CTessanoDoc.h"
#include "ProductionState.h"

StateFiles::StateFiles(ProductionState& s, const CSettings& cfg, CTessanoDoc& d) : state(s), settings(cfg), doc(d) {}

QString StateFiles::StatePath() const
{
    return QString::fromStdString(settings.SavePath);
}

QString StateFiles::BackupPath() const
{
    return state.backupPath;
}

void StateFiles::FixBackupPath()
{
    state.backupPath = CTessanoDoc::BackupPath(StatePath());
}

CPrintList* StateFiles::RunningList() const
{
    return state.archiving ? &state.lastPrintedList : state.intakeList;
}

bool StateFiles::Save()
{
    return doc.Save(StatePath(), RunningList());
}

bool StateFiles::SaveAs(const QString& path)
{
    if (path.isEmpty())
        return false;
    return doc.Save(path, RunningList());
}

bool StateFiles::Archive(const CPrintList& list)
{
    state.lastPrintedList.Reset();
    state.lastPrintedList.CopyFrom(list);
    return doc.Save(BackupPath(), &state.lastPrintedList);
}

bool StateFiles::LoadState(CPrintList& list)
{
    return doc.Load(StatePath(), list);
}

bool StateFiles::LoadBackup(CPrintList& list)
{
    return doc.Load(BackupPath(), list);
}

QString StateFiles::DocumentPath() const
{
    return doc.GetPathName();
}

void StateFiles::UseStateFileAsDocument()
{
    doc.SetPathName(StatePath());
}

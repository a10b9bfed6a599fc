/*
 * Routes every station file through one CTessanoDoc. The state path comes from the SavePath
 * setting, the backup path is kept in ProductionState once FixBackupPath has derived it, and the
 * outbox folder is derived from the state path. Save and Archive first create missing folders and
 * then pass an error string to doc.Save, so the message is reported from here. Load turns the
 * document's read result into reports, and a damaged file is moved aside before the next save can
 * overwrite it.
 */
#include "StateFiles.h"

#include "CSettings.h"
#include "CTessanoDoc.h"
#include "ClockPort.h"
#include "ProductionState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

StateFiles::StateFiles(ProductionState& s, const CSettings& cfg, CTessanoDoc& d, const ClockPort& c)
    : state(s), settings(cfg), doc(d), clock(c),
      outbox(PalletOutbox::FolderFor(QString::fromStdString(cfg.SavePath)), d)
{
}

QString StateFiles::StatePath() const
{
    return QString::fromStdString(settings.SavePath);
}

QString StateFiles::BackupPath() const
{
    // Holds whatever ProductionState has until FixBackupPath has set it.
    return state.backupPath;
}

void StateFiles::FixBackupPath()
{
    // Both the backup and the outbox follow the state path, so they change together.
    state.backupPath = CTessanoDoc::BackupPath(StatePath());
    outbox.SetFolder(PalletOutbox::FolderFor(StatePath()));
}

bool StateFiles::EnsureFolder(const QString& path, QString& error) const
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // Nothing to create for an empty path or when the folder already exists. A relative path is
    // resolved by absolutePath first.
    if (path.isEmpty() || QFileInfo::exists(folder))
        return true;
    // Created one level at a time, each for the owner only: the station's files are
    // nobody else's business.
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at;
    for (const QString& part : parts) {
        at += QLatin1Char('/') + part;
        if (QFileInfo::exists(at))
            continue;
        if (::mkdir(QFile::encodeName(at).constData(), 0700) != 0 && !QFileInfo(at).isDir()) {
            error = QStringLiteral("Der Ordner %1 konnte nicht angelegt werden.").arg(at);
            return false;
        }
    }
    return true;
}

bool StateFiles::Save()
{
    QString error;
    // When the folder cannot be made, doc.Save is not called and the error text comes from
    // EnsureFolder.
    const bool saved = EnsureFolder(StatePath(), error) && doc.Save(StatePath(), state.intakeList, &error);
    // Only the first failure of a run of failures is reported; a successful save clears
    // saveFailing, so the next failure is reported again.
    if (!saved && !saveFailing)
        doc.Report(error);
    saveFailing = !saved;
    // The hook sees only stacks that were written.
    if (saved && savedHook)
        savedHook(*state.intakeList);
    return saved;
}

bool StateFiles::SaveAs(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The document reports its own failure here. No folder is created, the hook is not called and
    // saveFailing is left alone.
    return doc.Save(path, state.intakeList);
}

bool StateFiles::Archive(const CPrintList& list)
{
    // The last printed pallet is replaced in memory even when the backup write then fails.
    state.lastPrintedList.Reset();
    state.lastPrintedList.CopyFrom(list);
    QString error;
    if (EnsureFolder(BackupPath(), error) && doc.Save(BackupPath(), &state.lastPrintedList, &error))
        return true;
    // Unlike Save, every failed archive is reported.
    doc.Report(error);
    return false;
}

QString StateFiles::KeepAside(const QString& path) const
{
    // The stamp has the form yyyyMMdd-HHmmss. When that name is taken, "-2", "-3" and so on are
    // appended until a free name is found.
    const QString stamp = clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = QStringLiteral("%1.defekt-%2").arg(path, stamp);
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = QStringLiteral("%1.defekt-%2-%3").arg(path, stamp).arg(n);
    return QFile::rename(path, aside) ? aside : QString();
}

bool StateFiles::Load(const QString& path, CPrintList& list)
{
    switch (doc.Read(path, list)) {
    case CTessanoDoc::ReadResult::Loaded:
        return true;
    case CTessanoDoc::ReadResult::Missing:
        return false;
    // The file is not damaged, only unreadable, so it stays where it is.
    case CTessanoDoc::ReadResult::Unreadable:
        doc.Report(CTessanoDoc::OpenFailedText());
        return false;
    case CTessanoDoc::ReadResult::Damaged:
        break;
    }
    // The next save would overwrite it: whatever it still holds is kept for a look.
    const QString aside = KeepAside(path);
    // An empty name means the rename failed: the damaged file stays under its own name and the
    // message says only that it is damaged.
    if (aside.isEmpty())
        doc.Report(QStringLiteral("Die Datei %1 ist beschädigt und konnte nicht gelesen werden.").arg(path));
    else
        doc.Report(QStringLiteral("Die Datei %1 ist beschädigt und konnte nicht gelesen werden.\n"
                                  "Sie wurde als %2 aufbewahrt.")
                       .arg(path, aside));
    return false;
}

bool StateFiles::LoadState(CPrintList& list)
{
    return Load(StatePath(), list);
}

bool StateFiles::LoadBackup(CPrintList& list)
{
    return Load(BackupPath(), list);
}

QString StateFiles::DocumentPath() const
{
    return doc.GetPathName();
}

void StateFiles::UseStateFileAsDocument()
{
    // Only the path changes; nothing is written or read.
    doc.SetPathName(StatePath());
}

/*
 * Keeps finished pallets as numbered files "Palette-NNNNNN.tsn" in one folder, each written and
 * read through the shared CTessanoDoc, so they have the state file's format and its crash-safe
 * save. Entries lists the folder and orders the files by the number in their names. Add gives a
 * new pallet the number after the highest one present, and Remove and SetAside take a file out of
 * the list. Every change, SetFolder included, resets the cached count, and Count recounts on its
 * next call.
 */
#include "PalletOutbox.h"

#include "CPrintList.h"
#include "CTessanoDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

const QRegularExpression& entryName()
{
    // Exactly six digits and nothing after ".tsn": files renamed by SetAside (".defekt-…") and any
    // other names in the folder are not entries. Capture 1 is the pallet number.
    static const QRegularExpression pattern(QStringLiteral("^Palette-(\\d{6})\\.tsn$"));
    return pattern;
}

// Makes a removal durable.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

PalletOutbox::PalletOutbox(QString dir, CTessanoDoc& d) : folder(std::move(dir)), doc(d) {}

// Only a trailing ".tsn" is cut, so "/data/Tessano.tsn" gives "/data/Tessano.outbox" and
// "/data/state" gives "/data/state.outbox". The backup path, by contrast, replaces every ".tsn".
QString PalletOutbox::FolderFor(const QString& statePath)
{
    if (statePath.endsWith(QLatin1String(".tsn")))
        return statePath.left(statePath.size() - 4) + QLatin1String(".outbox");
    return statePath + QLatin1String(".outbox");
}

std::vector<PalletOutbox::Entry> PalletOutbox::Entries() const
{
    std::vector<Entry> entries;
    const QDir dir(folder);
    // Only files are listed; a folder that does not exist yields no entries.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = entryName().match(name);
        if (m.hasMatch())
            entries.push_back({m.captured(1).toInt(), dir.filePath(name)});
    }
    // Oldest first, by the number taken from the name.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
    return entries;
}

void PalletOutbox::SetFolder(const QString& dir)
{
    folder = dir;
    count = -1;
}

int PalletOutbox::Count() const
{
    // Recounted only when a change or SetFolder has set the cache to -1.
    if (count < 0)
        count = static_cast<int>(Entries().size());
    return count;
}

bool PalletOutbox::Add(CPrintList& list, QString* error)
{
    if (!QDir(folder).exists()) {
        // The folder is for the owner only. A failed mkdir still counts as success when the folder
        // exists afterwards, for example when it was created in the meantime.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && !QDir(folder).exists()) {
            if (error)
                *error = QStringLiteral("Der Ordner %1 für zwischengespeicherte Paletten konnte nicht angelegt werden.")
                             .arg(folder);
            return false;
        }
        // Flushes the parent folder so that the new folder's own entry survives a crash.
        syncFolder(QFileInfo(folder).absolutePath());
    }
    const std::vector<Entry> entries = Entries();
    // The same pallet again (its print repeated after a restart): it waits already.
    if (list.hasHandOverId()) {
        // Each waiting file is read and compared by its hand-over key. A file that does not load
        // is skipped here, and a match returns true without writing anything.
        for (const Entry& entry : entries) {
            CPrintList waiting;
            if (Read(entry, waiting) && waiting.handOverKey() == list.handOverKey())
                return true;
        }
    }
    // Example: entries 1, 2 and 7 give 8, which becomes "Palette-000008.tsn". An empty folder
    // starts again at 1.
    const int number = entries.empty() ? 1 : entries.back().number + 1;
    const QString path =
        QDir(folder).filePath(QStringLiteral("Palette-%1.tsn").arg(number, 6, 10, QLatin1Char('0')));
    // Reset before the save, so the count is also redone after a failed write.
    count = -1;
    return doc.Save(path, &list, error);
}

bool PalletOutbox::Read(const Entry& entry, CPrintList& list) const
{
    // Only a complete load counts. Missing, unreadable and damaged files all give false, and
    // doc.Read reports nothing.
    return doc.Read(entry.path, list) == CTessanoDoc::ReadResult::Loaded;
}

bool PalletOutbox::Remove(const Entry& entry)
{
    count = -1;
    if (!QFile::remove(entry.path))
        return false;
    // The folder is flushed only after a removal that succeeded.
    syncFolder(folder);
    return true;
}

QString PalletOutbox::SetAside(const Entry& entry, const QString& stamp)
{
    count = -1;
    // The new name no longer matches entryName, so the file drops out of Entries. An empty result
    // means the rename failed and the file is still an entry.
    const QString aside = QStringLiteral("%1.defekt-%2").arg(entry.path, stamp);
    return QFile::rename(entry.path, aside) ? aside : QString();
}

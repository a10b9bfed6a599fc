#include "CTessanoDoc.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger files are not state files; refusing them keeps a stray path from eating memory.
constexpr qint64 kMaxFileSize = qint64(256) * 1024 * 1024;

QString openFailed() { return QStringLiteral("Fehler beim Öffnen des Dokuments."); }
QString saveFailed() { return QStringLiteral("Fehler beim Speichern des Dokuments."); }
QString invalidName() { return QStringLiteral("Ungültiger Dateiname."); }
QString readOnly(const QString& path)
{
    return QStringLiteral("Schreiben auf %1 ist nicht möglich, da schreibgeschützt oder von anderem Anwender geöffnet.")
        .arg(path);
}

bool pwriteAll(int fd, const char* data, std::size_t size)
{
    off_t offset = 0;
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        offset += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// One text line of the list block (at most `limit` characters before its line end).
bool skipLine(const std::string& bytes, std::size_t& pos, std::size_t limit)
{
    const std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos || end - pos > limit + 1)
        return false;
    pos = end + 1;
    return true;
}

// The reader stops an empty list's block after its count, but the block goes on with the
// rest of the header as Store writes it: that rest must be there, whole, and end the file.
bool emptyListTailEndsTheFile(const std::string& bytes, std::size_t pos)
{
    constexpr std::size_t kWords = 6 * 4;
    if (bytes.size() - pos < kWords)
        return false;
    pos += kWords;
    if (!skipLine(bytes, pos, 32) || !skipLine(bytes, pos, 64))
        return false;
    if (bytes.size() - pos < CPrintList::kReservedSize)
        return false;
    pos += CPrintList::kReservedSize;
    return skipLine(bytes, pos, 31) && pos == bytes.size();
}

// Makes the rename itself durable.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

CTessanoDoc::CTessanoDoc(ReportFn reportFn) : report(std::move(reportFn))
{
    SetTitle(QString());
}

void CTessanoDoc::SetTitle(const QString& text)
{
    title = QStringLiteral("%1 - %2").arg(text, QStringLiteral(" EXT"));
}

QString CTessanoDoc::BackupPath(const QString& savePath)
{
    if (!savePath.contains(QLatin1String(".tsn")))
        return savePath + QLatin1String(".bak");
    QString backup = savePath;
    backup.replace(QLatin1String(".tsn"), QLatin1String(".bak"));
    return backup;
}

std::string CTessanoDoc::Encode(CPrintList& list)
{
    std::string out(kVersionLine);
    list.Store(out);
    return out;
}

CPrintList::LoadResult CTessanoDoc::Decode(const std::string& bytes, CPrintList& list, std::string* versionLine)
{
    const std::size_t lf = bytes.find('\n');
    const std::size_t start = lf == std::string::npos ? bytes.size() : lf + 1;
    if (versionLine)
        *versionLine = bytes.substr(0, start);
    std::size_t pos = start;
    return list.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pos);
}

bool CTessanoDoc::Save(const QString& path, CPrintList* list, QString* error)
{
    auto fail = [this, error](const QString& message) {
        if (error)
            *error = message;
        else
            Report(message);
        return false;
    };
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty())
        return fail(invalidName());

    std::string content(kVersionLine);
    if (list)
        list->Store(content);

    // The new state goes into a sidecar file beside the state file, is flushed, and is then
    // swapped with the state file in one rename: a crash leaves either the previous or the
    // new state, never a truncated file. The sidecar then holds the previous state and is
    // overwritten in place next time, so a save flushes file data, not a newly created file.
    // A state file reached through a link is saved where the link points.
    const QFileInfo given(path);
    const QFileInfo info(given.exists() ? given.canonicalFilePath() : given.absoluteFilePath());
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray sidecar = QFile::encodeName(info.absolutePath() + QLatin1String("/.")
                                                 + info.fileName() + QLatin1String(".swap"));
    auto failWith = [&](int err) {
        return fail(err == EACCES || err == EROFS || err == EPERM ? readOnly(path) : saveFailed());
    };
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return fail(saveFailed());
    const int fd = ::open(sidecar.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return failWith(errno);
    if (exists)
        ::fchmod(fd, old.st_mode & 07777);
    const bool written = pwriteAll(fd, content.data(), content.size())
                         && ::ftruncate(fd, off_t(content.size())) == 0 && ::fdatasync(fd) == 0;
    const int writeErr = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(sidecar.constData());
        return failWith(written ? EIO : writeErr);
    }
    if (!exists
        || ::renameat2(AT_FDCWD, sidecar.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) != 0) {
        // First save, or a file system without exchange: a plain rename is just as atomic.
        if (::rename(sidecar.constData(), target.constData()) != 0) {
            const int err = errno;
            ::unlink(sidecar.constData());
            return failWith(err);
        }
    }
    syncFolder(folder);
    return true;
}

void CTessanoDoc::Report(const QString& message) const
{
    if (report)
        report(message);
}

QString CTessanoDoc::OpenFailedText()
{
    return openFailed();
}

CTessanoDoc::ReadResult CTessanoDoc::Read(const QString& path, CPrintList& list) const
{
    if (path.isEmpty())
        return ReadResult::Unreadable;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
    // A device or pipe named as the state file would never end; only regular files are read.
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxFileSize)
        return ReadResult::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Unreadable;
    const QByteArray data = file.read(kMaxFileSize + 1);
    if (file.error() != QFile::NoError || data.size() > kMaxFileSize)
        return ReadResult::Unreadable;
    const std::string bytes(data.constData(), static_cast<std::size_t>(data.size()));
    CPrintList loaded;
    const std::size_t lf = bytes.find('\n');
    if (lf == std::string::npos)
        return ReadResult::Damaged;
    std::size_t pos = lf + 1;
    if (loaded.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pos) != CPrintList::LoadResult::Loaded)
        return ReadResult::Damaged;
    // Nothing may follow the list: a lowered entry count would otherwise drop packages.
    const bool whole = loaded.entries.empty() ? pos == bytes.size() || emptyListTailEndsTheFile(bytes, pos)
                                              : pos == bytes.size();
    if (!whole)
        return ReadResult::Damaged;
    // The question callback stays the list's own.
    list.CopyFrom(loaded);
    return ReadResult::Loaded;
}

bool CTessanoDoc::Load(const QString& path, CPrintList& list)
{
    if (path.isEmpty()) {
        Report(invalidName());
        return false;
    }
    switch (Read(path, list)) {
    case ReadResult::Loaded:
        return true;
    case ReadResult::Missing:
        return false;  // no state yet: silent
    case ReadResult::Unreadable:
    case ReadResult::Damaged:
        break;
    }
    Report(openFailed());
    return false;
}

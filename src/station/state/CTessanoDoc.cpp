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

bool CTessanoDoc::Save(const QString& path, CPrintList* list)
{
    auto fail = [this](const QString& message) {
        if (report)
            report(message);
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
    pathName = path;
    return true;
}

bool CTessanoDoc::Load(const QString& path, CPrintList& list)
{
    auto fail = [this](const QString& message) {
        if (report)
            report(message);
        return false;
    };
    if (path.isEmpty())
        return fail(invalidName());
    QFile file(path);
    if (!file.exists())
        return false;  // no state yet: silent
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return fail(openFailed());
    const QByteArray data = file.readAll();
    if (file.error() != QFile::NoError)
        return fail(openFailed());
    const std::string bytes(data.constData(), static_cast<std::size_t>(data.size()));
    if (Decode(bytes, list) == CPrintList::LoadResult::Truncated)
        return fail(openFailed());
    pathName = path;
    return true;
}

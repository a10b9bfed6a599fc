/*
 * Registers the program with a freedesktop-style desktop and removes it again. Below the data
 * folder given to the constructor it writes a desktop entry, a shared MIME-info package for *.tsn
 * files and a 64-pixel PNG icon. The three path getters fix where each file goes, and the static
 * builders produce the contents; desktopEntry() relies on execLine() to quote the program path.
 * install() and uninstall() both end by running the desktop's cache tools. Errors come back as
 * German text, and an empty text means success.
 */
#include "DesktopRegistration.h"

#include "AppIcon.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Creates the parent folder first, then writes through QSaveFile, so an existing file is only
// replaced when commit() succeeds and a failed or short write leaves the old one in place. Returns
// an empty text on success, else the path with the reason.
QString writeFile(const QString& path, const QByteArray& content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("Ordner für %1 kann nicht angelegt werden").arg(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

// A file that is already gone counts as removed, so uninstalling twice reports no error.
QString removeFile(const QString& path)
{
    if (!QFile::exists(path) || QFile::remove(path))
        return {};
    return QStringLiteral("%1 kann nicht entfernt werden").arg(path);
}

// A document is recognised either by the *.tsn name or by content that starts, at offset 0, with
// the text of the magic match.
const char kMimeXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-tessano\">\n"
    "    <comment>Tessano Document</comment>\n"
    "    <comment xml:lang=\"de\">Dateityp Tessano (*.tsn)</comment>\n"
    "    <glob pattern=\"*.tsn\"/>\n"
    "    <magic priority=\"50\">\n"
    "      <match type=\"string\" offset=\"0\" value=\"Tessano Version \"/>\n"
    "    </magic>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

} // namespace

DesktopRegistration::DesktopRegistration(QString dataHome, QString executable)
    : dataHome(std::move(dataHome))
    , executable(std::move(executable))
{
}

QString DesktopRegistration::desktopFilePath() const
{
    return QDir(dataHome).filePath(QStringLiteral("applications/tessano.desktop"));
}

QString DesktopRegistration::mimeFilePath() const
{
    return QDir(dataHome).filePath(QStringLiteral("mime/packages/tessano.xml"));
}

QString DesktopRegistration::iconFilePath() const
{
    return QDir(dataHome).filePath(QStringLiteral("icons/hicolor/64x64/apps/tessano.png"));
}

// The program path quoted as the desktop entry format asks: inside double quotes, '"', '`',
// '$' and '\' take a backslash, and every backslash of the value is doubled again; '%' is
// doubled for the field codes. Line breaks cannot be written at all.
QString DesktopRegistration::execLine(const QString& executable)
{
    // An empty path or one with a line break gives an empty result, which desktopEntry() and
    // install() treat as failure. Example: /opt/a$b%c becomes "/opt/a\\$b%%c" %f: the $ gets two
    // backslashes in front and the % is doubled.
    if (executable.isEmpty() || executable.contains(QLatin1Char('\n')) || executable.contains(QLatin1Char('\r')))
        return {};
    QString quoted;
    for (QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QLatin1String("\\\\");
        else if (c == QLatin1Char('\\'))
            quoted += QLatin1String("\\\\\\");
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The %f field code hands one opened file's path to the program.
    return QLatin1Char('"') + quoted + QLatin1String("\" %f");
}

QString DesktopRegistration::desktopEntry(const QString& executable)
{
    const QString exec = execLine(executable);
    if (exec.isEmpty())
        return {};
    return QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Tessano\n"
        "Comment=Stationssteuerung der Verpackungsmaschine\n"
        "Exec=%1\n"
        "Icon=tessano\n"
        "Terminal=false\n"
        "MimeType=%2;\n"
        "Categories=Office;\n"
        "Keywords=Verpackung;Palette;Barcode;Palettenzettel;\n").arg(exec, QLatin1String(kMimeType));
}

QByteArray DesktopRegistration::mimeInfo()
{
    return QByteArray(kMimeXml);
}

QByteArray DesktopRegistration::iconPng(int size)
{
    // Renders the icon at the requested size into an in-memory PNG through a QBuffer.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tessanoIconPixmap(size).save(&buffer, "PNG");
    return png;
}

QString DesktopRegistration::install() const
{
    const QString entry = desktopEntry(executable);
    if (entry.isEmpty())
        return QStringLiteral("Programmpfad kann nicht eingetragen werden: %1").arg(executable);
    // Files are written in the order entry, MIME info, icon; the first failure skips the rest, but
    // the caches are still refreshed and that first error is returned.
    QString error = writeFile(desktopFilePath(), entry.toUtf8());
    if (error.isEmpty())
        error = writeFile(mimeFilePath(), mimeInfo());
    if (error.isEmpty())
        error = writeFile(iconFilePath(), iconPng(64));
    refreshCaches();
    return error;
}

QString DesktopRegistration::uninstall() const
{
    QString error;
    // All three removals are tried even after one fails; only the first error is kept.
    for (const QString& path : {desktopFilePath(), mimeFilePath(), iconFilePath()}) {
        const QString failed = removeFile(path);
        if (error.isEmpty())
            error = failed;
    }
    refreshCaches();
    return error;
}

// The desktop reads the caches, not our files; the tools are optional.
void DesktopRegistration::refreshCaches() const
{
    // A tool that cannot be found, or a folder that does not exist, is skipped silently. The tool
    // gets at most 5 s to start and 20 s to finish, its error output goes to ours, and its outcome
    // is not checked.
    auto run = [](const QString& tool, const QString& folder) {
        const QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty() || !QFileInfo::exists(folder))
            return;
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {folder});
        if (process.waitForStarted(5000))
            process.waitForFinished(20000);
    };
    run(QStringLiteral("update-mime-database"), QDir(dataHome).filePath(QStringLiteral("mime")));
    run(QStringLiteral("update-desktop-database"), QDir(dataHome).filePath(QStringLiteral("applications")));
}

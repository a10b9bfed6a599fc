// Writes the desktop entry, the MIME type of ".tsn" files and the icons that the package
// installs, with the same code that "tessano -RegServer" uses, so both always agree.
//   tessano-desktop-files OUTDIR EXECUTABLE
#include "DesktopRegistration.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

namespace {

bool write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(path), qUtf8Printable(file.errorString()));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // The icon is drawn: fonts and pixmaps, but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "Aufruf: tessano-desktop-files AUSGABEORDNER PROGRAMM\n");
        return 2;
    }
    const QDir out(args[1]);
    const QString entry = DesktopRegistration::desktopEntry(args[2]);
    if (entry.isEmpty())
        return 1;
    bool ok = write(out.filePath(QStringLiteral("applications/tessano.desktop")), entry.toUtf8());
    ok = write(out.filePath(QStringLiteral("mime/packages/tessano.xml")), DesktopRegistration::mimeInfo()) && ok;
    for (const int size : {16, 32, 48, 64, 128, 256})
        ok = write(out.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/tessano.png").arg(size)),
                   DesktopRegistration::iconPng(size))
            && ok;
    return ok ? 0 : 1;
}

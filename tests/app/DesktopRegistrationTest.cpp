/*
 * Checks that DesktopRegistration installs and removes its desktop entry, MIME type and icon under
 * a data folder, and builds a quoted Exec line from the executable path. Install and uninstall
 * both return an empty string on success and a message otherwise, and both may be repeated.
 */
#include "DesktopRegistration.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array, so a missing file fails the startsWith
    // and contains checks that follow instead of crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DesktopRegistration, InstallWritesEntryTypeAndIconAndUninstallTakesThemAway)
{
    QTemporaryDir data;
    // The first argument is the data folder that the three files are placed under, and the second
    // is the executable that the Exec line starts.
    const DesktopRegistration registration(data.path(), QStringLiteral("/opt/tessano/bin/tessano"));
    ASSERT_EQ(registration.install(), QString());

    const QByteArray entry = contentOf(registration.desktopFilePath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/tessano/bin/tessano\" %f\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-tessano;\n"));
    const QByteArray mime = contentOf(registration.mimeFilePath());
    EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-tessano\">"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.tsn\"/>"));
    // The icon is checked only for the PNG signature at its start.
    EXPECT_TRUE(contentOf(registration.iconFilePath()).startsWith("\x89PNG"));

    // Installing again replaces, it does not fail.
    EXPECT_EQ(registration.install(), QString());

    // A file of someone else in the same folder stays.
    QFile other(data.path() + QStringLiteral("/applications/other.desktop"));
    // This only succeeds because install created the applications folder; the empty file stands
    // for a foreign entry that uninstall must not touch.
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    ASSERT_EQ(registration.uninstall(), QString());
    EXPECT_FALSE(QFile::exists(registration.desktopFilePath()));
    EXPECT_FALSE(QFile::exists(registration.mimeFilePath()));
    EXPECT_FALSE(QFile::exists(registration.iconFilePath()));
    EXPECT_TRUE(other.exists());
    // Removing what is not there is no error.
    EXPECT_EQ(registration.uninstall(), QString());
}

TEST(DesktopRegistration, ExecLineQuotesWhatTheShellWouldRead)
{
    struct Case {
        QString path;
        QString exec;
    };
    // Each expected Exec value shows two levels of escaping: a backslash goes before each of
    // dollar, double quote, backtick and backslash inside the quoted path, and then every
    // backslash is doubled again. So a lone backslash ends up as four, and a percent sign is
    // doubled. A path with a newline, or an empty path, gives an empty result.
    const Case cases[] = {
        {QStringLiteral("/usr/bin/tessano"), QStringLiteral(R"("/usr/bin/tessano" %f)")},
        {QStringLiteral("/home/a b/tessano"), QStringLiteral(R"("/home/a b/tessano" %f)")},
        {QStringLiteral("/x/$HOME/t"), QStringLiteral(R"("/x/\\$HOME/t" %f)")},
        {QStringLiteral("/x/\"q\"/t"), QStringLiteral(R"("/x/\\"q\\"/t" %f)")},
        {QStringLiteral("/x/back\\slash"), QStringLiteral(R"("/x/back\\\\slash" %f)")},
        {QStringLiteral("/x/100%/t"), QStringLiteral(R"("/x/100%%/t" %f)")},
        {QStringLiteral("/x/`cmd`"), QStringLiteral(R"("/x/\\`cmd\\`" %f)")},
        {QStringLiteral("/x/new\nline"), QString()},
        {QString(), QString()},
    };
    // The path is streamed into the failure message so a failing case can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(DesktopRegistration::execLine(c.path), c.exec) << qPrintable(c.path);
}

TEST(DesktopRegistration, UnwritableFolderIsReported)
{
    QTemporaryDir data;
    // A file where the applications folder should be.
    QFile blocker(data.path() + QStringLiteral("/applications"));
    // A plain file with the folder's name makes it impossible to create the applications
    // directory, so install must return a non-empty message.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const DesktopRegistration registration(data.path(), QStringLiteral("/usr/bin/tessano"));
    EXPECT_FALSE(registration.install().isEmpty());
}

} // namespace

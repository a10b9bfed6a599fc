// The built program, started as the operator or the desktop would start it.
#include "CTessanoDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives each test its own temporary root with run, config, state and data folders. environment()
// points the XDG variables at them, so the instance socket, the settings file and the desktop
// registration files of the started program all land inside the root and can be checked there.
class AppProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* dir : {"run", "config", "state", "data"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(dir)));
        // The XDG base directory specification expects the runtime directory to be reachable by
        // its owner only.
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const char* relative) const { return QDir(root.path()).filePath(QString::fromLatin1(relative)); }
    QString settingsFile() const { return path("config/Qorm/Tessano.ini"); }
    QString socketFile() const { return path("run/tessano.sock"); }

    QProcessEnvironment environment(bool autoClose) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program show windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        // Removed so that a value in the surrounding environment cannot reach the program under
        // test.
        env.remove(QStringLiteral("TESSANO_CONFIG"));
        // start() sets this unless asked not to. The start-up question test starts without it, so
        // its question stays unanswered.
        if (autoClose)
            env.insert(QStringLiteral("TESSANO_TEST_AUTOCLOSE"), QStringLiteral("1"));
        return env;
    }

    void start(QProcess& process, const QStringList& arguments, bool autoClose = true) const
    {
        process.setProcessEnvironment(environment(autoClose));
        process.start(QStringLiteral(TESSANO_EXECUTABLE), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // The first instance is up once it listens and has written its settings.
    void startFirst(QProcess& first) const
    {
        start(first, {});
        // Polls for up to 30 seconds until both files exist, then checks that the process is still
        // running and has not ended.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketFile()) && QFileInfo::exists(settingsFile()), 30000);
        ASSERT_EQ(first.state(), QProcess::Running);
    }

    static QByteArray contentOf(const QString& file)
    {
        QFile f(file);
        // A missing or unreadable file gives an empty array, which is why the first test asserts
        // that its snapshot is not empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void stop(QProcess& process)
    {
        // Asks the process to end, as the system does at shutdown. Only if it has not finished
        // within 20 seconds is it killed and given 5 more.
        process.terminate();
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // The temporary directory and everything the program wrote under it are removed when the
    // fixture is destroyed.
    QTemporaryDir root;
};

TEST_F(AppProcessTest, SecondStartIsRefusedAndTouchesNoSetting)
{
    QProcess first;
    startFirst(first);
    // Content and modification time are both kept, so a rewrite with identical content still fails
    // the test.
    const QByteArray settingsBefore = contentOf(settingsFile());
    const QDateTime modifiedBefore = QFileInfo(settingsFile()).lastModified();
    ASSERT_FALSE(settingsBefore.isEmpty());

    // One second start runs without arguments and one with the registration switch; both must be
    // refused the same way.
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("/RegServer")}}) {
        QProcess second;
        start(second, arguments);
        ASSERT_TRUE(second.waitForFinished(20000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 3) << "the service unit does not restart on this code";
        const QString output = QString::fromUtf8(second.readAllStandardError());
        EXPECT_TRUE(output.contains(QStringLiteral(
            "Tessano: Die Applikation 'Tessano' läuft schon und kann nicht nochmal gestartert werden!")))
            << qPrintable(output);
    }
    // The registration switch came second to the instance rule: nothing was registered.
    EXPECT_FALSE(QFileInfo::exists(path("data/applications/tessano.desktop")));
    EXPECT_EQ(contentOf(settingsFile()), settingsBefore);
    EXPECT_EQ(QFileInfo(settingsFile()).lastModified(), modifiedBefore);
    EXPECT_EQ(first.state(), QProcess::Running);

    // Asked to end by the system, the station ends in order and frees its instance.
    stop(first);
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    // The socket file is gone after the orderly exit, so the instance is free again.
    EXPECT_FALSE(QFileInfo::exists(socketFile()));
}

// An opened ".tsn" file is this run's state file; the settings keep the configured one.
TEST_F(AppProcessTest, OpenedDocumentDoesNotReplaceTheConfiguredStateFile)
{
    const QString document = path("data/linie3.tsn");
    CPrintList empty;
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty print list, encoded the way CTessanoDoc writes documents, makes the named file
    // exist before the start.
    const std::string content = CTessanoDoc::Encode(empty);
    file.write(content.data(), static_cast<qint64>(content.size()));
    file.close();
    QProcess station;
    start(station, {document});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketFile()) && QFileInfo::exists(settingsFile()), 30000);
    stop(station);
    EXPECT_EQ(station.exitCode(), 0);
    const QByteArray settings = contentOf(settingsFile());
    EXPECT_TRUE(settings.contains("Save Path=")) << settings.constData();
    // The settings still name a save path, but not the document given on the command line.
    EXPECT_FALSE(settings.contains("linie3.tsn")) << settings.constData();
}

TEST_F(AppProcessTest, TerminationWhileAStartUpQuestionIsOpenEndsTheProgram)
{
    // Without its Linx message texts a station with an inkjet asks at start whether to
    // create them; nobody answers here.
    QProcess station;
    start(station, {}, false);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketFile()) && QFileInfo::exists(settingsFile()), 30000);
    // The extra second gives the start-up question time to open before termination is requested.
    QTest::qWait(1000);
    stop(station);
    EXPECT_EQ(station.exitCode(), 0);
    // Ending while the question is open must not have written this file into the settings folder.
    EXPECT_FALSE(QFileInfo::exists(path("config/Qorm/DirivErr.txt")));
}

// A misspelt document name ends the start with a message; nothing is written under it.
TEST_F(AppProcessTest, MissingDocumentEndsTheStartAndWritesNothing)
{
    // Differs from linie3.tsn of the test above by one digit, and no file of this name exists in
    // the fresh root.
    const QString document = path("data/linie33.tsn");
    QProcess station;
    start(station, {document});
    ASSERT_TRUE(station.waitForFinished(30000));
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(station.exitCode(), 0);
    const QString output = QString::fromUtf8(station.readAllStandardError());
    EXPECT_TRUE(output.contains(QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(document))) << qPrintable(output);
    EXPECT_FALSE(QFileInfo::exists(document));
    EXPECT_FALSE(QFileInfo::exists(settingsFile()));
    // Hidden entries are counted too, so not even a dot file may be left in state or data.
    EXPECT_TRUE(QDir(path("state")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_TRUE(QDir(path("data")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// Usage and version need no display (the platform named here does not exist, so building
// the application object would end the process) and touch no lock, setting or state.
TEST_F(AppProcessTest, HelpAndVersionAnswerWithoutStarting)
{
    // Each answer is a piece of the expected standard output. The version line must end with a
    // newline right after the build's version string.
    const struct {
        const char* argument;
        const char* answer;
    } cases[] = {
        {"--help", "Aufruf: tessano"},
        {"-h", "--demo-seconds S"},
        {"--version", "Tessano " TESSANO_PROJECT_VERSION "\n"},
    };
    for (const auto& c : cases) {
        QProcess station;
        QProcessEnvironment env = environment(false);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-display"));
        station.setProcessEnvironment(env);
        // The document name comes first, so the help or version switch must win over a document
        // given before it.
        station.start(QStringLiteral(TESSANO_EXECUTABLE), {QStringLiteral("x.tsn"), QString::fromLatin1(c.argument)});
        ASSERT_TRUE(station.waitForFinished(30000)) << c.argument;
        EXPECT_EQ(station.exitStatus(), QProcess::NormalExit) << c.argument;
        EXPECT_EQ(station.exitCode(), 0) << c.argument << station.readAllStandardError().constData();
        const QByteArray out = station.readAllStandardOutput();
        EXPECT_TRUE(out.contains(c.answer)) << c.argument << ": " << out.constData();
    }
    // The run folder is checked too, so no instance socket may have been created.
    for (const char* dir : {"run", "config", "state", "data"})
        EXPECT_TRUE(QDir(path(dir)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) << dir;
}

TEST_F(AppProcessTest, RegistrationSwitchesEndWithoutWindowOrSettings)
{
    QProcess reg;
    // Lowercase with a minus here and uppercase with a slash below: both spellings of the switches
    // must be accepted.
    start(reg, {QStringLiteral("-regserver")});
    ASSERT_TRUE(reg.waitForFinished(30000));
    EXPECT_EQ(reg.exitCode(), 0) << reg.readAllStandardError().constData();
    const QByteArray entry = contentOf(path("data/applications/tessano.desktop"));
    EXPECT_TRUE(entry.contains("MimeType=application/x-tessano;"));
    EXPECT_TRUE(QFileInfo::exists(path("data/mime/packages/tessano.xml")));
    EXPECT_FALSE(QFileInfo::exists(settingsFile()));

    QProcess unreg;
    start(unreg, {QStringLiteral("/UNREGSERVER")});
    ASSERT_TRUE(unreg.waitForFinished(30000));
    EXPECT_EQ(unreg.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(path("data/applications/tessano.desktop")));
    EXPECT_FALSE(QFileInfo::exists(path("data/mime/packages/tessano.xml")));
    EXPECT_FALSE(QFileInfo::exists(settingsFile()));
}

} // namespace

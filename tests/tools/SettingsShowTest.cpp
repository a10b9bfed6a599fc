/*
 * Runs the settings command's show subcommand in-process on a temporary configuration file and
 * checks the JSON it prints on stdout: every key with its effective value, defaults where the file
 * is silent, and the emergency password only as "set". The fixture points XDG_STATE_HOME into the
 * temporary directory, so the default save path is predictable and the tests can check that
 * showing creates no state directory. Showing an existing file must leave its bytes, its
 * modification time and its directory exactly as they were.
 */
#include "SettingsCommand.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// code starts at -1, so a result never set differs from success 0 and from any failure code of the
// command.
struct Shown {
    int code = -1;
    QJsonObject json;
    QString err;
};

// Runs "show --config ini" and parses stdout; both streams are flushed first because QTextStream
// buffers into the strings.
Shown show(const QString& ini)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    Shown shown;
    shown.code = runSettingsCommand({QStringLiteral("show"), QStringLiteral("--config"), ini}, o, e);
    o.flush();
    e.flush();
    shown.json = QJsonDocument::fromJson(out.toUtf8()).object();
    shown.err = err;
    return shown;
}

class CliSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Redirects the default state location, so SavePath becomes stateDir/Qorm/Tessano.tsn;
        // qputenv lasts for the rest of the process.
        qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toUtf8());
    }
    QTemporaryDir dir;
};

// Every key shows its effective value, the default where the file has none.
void expectDefaults(const QJsonObject& json, const QString& stateDir)
{
    EXPECT_EQ(json[QStringLiteral("AppNr")].toInt(), 1);
    EXPECT_EQ(json[QStringLiteral("MaxErrors")].toInt(), 5);
    EXPECT_EQ(json[QStringLiteral("DefaultDB")].toString(), QStringLiteral("BARCODE"));
    EXPECT_EQ(json[QStringLiteral("BackupDB")].toString(), QStringLiteral("BARCODEDB"));
    EXPECT_EQ(json[QStringLiteral("PalZettelTitel")].toString(), QStringLiteral("Direktverpackung M0916"));
    EXPECT_EQ(json[QStringLiteral("ZebraPrintCount")].toInt(), 99);
    EXPECT_EQ(json[QStringLiteral("SavePath")].toString(), stateDir + QStringLiteral("/Qorm/Tessano.tsn"));
    // The password shows only as "set", never as its value.
    EXPECT_EQ(json[QStringLiteral("EmergencyPassword")].toString(), QStringLiteral("set"));
    const QJsonObject inkjet = json[QStringLiteral("InkJet")].toObject();
    EXPECT_EQ(inkjet[QStringLiteral("BarCodeHeight")].toInt(), 100);
    EXPECT_EQ(inkjet[QStringLiteral("SprayHead")].toInt(), 0);
}

TEST_F(CliSettings, ShowOnEmptyConfigurationShowsDefaultsAndCreatesNoFile)
{
    const QString ini = dir.filePath(QStringLiteral("Tessano.ini"));
    const Shown shown = show(ini);
    ASSERT_EQ(shown.code, 0) << shown.err.toStdString();
    expectDefaults(shown.json, dir.filePath(QStringLiteral("state")));
    EXPECT_EQ(shown.json[QStringLiteral("configFile")].toString(), ini);
    // Show must neither write the missing file nor create the state directory.
    EXPECT_FALSE(QFileInfo::exists(ini));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("state"))));
}

// An administrator's file with a few keys, a stored -1 and a legacy plain-text password:
// showing reads it as the station would and leaves every byte and the time stamp alone.
TEST_F(CliSettings, ShowLeavesAnExistingFileUntouched)
{
    const QString ini = dir.filePath(QStringLiteral("Tessano.ini"));
    const QByteArray content = "[Flags]\nAppNr=3\n\n[Scanner]\nMax Errors=-1\n\n[Words]\nEmergency=geheim\n";
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Backdates the file an hour, so a rewrite, even within the same second as the test, would
    // show as a changed time.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QDateTime modified = QFileInfo(ini).lastModified();

    const Shown shown = show(ini);
    ASSERT_EQ(shown.code, 0) << shown.err.toStdString();
    EXPECT_EQ(shown.json[QStringLiteral("AppNr")].toInt(), 3);
    EXPECT_EQ(shown.json[QStringLiteral("TessanoID")].toInt(), 3);  // its default is the AppNr
    // The stored -1 shows as 5, the default, so -1 counts as no value.
    EXPECT_EQ(shown.json[QStringLiteral("MaxErrors")].toInt(), 5);
    EXPECT_EQ(shown.json[QStringLiteral("DefaultDB")].toString(), QStringLiteral("BARCODE"));
    EXPECT_EQ(shown.json[QStringLiteral("EmergencyPassword")].toString(), QStringLiteral("set"));
    // The plain-text password must appear nowhere in the JSON.
    EXPECT_FALSE(QJsonDocument(shown.json).toJson().contains("geheim"));

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
    EXPECT_EQ(QFileInfo(ini).lastModified(), modified);
    // Hidden files are listed too, so no backup, lock or temporary file may be left beside the
    // ini.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tessano.ini")});
}

} // namespace

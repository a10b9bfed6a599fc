#include "SettingsCommand.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The first start on an empty configuration writes every key with its default.
TEST(CliSettings, ShowOnEmptyConfigurationWritesEveryKey)
{
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toUtf8());
    const QString ini = dir.filePath(QStringLiteral("Tessano.ini"));
    QString out, err;
    QTextStream o(&out), e(&err);
    ASSERT_EQ(runSettingsCommand({QStringLiteral("show"), QStringLiteral("--config"), ini}, o, e), 0);
    o.flush();

    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const char* expectedLines[] = {
        "[Ports]", "EtiketPort=0", "M600 APCI Port=1", "[Flags]", "AppNr=1", "TessanoID=1",
        "Sichtbare Pakete=5", "Korrekturdialog beim Drucken=1", "APCI1500 für M600=0", "[Words]",
        "PalZettel-Titel=Direktverpackung M0916", "[Scanner]", "Max Errors=5", "Input from scanner=1",
        "[Paths]", "[Printers]", "Inkjet Type=2", "Zebra PrintCount=99", "Zebra Type=2", "Zebra Print PN=0",
        "[Network]", "DefaultDB=BARCODE", "BackupDB=BARCODEDB", "Use IPTalk=0", "[InkJet]",
        "BarCode Height=100", "Plate Speed=10", "Sprühkopf=0",
    };
    for (const char* line : expectedLines)
        EXPECT_TRUE(text.contains(QString::fromUtf8(line) + QLatin1Char('\n'))) << line;
    EXPECT_TRUE(text.contains(QStringLiteral("Emergency=$argon2id$")));
    EXPECT_FALSE(text.contains(QStringLiteral("Veraded")));
    EXPECT_TRUE(text.contains(QStringLiteral("Save Path=") + dir.filePath(QStringLiteral("state/Qorm/Tessano.tsn"))));

    const QJsonObject json = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(json[QStringLiteral("AppNr")].toInt(), 1);
    EXPECT_EQ(json[QStringLiteral("MaxErrors")].toInt(), 5);
    EXPECT_EQ(json[QStringLiteral("DefaultDB")].toString(), QStringLiteral("BARCODE"));
    EXPECT_EQ(json[QStringLiteral("EmergencyPassword")].toString(), QStringLiteral("set"));
    EXPECT_FALSE(out.contains(QStringLiteral("argon2")));
}

} // namespace

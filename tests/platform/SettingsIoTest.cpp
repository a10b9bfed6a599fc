/*
 * Tests loading and saving the station's settings against a real INI file inside a temporary
 * per-user home. SetUp points the XDG folders into that home and clears TESSANO_CONFIG, and
 * TearDown restores every variable it touched. The helpers do the work: write and read handle raw
 * bytes, stored reads one key through a fresh store, load runs LoadSettings, and save runs
 * SaveSettings and then SaveInkjetSettings on one store. Each test writes a file, loads, may
 * change fields and save, then checks the file text or the parsed fields. Covered are first-start
 * defaults, marker values written back, 16-bit plate speed, hand-kept keys, key order, preserved
 * administrator lines, password hashing, file lookup, and refusal to replace files that cannot be
 * read or written.
 */
#include "CSettings.h"
#include "InkJetParams.h"
#include "SettingsIo.h"
#include "SettingsStore.h"
#include "StoredPassword.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Keys and values such as "Sprühkopf" hold umlauts, so literals are taken as UTF-8 before
// comparing with QString.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Every test gets its own per-user folders, so nothing touches the real home.
class SettingsIoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a valid temporary folder every path below would point nowhere, so the test stops
        // here.
        ASSERT_TRUE(home.isValid());
        // qgetenv yields a null QByteArray for an unset variable, which TearDown uses to unset it
        // again instead of setting it empty.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "TESSANO_CONFIG"})
            saved.emplace_back(name, qgetenv(name));
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        // A set TESSANO_CONFIG would win over XDG_CONFIG_HOME, as the lookup test shows, so it is
        // removed for the fixture.
        qunsetenv("TESSANO_CONFIG");
        path = settingsFilePath();
        // Guards that the lookup landed inside the temporary home before any test writes a file.
        ASSERT_EQ(path, home.filePath(QStringLiteral("config/Qorm/Tessano.ini")));
    }

    void TearDown() override
    {
        // A null saved value means the variable was unset before the test.
        for (const auto& [name, value] : saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

    void write(const QByteArray& content)
    {
        // The config subfolder does not exist in a fresh home, and the open would fail without it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray read() const
    {
        QFile file(path);
        // A missing file reads as empty bytes, not as a failure.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString stored(const char* section, const char* key) const
    {
        // A new store reloads from disk, so this shows what was committed, not what another store
        // holds in memory; "<missing>" tells an absent key from an empty value.
        SettingsStore store(path);
        store.reload();
        return store.textValue(q(section), q(key), QStringLiteral("<missing>"));
    }

    QString load(CSettings& s, InkJetParams& ij)
    {
        SettingsStore store(path);
        // The returned text is the load error; empty means success.
        return LoadSettings(s, ij, store);
    }
    QString load() { return load(settings, inkjet); }

    QString save()
    {
        SettingsStore store(path);
        const QString error = SaveSettings(settings, store);
        const QString inkjetError = SaveInkjetSettings(inkjet, store);
        // Both saves always run on the same store; when both fail, the settings error is reported
        // rather than the inkjet one.
        return error.isEmpty() ? inkjetError : error;
    }

    QTemporaryDir home;
    QString path;
    CSettings settings;
    InkJetParams inkjet;
    // Name and former value of each environment variable, filled by SetUp.
    std::vector<std::pair<const char*, QByteArray>> saved;
};

// Empty passwords spare the tests the hashing of the default ones.
const QByteArray kNoPasswords = "[Words]\nEmergency=\nAdmin=\n";

// The whole file after a first start, section and key order included; <hash> stands where each
// password hash is, and @HOME@ is replaced by the temporary home.
const char kFreshFile[] = R"([Ports]
EtiketPort=0
MS10Port=0
InkJetPort=0
ScannerPort=0
SimaticPort=0
M600 APCI Port=1

[Flags]
UseCheckSum=0
UseUNR=0
AppNr=1
TessanoID=1
AppType=0
RelaisType=0
ZebraDrucker=0
Ableger2=1
Sichtbare Pakete=5
Korrekturdialog beim Drucken=1
APCI1500 für M600=0

[Words]
Emergency=<hash>
Admin=<hash>
PalZettel-Titel=Direktverpackung M0916

[Scanner]
Max Errors=5
Input from scanner=1

[Paths]
Save Path=@HOME@/state/Qorm/Tessano.tsn

[Printers]
Inkjet Type=2
Zebra PrintCount=99
Zebra Type=2
Zebra Print PN=0
PZettel Fusszeile=Palettenzettel/Stücklisten bie Quickis werden in einer Kiste zwecks Auswertung gesammelt

[Network]
DefaultDB=BARCODE
BackupDB=BARCODEDB
RemoteIP=192.168.10.20
Use IPTalk=0

[Serial]
COM1=/dev/ttyS0
COM2=/dev/ttyS1
COM3=/dev/ttyS2
COM4=/dev/ttyS3
COM5=/dev/ttyS4
COM6=/dev/ttyS5
COM7=/dev/ttyS6
COM8=/dev/ttyS7

[Components]
Scanner=sim
Simatic=sim
M600=sim
Zebra=sim
Relais=sim
Apci=sim
IPTalk=sim
Database=sqlite

[Print]
Printer=
PdfFolder=@HOME@/data/Qorm/Tessano/Tickets

[Label]
TcpHost=
TcpPort=9100
Dpi=203
PngFolder=

[Modbus]
PLC Host=192.168.10.30
PLC Port=502
PLC Unit=1
Poll ms=20
Timeout ms=500
IO Host=192.168.10.31
IO Port=502
IO Unit=1
Run Coil=0
Halt Coil=1
M600 Trigger Coil=2
Running Input=0
Trigger Input=1

[InkJet]
BarCode Option=1
BarCode Height=100
BarCode Weight=1
Text Distance=10
Plate Speed=10
Print Delay=10
BarCode Length=3
Sprühkopf=0
)";

TEST_F(SettingsIoTest, FirstStartWritesEveryKeyWithItsDefault)
{
    // No file exists yet, so this load must succeed and create it.
    ASSERT_EQ(load(), QString());

    QString text = QString::fromUtf8(read());
    // Hashes are salted and differ on each run, so every "=$argon2id$..." value up to the line end
    // becomes "=<hash>" before the text comparison.
    text.replace(QRegularExpression(QStringLiteral("=\\$argon2id\\$[^\n]+")), QStringLiteral("=<hash>"));
    EXPECT_EQ(text.toStdString(), q(kFreshFile).replace(QStringLiteral("@HOME@"), home.path()).toStdString());

    EXPECT_EQ(settings.TessanoID, 1);
    EXPECT_EQ(settings.SavePath, home.filePath(QStringLiteral("state/Qorm/Tessano.tsn")).toStdString());
    EXPECT_EQ(settings.serialDevice(3), "/dev/ttyS2");
    // COM3 maps to /dev/ttyS2; only eight serial entries exist, so number 9 gives an empty string.
    EXPECT_EQ(settings.serialDevice(9), "");
    EXPECT_EQ(settings.component("Database"), "sqlite");
    // The inkjet machine number follows TessanoID, which is 1 by default.
    EXPECT_EQ(inkjet.machine.machineNumber, 1);
    EXPECT_EQ(inkjet.PlateSpeed, 10);
    EXPECT_EQ(inkjet.BarCodeHeight, 100);
    // The default passwords still open the station, and the file never holds them in clear.
    EXPECT_TRUE(StoredPassword(settings.AdminPassword).verify(QStringLiteral("Schaltmeister")));
    EXPECT_TRUE(StoredPassword(settings.EmergencyPassword).verify(QStringLiteral("Veraded")));
    EXPECT_FALSE(read().contains("Schaltmeister"));
    // The hash held in memory is exactly the one written to disk.
    EXPECT_EQ(stored("Words", "Admin").toStdString(), settings.AdminPassword);

    // The next start finds everything and writes nothing (the hashes would differ).
    const QByteArray first = read();
    // Fresh objects, so nothing from the first load carries over.
    CSettings again;
    InkJetParams againInkjet;
    ASSERT_EQ(load(again, againInkjet), QString());
    // A byte-identical file proves no rewrite happened, since a rewrite would rehash and change
    // the passwords.
    EXPECT_EQ(read(), first);
    EXPECT_EQ(again.AdminPassword, settings.AdminPassword);
}

TEST_F(SettingsIoTest, StationIdDefaultsToTheStationNumberJustLoaded)
{
    // TessanoID is absent, so its default comes from the AppNr of 7 read just before it, not from
    // the fixed default of 1.
    write("[Ports]\nInkJetPort=260\n[Flags]\nAppNr=7\n");
    ASSERT_EQ(load(), QString());
    EXPECT_EQ(settings.AppNr, 7);
    EXPECT_EQ(settings.TessanoID, 7);
    EXPECT_EQ(stored("Flags", "TessanoID"), q("7"));
    // The machine number follows the station id, 7 here; 260 is 0x104, so the port below keeps 4.
    EXPECT_EQ(inkjet.machine.machineNumber, 7);
    EXPECT_EQ(inkjet.port, 4); // the low byte of InkJetPort
}

TEST_F(SettingsIoTest, MissingMarkersAndNonNumbersTakeTheDefaultAndAreWrittenBack)
{
    // One key in one section, its text in the file, and what the file holds after the load.
    struct Case {
        const char* section;
        const char* key;
        const char* inFile;
        const char* afterLoad; // what the file holds then
    };
    // For numbers, -1, an empty text and a non-number all mean missing; for texts only -1 does,
    // while an empty text such as DefaultDB's is kept as a value.
    const Case cases[] = {
        {"Ports", "EtiketPort", "-1", "0"},
        {"Scanner", "Max Errors", "fünf", "5"},
        {"Flags", "AppType", "", "0"},
        {"Flags", "TessanoID", "-1", "1"},
        {"Network", "DefaultDB", "-1", "BARCODE"},
        {"InkJet", "BarCode Height", "-1", "100"},
        {"InkJet", "Plate Speed", "x", "10"},
        {"Label", "TcpPort", "-1", "9100"},
        {"Label", "Dpi", "", "203"},
        // Values, not markers: taken as they are, without range checks.
        {"Ports", "EtiketPort", "-2", "-2"},
        {"Flags", "RelaisType", "9", "9"},
        {"Network", "DefaultDB", "", ""},
        {"Network", "RemoteIP", "-1.0", "-1.0"},
        {"Label", "TcpHost", "drucker-3.halle-b", "drucker-3.halle-b"},
    };
    // Each case rewrites the whole file and loads into fresh objects, so no case sees another's
    // values.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + c.inFile);
        // Empty passwords in [Words] spare each case the hashing of the defaults.
        write(kNoPasswords + "[" + c.section + "]\n" + c.key + "=" + c.inFile + "\n");
        CSettings s;
        InkJetParams ij;
        ASSERT_EQ(load(s, ij), QString());
        // stored rereads the file, so this checks the value written back, not only the value in
        // memory.
        EXPECT_EQ(stored(c.section, c.key), q(c.afterLoad));
    }

    // Passwords and the title also treat -1 as missing: Admin gets the default password, hashed,
    // and the title its default text.
    write("[Words]\nAdmin=-1\nPalZettel-Titel=-1\n");
    ASSERT_EQ(load(), QString());
    EXPECT_TRUE(StoredPassword(settings.AdminPassword).verify(QStringLiteral("Schaltmeister")));
    EXPECT_TRUE(stored("Words", "Admin").startsWith(QStringLiteral("$argon2id$")));
    EXPECT_EQ(settings.PalZettelTitel, "Direktverpackung M0916");
}

TEST_F(SettingsIoTest, PlateSpeedKeepsTheLow16BitsAsASignedNumber)
{
    // File text and the int16 it must become: 70000 is 0x11170 with low bits 0x1170 = 4464; 40000
    // - 65536 = -25536; 65535 gives -1; -40000 + 65536 = 25536.
    const std::pair<const char*, int16_t> cases[] = {
        {"70000", 4464}, {"40000", -25536}, {"65535", -1}, {"-32768", -32768}, {"-40000", 25536},
    };
    for (const auto& [inFile, expected] : cases) {
        SCOPED_TRACE(inFile);
        write(kNoPasswords + "[InkJet]\nPlate Speed=" + inFile + "\n");
        ASSERT_EQ(load(), QString());
        EXPECT_EQ(inkjet.PlateSpeed, expected);
    }
    // After the loop the inkjet fields hold the last case, whose speed is 25536.
    SettingsStore store(path);
    ASSERT_EQ(SaveInkjetSettings(inkjet, store), QString());
    // The save writes the truncated number, not the -40000 that was in the file.
    EXPECT_EQ(stored("InkJet", "Plate Speed"), q("25536"));
}

TEST_F(SettingsIoTest, LabelPrinterKeysAreKeptByHand)
{
    // Only Zebra Type is in the file; the other Printers keys are created by the load.
    write("[Printers]\nZebra Type=5\n");
    // Three rounds show that repeated saves never replace the file's Zebra Type.
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(load(), QString());
        EXPECT_EQ(settings.ZebraType, 5);
        // Changes in memory to the hand-kept keys are not saved, while InkjetType is an ordinary
        // key and is.
        settings.ZebraType = 2;
        settings.ZebraPrintCount = 12;
        settings.InkjetType = 1;
        ASSERT_EQ(save(), QString());
        EXPECT_EQ(stored("Printers", "Zebra Type"), q("5"));
        EXPECT_EQ(stored("Printers", "Zebra PrintCount"), q("99")); // created by the load
        EXPECT_EQ(stored("Printers", "Inkjet Type"), q("1"));       // ordinary keys are saved
    }

    // Hand edits made while the station runs survive its save, as do the hand-kept sections.
    ASSERT_EQ(load(), QString());
    // The file is edited on disk after the load and before the save, as by hand while the station
    // runs.
    QByteArray text = read();
    text.replace("Zebra Print PN=0", "Zebra Print PN=1").replace("Scanner=sim", "Scanner=serial");
    write(text);
    // Memory still holds the old values, and the save must not push them over the hand edits.
    settings.ZebraPrintPN = 0;
    settings.Components["Scanner"] = "sim";
    ASSERT_EQ(save(), QString());
    EXPECT_EQ(stored("Printers", "Zebra Print PN"), q("1"));
    EXPECT_EQ(stored("Components", "Scanner"), q("serial"));
}

TEST_F(SettingsIoTest, SavingWritesMissingKeysInTheStationsOrder)
{
    // No file exists; the save alone creates it.
    settings.AppNr = 4;
    settings.TessanoID = 9;
    ASSERT_EQ(save(), QString());
    SettingsStore store(path);
    ASSERT_EQ(store.reload(), QString());
    const IniFile& ini = store.document();
    // Sections come in the station's order even though nothing was loaded first.
    EXPECT_EQ(ini.sections(), (QStringList{q("Ports"), q("Flags"), q("Words"), q("Scanner"), q("Paths"),
                                           q("Printers"), q("Network"), q("Serial"), q("Components"),
                                           q("Print"), q("Label"), q("Modbus"), q("InkJet")}));
    // In a file written by a save, AppType and RelaisType come before AppNr, unlike the order that
    // a first-start load gives in kFreshFile.
    EXPECT_EQ(ini.keys(q("Flags")),
              (QStringList{q("UseCheckSum"), q("UseUNR"), q("AppType"), q("RelaisType"), q("AppNr"),
                           q("TessanoID"), q("ZebraDrucker"), q("Ableger2"), q("Sichtbare Pakete"),
                           q("Korrekturdialog beim Drucken"), q("APCI1500 für M600")}));
    EXPECT_EQ(ini.keys(q("Printers")), (QStringList{q("Inkjet Type"), q("Zebra PrintCount"), q("Zebra Type"),
                                                    q("Zebra Print PN"), q("PZettel Fusszeile")}));
    EXPECT_EQ(ini.keys(q("InkJet")), (QStringList{q("BarCode Option"), q("BarCode Height"), q("BarCode Weight"),
                                                  q("Text Distance"), q("Plate Speed"), q("Print Delay"),
                                                  q("BarCode Length"), q("Sprühkopf")}));
    // TessanoID is saved as set, not derived from AppNr.
    EXPECT_EQ(stored("Flags", "TessanoID"), q("9"));
}

TEST_F(SettingsIoTest, SavingKeepsWhatTheAdministratorWrote)
{
    // A comment, a blank line, spaces around "=", an unknown key, a line without "=" and a foreign
    // section must all survive a save.
    write("; Station 3, Halle B\n"
          "[Ports]\n"
          "EtiketPort = 2\n"
          "Spare=unused\n"
          "this line means nothing\n"
          "\n"
          "[Wartung]\n"
          "# letzte Prüfung\n"
          "Datum=2024-01-01\n");
    ASSERT_EQ(load(), QString());
    // Spaces around "=" are dropped when the value is read.
    EXPECT_EQ(settings.EtiketPort, 2);
    settings.EtiketPort = 3;
    ASSERT_EQ(save(), QString());
    const QByteArray text = read();
    // The changed key is rewritten in place without spaces, the unknown key stays after it, and
    // the missing keys follow.
    EXPECT_TRUE(text.startsWith("; Station 3, Halle B\n"
                                "[Ports]\n"
                                "EtiketPort=3\n"
                                "Spare=unused\n"
                                "MS10Port=0\n"))
        << text.toStdString();
    // Lines keep their places, and the station's next section comes after the foreign one.
    EXPECT_TRUE(text.contains("this line means nothing\n\n[Wartung]\n# letzte Prüfung\nDatum=2024-01-01\n\n[Flags]\n"))
        << text.toStdString();
}

TEST_F(SettingsIoTest, PasswordsAreStoredAsHashes)
{
    // Admin holds a plain text and Emergency is empty.
    write("[Words]\nAdmin=geheim\nEmergency=\n");
    ASSERT_EQ(load(), QString());
    // A legacy plain text is accepted as it is, and exactly.
    const StoredPassword legacy(settings.AdminPassword);
    EXPECT_FALSE(legacy.isHash());
    EXPECT_TRUE(legacy.verify(QStringLiteral("geheim")));
    EXPECT_FALSE(legacy.verify(QStringLiteral("Geheim")));
    // An empty password means no prompt, and stays empty.
    EXPECT_TRUE(StoredPassword(settings.EmergencyPassword).isEmpty());

    // The save replaces the plain text with a hash, both in memory and in the file.
    ASSERT_EQ(save(), QString());
    EXPECT_FALSE(read().contains("geheim"));
    EXPECT_TRUE(StoredPassword(settings.AdminPassword).isHash());
    EXPECT_TRUE(StoredPassword(stored("Words", "Admin").toStdString()).verify(QStringLiteral("geheim")));
    // An empty password stays empty on disk instead of becoming a hash.
    EXPECT_EQ(stored("Words", "Emergency"), QString());

    // A password typed into the administrator form is saved as a hash too; an unchanged
    // hash is not hashed again.
    settings.EmergencyPassword = "Notfall 1";
    // The hash is kept to show the save leaves it alone, since hashing it again would give a
    // different salted string.
    const std::string adminHash = settings.AdminPassword;
    ASSERT_EQ(save(), QString());
    EXPECT_EQ(settings.AdminPassword, adminHash);
    EXPECT_FALSE(read().contains("Notfall"));
    EXPECT_TRUE(StoredPassword(stored("Words", "Emergency").toStdString()).verify(QStringLiteral("Notfall 1")));
}

TEST_F(SettingsIoTest, TheSettingsFileIsFoundByOptionEnvironmentOrXdg)
{
    // An explicit path is returned even when no environment variable is set.
    EXPECT_EQ(settingsFilePath(QStringLiteral("/etc/x.ini")), QStringLiteral("/etc/x.ini"));
    // TearDown restores TESSANO_CONFIG afterwards.
    qputenv("TESSANO_CONFIG", "/srv/tessano.ini");
    EXPECT_EQ(settingsFilePath(), QStringLiteral("/srv/tessano.ini"));
    // The explicit path also wins over the environment variable.
    EXPECT_EQ(settingsFilePath(QStringLiteral("/etc/x.ini")), QStringLiteral("/etc/x.ini"));
}

TEST_F(SettingsIoTest, AFileThatCannotBeReadIsNeverReplaced)
{
    // The prefix parses, but padding of kMaxFileBytes bytes pushes the file past the limit.
    QByteArray big = "[Flags]\nAppNr=3\n";
    big += QByteArray(IniFile::kMaxFileBytes, '#');
    write(big);
    // The load reports an error yet still fills the fields with defaults.
    EXPECT_NE(load(), QString());
    EXPECT_EQ(settings.AppNr, 1); // defaults in memory, the station carries on
    // The save is refused, because the file was never read.
    EXPECT_NE(save(), QString());
    EXPECT_EQ(read(), big);
}

TEST_F(SettingsIoTest, AFailedSaveLeavesTheOldFile)
{
    // Permission bits do not stop root, so the save would succeed and the test would prove
    // nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into a read-only folder";
    ASSERT_EQ(load(), QString());
    const QByteArray before = read();
    const QString folder = QFileInfo(path).absolutePath();
    // The folder loses its write permission, so the save cannot create its file there.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    settings.AppNr = 5;
    const QString error = save();
    // Permissions are restored before the checks, so QTemporaryDir can remove the folder even when
    // a check fails.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The error text names the file that could not be written.
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_EQ(read(), before);
}

} // namespace

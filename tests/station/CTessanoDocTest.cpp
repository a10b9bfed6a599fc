/*
 * Exercises saving and loading a print list as a Tessano document, using real files in a temporary
 * folder. The fixture builds the document with a report callback that collects every message, so
 * each test checks both the return value and the exact error texts raised. Tests fill lists with
 * packages from package(), then save or encode them. They read the bytes back, or damage them
 * before loading. Encode yields the exact file content, so saved bytes are compared against it
 * directly.
 */
#include "CTessanoDoc.h"

#include "FixedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct DocFixture : ::testing::Test {
    // Declared before doc and reports before doc, so both exist when the document is built and its
    // callback first runs.
    QTemporaryDir dir;
    QStringList reports;
    // Every message the document reports lands in reports; an empty list after a call means
    // nothing was reported.
    CTessanoDoc doc{[this](const QString& m) { reports << m; }};

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A failed ASSERT here returns only from this helper, not from the calling test.
    static void writeFile(const QString& p, const std::string& bytes)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    // An unreadable file yields an empty string, so a later comparison fails instead of the test
    // stopping here.
    static std::string readFile(const QString& p)
    {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray d = f.readAll();
        return std::string(d.constData(), std::size_t(d.size()));
    }
};

// Date, machine, job and code texts are the same for every package; only quarterHour and done
// vary, so entries built in a loop differ from each other.
BarcodeFields package(int quarterHour, int done)
{
    BarcodeFields f{};
    f.year = 26; f.month = 12; f.day = 13; f.quarterHour = quarterHour;
    f.machineNo = 27; f.codeDigit = 1; f.codeKind = 1; f.jobNumber = 31415;
    f.packageCount = 1; f.done = done;
    fixedtext::set(f.batch, "2612130731");
    fixedtext::set(f.codeText, "2612134027131415");
    return f;
}

TEST_F(DocFixture, EmptyListFileIsVersionLineAndEmptyBlock)
{
    CPrintList list;
    ASSERT_TRUE(doc.Save(path("Tessano.tsn"), &list));
    const std::string bytes = readFile(path("Tessano.tsn"));
    std::string expected = "Tessano Version 1.0 \r\n";
    expected += '\x16';
    expected += "Print List for Tessano";
    // Nine 32-bit words written least significant byte first, as the loop below does: 0x03010000
    // becomes the bytes 00 00 01 03.
    const int32_t words[] = {0x03010000, 0, 0, 0, 30, 0, 0, 0, 3};
    for (int32_t w : words)
        for (int b = 0; b < 4; ++b)
            expected += char((uint32_t(w) >> (8 * b)) & 0xff);
    expected += "\r\n\r\n";
    expected += std::string(CPrintList::kReservedSize, '\0');
    expected += "\r\n";
    EXPECT_EQ(bytes, expected);

    CPrintList loaded;
    // The target list starts with one package so the load can be seen to replace its entry count.
    BarcodeFields earlier = package(1, 0);
    loaded.Add(earlier, 0, 0);
    ASSERT_TRUE(doc.Load(path("Tessano.tsn"), loaded));
    // A stored empty list ends the block after its count; the list keeps its other fields.
    EXPECT_EQ(loaded.entryCount, 0);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(DocFixture, QueueComesBackAfterRestart)
{
    CPrintList list;
    list.platesPerPackage = 50;
    fixedtext::set(list.articleText, "Offsetplatte 745 x 605");
    for (int i = 0; i < 5; ++i) {
        // done is 1 for i = 0, 1, 2 and 0 for i = 3, 4, so three of the five packages count as
        // done after reload.
        BarcodeFields f = package(40 + i, i < 3);
        ASSERT_EQ(list.Add(f, 0, 0), 1);
    }
    ASSERT_TRUE(doc.Save(path("Tessano.tsn"), &list));

    CPrintList restarted;
    ASSERT_TRUE(doc.Load(path("Tessano.tsn"), restarted));
    ASSERT_EQ(restarted.entries.size(), 5u);
    EXPECT_EQ(restarted.CountPackages(true), 3);
    // The loaded list carries 31415, the job number every package was built with.
    EXPECT_EQ(restarted.jobNumber, 31415u);
    EXPECT_EQ(fixedtext::str(restarted.articleText), "Offsetplatte 745 x 605");
    EXPECT_EQ(restarted.entries[4].encode(), list.entries[4].encode());
    // Encoding both lists equal shows that every stored field survived, not just the entries
    // checked above.
    EXPECT_EQ(CTessanoDoc::Encode(restarted), CTessanoDoc::Encode(list));
    // Reading or writing a file does not make it the document: only setting the path does.
    EXPECT_TRUE(doc.GetPathName().isEmpty());
}

TEST_F(DocFixture, MissingFileIsSilentOtherFailuresAreReported)
{
    CPrintList list;
    // A file that does not exist fails without a report.
    EXPECT_FALSE(doc.Load(path("fehlt.tsn"), list));
    EXPECT_TRUE(reports.isEmpty());

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ordner.tsn")));
    // A folder under the file name does exist but cannot be read as a document, so it is reported.
    EXPECT_FALSE(doc.Load(path("ordner.tsn"), list));
    EXPECT_EQ(reports, QStringList{QStringLiteral("Fehler beim Öffnen des Dokuments.")});

    reports.clear();
    // An empty name is refused with its own message before any file is touched.
    EXPECT_FALSE(doc.Save(QString(), &list));
    EXPECT_EQ(reports, QStringList{QStringLiteral("Ungültiger Dateiname.")});
}

TEST_F(DocFixture, TruncatedFileIsReportedAndLeavesAnEmptyList)
{
    CPrintList list;
    for (int i = 0; i < 3; ++i) {
        BarcodeFields f = package(i, 0);
        list.Add(f, 0, 0);
    }
    const std::string full = CTessanoDoc::Encode(list);
    // Dropping the last 10 bytes cuts into the list, so the read runs out of data.
    writeFile(path("kurz.tsn"), full.substr(0, full.size() - 10));
    CPrintList loaded;
    EXPECT_FALSE(doc.Load(path("kurz.tsn"), loaded));
    EXPECT_EQ(reports, QStringList{QStringLiteral("Fehler beim Öffnen des Dokuments.")});
    EXPECT_TRUE(loaded.entries.empty());
}

// Whatever does not read back as exactly one list is reported and changes nothing: a
// foreign header, a count lowered by damage (packages after it would be dropped), bytes
// after the list, and a device or pipe in place of the file.
TEST_F(DocFixture, AnythingButOneWholeListIsRefusedAndLeavesTheListAlone)
{
    CPrintList three;
    for (int i = 0; i < 3; ++i) {
        BarcodeFields f = package(i, 0);
        three.Add(f, 0, 0);
    }
    std::string lowered = CTessanoDoc::Encode(three);
    // 22 bytes of version line, 1 byte, 22 bytes of title and two 32-bit words reach the low byte
    // of the third word; writing 2 there turns a stored 3 into 2.
    lowered[22 + 1 + 22 + 4 + 4] = 2;  // the entry count
    const std::string whole = CTessanoDoc::Encode(three);
    const std::pair<const char*, std::string> damaged[] = {
        {"fremd.tsn", "irgendetwas\r\n\x16Print List for Tessanx and more"},
        {"weniger.tsn", lowered},
        {"angehaengt.tsn", whole + "mehr"},
    };
    for (const auto& [name, bytes] : damaged) {
        writeFile(path(name), bytes);
        // Each load starts from a one-package list so a refusal can be seen to keep it.
        CPrintList loaded;
        BarcodeFields f = package(1, 0);
        loaded.Add(f, 0, 0);
        reports.clear();
        EXPECT_FALSE(doc.Load(path(name), loaded)) << name;
        EXPECT_EQ(loaded.entries.size(), 1u) << name;
        EXPECT_EQ(reports, QStringList{QStringLiteral("Fehler beim Öffnen des Dokuments.")}) << name;
        // Read names the kind of failure that Load only reports as false.
        EXPECT_EQ(doc.Read(path(name), loaded), CTessanoDoc::ReadResult::Damaged) << name;
    }
    // A device never ends: it is refused without being read.
    CPrintList loaded;
    // /dev/zero opens fine but never ends.
    EXPECT_EQ(doc.Read(QStringLiteral("/dev/zero"), loaded), CTessanoDoc::ReadResult::Unreadable);
}

TEST_F(DocFixture, FailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    CPrintList list;
    ASSERT_TRUE(doc.Save(path("Tessano.tsn"), &list));
    const std::string before = readFile(path("Tessano.tsn"));

    // The target is a folder: nothing is written, nothing is swapped.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("belegt.tsn")));
    EXPECT_FALSE(doc.Save(path("belegt.tsn"), &list));
    EXPECT_EQ(reports, QStringList{QStringLiteral("Fehler beim Speichern des Dokuments.")});
    // Only regular files are listed, so the folder belegt.tsn is ignored and any temporary file
    // left behind would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Tessano.tsn")});
    EXPECT_EQ(readFile(path("Tessano.tsn")), before);

    reports.clear();
    // The parent folder does not exist; the failure is reported once.
    EXPECT_FALSE(doc.Save(path("fehlt/Tessano.tsn"), &list));
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(DocFixture, EverySaveReplacesTheWholeState)
{
    CPrintList list;
    std::string previous;
    for (int i = 0; i < 4; ++i) {
        BarcodeFields f = package(i, 0);
        list.Add(f, 0, 0);
        ASSERT_TRUE(doc.Save(path("Tessano.tsn"), &list));
        const std::string now = readFile(path("Tessano.tsn"));
        EXPECT_EQ(now, CTessanoDoc::Encode(list));
        // Each added package changes the encoding, so every save must write new bytes.
        EXPECT_NE(now, previous);
        previous = now;
    }
    list.Reset();  // a shorter state must not keep the tail of a longer one
    ASSERT_TRUE(doc.Save(path("Tessano.tsn"), &list));
    // Equal bytes prove the file was cut to the shorter encoding.
    EXPECT_EQ(readFile(path("Tessano.tsn")), CTessanoDoc::Encode(list));
}

TEST_F(DocFixture, SaveKeepsTheFileMode)
{
    CPrintList list;
    ASSERT_TRUE(doc.Save(path("Tessano.tsn"), &list));
    const QByteArray file = QFile::encodeName(path("Tessano.tsn"));
    // A mode other than the one a new file would get, so keeping it is visible.
    ASSERT_EQ(::chmod(file.constData(), 0600), 0);
    ASSERT_TRUE(doc.Save(path("Tessano.tsn"), &list));
    struct stat st {};
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    // Masking with 0777 drops the file type bits and compares only the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(CTessanoDocNames, BackupPathAndTitle)
{
    // Every lowercase ".tsn" becomes ".bak"; a path without one gets ".bak" appended.
    const std::pair<const char*, const char*> cases[] = {
        {"d:\\data\\linie3.tsn", "d:\\data\\linie3.bak"},
        {"/var/lib/linie3.tsn", "/var/lib/linie3.bak"},
        {"/daten.tsn/linie3.tsn", "/daten.bak/linie3.bak"},  // every occurrence
        {"/var/lib/linie3", "/var/lib/linie3.bak"},          // never the state file itself
        {"/var/lib/linie3.TSN", "/var/lib/linie3.TSN.bak"},  // case-sensitive
    };
    for (const auto& [save, backup] : cases)
        EXPECT_EQ(CTessanoDoc::BackupPath(QString::fromLatin1(save)), QString::fromLatin1(backup)) << save;

    CTessanoDoc doc;
    // With no title set only the suffix remains; SetTitle puts its text in front of that suffix.
    EXPECT_EQ(doc.GetTitle(), QStringLiteral(" -  EXT"));
    doc.SetTitle(QStringLiteral("Linie 3 / Artikel"));
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("Linie 3 / Artikel -  EXT"));
}

} // namespace

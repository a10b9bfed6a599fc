/*
 * Checks the INI reader and writer. Parsing keeps every line of the text so that toBytes can give
 * it back, but exposes only the section and key pairs it can read. Lookup is case-sensitive and
 * the last duplicate wins. setValue edits the winning line in place or appends, and it refuses
 * keys, sections and values that would not read back unchanged. save and load run against real
 * files in a temporary folder, and the permission bits are read back through stat. Most cases
 * build their object with parsed, which records a failure on any parse error.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Makes the UTF-8 decoding of the literals with umlauts explicit.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

unsigned mode(const QString& path)
{
    struct stat st {};
    // Masks with 07777 to keep only the permission bits and drop the file type. A failed stat
    // gives 0, which can never equal 0600.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions cannot be used in a function
// that returns a value. On a parse error, the failure is recorded and the object is still
// returned.
IniFile parsed(const char* text)
{
    IniFile ini;
    EXPECT_TRUE(ini.parse(QByteArrayView(text)).isEmpty());
    return ini;
}

TEST(IniFile, ReadsSectionsAndKeysLiterally)
{
    // Covers a BOM, CRLF endings, a key before any header that lands in the "" section, spaces
    // trimmed around a header name and around '=', and a value that keeps its second '=' because
    // only the first '=' splits.
    const IniFile ini = parsed("\xEF\xBB\xBF"
                               "top=before any section\r\n"
                               "[Flags]\r\n"
                               "APCI1500 für M600 = 1\r\n"
                               "Korrekturdialog beim Drucken=0\n"
                               "  [ Words ]  \n"
                               "PZettel Fusszeile=Stücklisten = gesammelt\n"
                               "AppNr=2\n"
                               "[flags]\n"
                               "AppNr=3\n"
                               "[Flags]\n"
                               "AppNr=4\n"
                               "AppNr=5\n");
    EXPECT_EQ(ini.value(q(""), q("top")), q("before any section"));
    EXPECT_EQ(ini.value(q("Flags"), q("APCI1500 für M600")), q("1"));
    EXPECT_EQ(ini.value(q("Flags"), q("Korrekturdialog beim Drucken")), q("0"));
    EXPECT_EQ(ini.value(q("Words"), q("PZettel Fusszeile")), q("Stücklisten = gesammelt"));
    // Case counts; of duplicates (also across repeated sections) the last one wins.
    EXPECT_EQ(ini.value(q("flags"), q("AppNr")), q("3"));
    // Flags appears twice, and AppNr=5 is the last line of the second block, so it wins over 4.
    EXPECT_EQ(ini.value(q("Flags"), q("AppNr")), q("5"));
    // Key lookup is case-sensitive as well, so "appnr" is not found.
    EXPECT_EQ(ini.value(q("Flags"), q("appnr")), std::nullopt);
    // Sections are listed once each, in the order they first appear. "" comes first because "top"
    // precedes every header.
    EXPECT_EQ(ini.sections(), (QStringList{q(""), q("Flags"), q("Words"), q("flags")}));
    // AppNr is listed once, after the two keys that appeared before it in Flags.
    EXPECT_EQ(ini.keys(q("Flags")),
              (QStringList{q("APCI1500 für M600"), q("Korrekturdialog beim Drucken"), q("AppNr")}));
}

TEST(IniFile, KeepsEveryLineButReadsOnlyWhatItUnderstands)
{
    // The array holds an embedded NUL, so its length comes from sizeof rather than from a C-string
    // conversion that would stop at the NUL. "[Ports" without a closing bracket is no header, so
    // "=no key" and "just words" stay in the "" section.
    static const char head[] = "; comment\n"
                               "# another\n"
                               "[Ports\n"
                               "=no key\n"
                               "just words\n"
                               "[Ports]\n"
                               "\x01\xff\xfe garbage \x00 bytes\n"
                               "]\n"
                               "EtiketPort=3\n";
    QByteArray text(head, sizeof(head) - 1);
    // "Long=" plus kMaxLineChars characters makes a line over the limit. The key is dropped on
    // reading but the line is still kept for writing.
    text += "Long=" + QByteArray(IniFile::kMaxLineChars, 'x') + "\n\nLast=line without newline";
    IniFile ini;
    ASSERT_TRUE(ini.parse(text).isEmpty());
    EXPECT_EQ(ini.value(q("Ports"), q("EtiketPort")), q("3"));
    EXPECT_EQ(ini.value(q("Ports"), q("Long")), std::nullopt);
    EXPECT_EQ(ini.value(q("Ports"), q("Last")), q("line without newline"));
    EXPECT_EQ(ini.keys(q("Ports")), (QStringList{q("EtiketPort"), q("Last")}));
    // "=no key" has an empty key and "just words" has no '=', so nothing before [Ports] is read as
    // a key.
    EXPECT_EQ(ini.keys(q("")), QStringList{});

    // Written back as read (the invalid UTF-8 bytes become replacement characters).
    IniFile again;
    ASSERT_TRUE(again.parse(ini.toBytes()).isEmpty());
    EXPECT_EQ(again, ini);
    const QByteArray clean = "; c\n[A]\nk = v\n\nx\n";
    // A text that is already clean comes back byte for byte, including the comment, the spaces
    // around '=', the blank line and the line without '='.
    EXPECT_EQ(parsed(clean).toBytes(), clean);
}

TEST(IniFile, RefusesOversizedInput)
{
    IniFile ini = parsed("[A]\nk=v\n");
    // kMaxFileBytes + 1 newlines goes one byte past the size limit.
    const QString error = ini.parse(QByteArray(IniFile::kMaxFileBytes + 1, '\n'));
    EXPECT_FALSE(error.isEmpty());
    // A refused parse also discards the earlier [A] content, so no old data remains.
    EXPECT_TRUE(ini.toBytes().isEmpty());
}

TEST(IniFile, SetValuePlacesKeysWhereAReaderExpectsThem)
{
    IniFile ini = parsed("[Ports]\n"
                         "EtiketPort = 1 \n"
                         "EtiketPort=2\n"
                         "\n"
                         "; about flags\n"
                         "[Flags]\n"
                         "UseUNR=0\n");
    // Returns false because the winning value, from the last EtiketPort line, is already "2".
    EXPECT_FALSE(ini.setValue(q("Ports"), q("EtiketPort"), q("2"))); // unchanged
    // Rewrites only the last duplicate, the one value() reads, and leaves "EtiketPort = 1 "
    // untouched.
    EXPECT_TRUE(ini.setValue(q("Ports"), q("EtiketPort"), q("4")));  // the one that wins
    // A new key goes after the last key of its section, before the blank line and the comment that
    // precede [Flags].
    EXPECT_TRUE(ini.setValue(q("Ports"), q("MS10Port"), q("5")));
    EXPECT_TRUE(ini.setValue(q("Network"), q("RemoteIP"), q(" 10.0.0.1\r\nx=y ")));
    EXPECT_EQ(ini.toBytes(), QByteArray("[Ports]\n"
                                        "EtiketPort = 1 \n"
                                        "EtiketPort=4\n"
                                        "MS10Port=5\n"
                                        "\n"
                                        "; about flags\n"
                                        "[Flags]\n"
                                        "UseUNR=0\n"
                                        "\n"
                                        "[Network]\n"
                                        "RemoteIP=10.0.0.1  x=y\n"));

    // Keys and sections the file could not give back unchanged are refused.
    for (const char* key : {"", "a=b", " a", "[a", ";a", "#a", "a\nb"})
        EXPECT_FALSE(ini.setValue(q("Ports"), q(key), q("1"))) << key;
    EXPECT_FALSE(ini.setValue(q("Po\nrts"), q("k"), q("1")));
    // Refused because "k=" plus kMaxLineChars characters would exceed the line limit and be
    // dropped on reading, as Long was.
    EXPECT_FALSE(ini.setValue(q("Ports"), q("k"), QString(IniFile::kMaxLineChars, u'v')));

    IniFile again;
    ASSERT_TRUE(again.parse(ini.toBytes()).isEmpty());
    // After all the edits and refusals, the written text still parses back to an equal object.
    EXPECT_EQ(again, ini);
}

TEST(IniFile, SavesAtomicallyForTheOwnerOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folders a/b do not exist yet, so save must create them.
    const QString path = dir.filePath(QStringLiteral("a/b/Tessano.ini"));
    IniFile ini = parsed("[Words]\nAdmin=x\n");
    ASSERT_EQ(ini.save(path), QString());
    EXPECT_EQ(mode(path), 0600u);

    // An existing file with wider rights is narrowed.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // Saving over a file with mode 0644 must leave it at 0600.
    ASSERT_EQ(ini.save(path), QString());
    EXPECT_EQ(mode(path), 0600u);

    IniFile back;
    ASSERT_EQ(back.load(path), QString());
    EXPECT_EQ(back, ini);

    // A folder that cannot be made (a file is in the way) gives an error, also for root.
    const QString blocked = dir.filePath(QStringLiteral("a/b/Tessano.ini/sub/x.ini"));
    const QString error = ini.save(blocked);
    EXPECT_TRUE(error.contains(blocked)) << error.toStdString();

    IniFile missing;
    // A missing file is not an error: load returns an empty string and the object stays empty.
    EXPECT_EQ(missing.load(dir.filePath(QStringLiteral("none.ini"))), QString());
    EXPECT_TRUE(missing.toBytes().isEmpty());
    EXPECT_FALSE(missing.load(dir.path()).isEmpty()); // a folder is not a settings file
}

} // namespace

/*
 * Tests SettingsStore directly on one INI file in a temporary folder. readInt and readText replace
 * the caller's field only with a usable stored value, and return true when the field's default has
 * to be written back; intValue and textValue look values up, the IfAbsent writers fill in only
 * missing keys, and commit writes pending changes. storeWith writes raw content and reloads a
 * store on it, and nothing the store writes reaches the disk before commit.
 */
#include "SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void write(const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    SettingsStore storeWith(const QByteArray& content)
    {
        write(content);
        SettingsStore store(path);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(store.reload(), QString());
        return store;
    }

    QTemporaryDir dir;
    // Members initialize in declaration order, so dir exists before its filePath is taken.
    QString path = dir.filePath(QStringLiteral("Tessano.ini"));
};

TEST_F(SettingsStoreTest, MissingOrMinusOneKeepsTheFieldAndWritesItBack)
{
    // Keys hold the -1 marker, a word, a number beyond 32 bits, an empty value, a negative
    // non-marker, and text variants of the same.
    SettingsStore store = storeWith("[S]\n"
                                    "minus=-1\n"
                                    "word=abc\n"
                                    "big=4294967296\n"
                                    "empty=\n"
                                    "set=-7\n"
                                    "textMinus=-1\n"
                                    "textEmpty=\n"
                                    "textMinusBlank= -1 \n");
    // writtenBack is readInt's result: true when the field keeps its default and the default goes
    // into the store.
    struct Case { const char* key; int expected; bool writtenBack; };
    const Case ints[] = {
        {"missing", 42, true}, {"minus", 42, true}, {"word", 42, true}, {"big", 42, true},
        {"empty", 42, true},   {"set", -7, false},  // no range check
    };
    for (const Case& c : ints) {
        SCOPED_TRACE(c.key);
        int field = 42;
        EXPECT_EQ(store.readInt(q("S"), q(c.key), field), c.writtenBack);
        EXPECT_EQ(field, c.expected);
        // intValue then sees the written-back default, so store and field agree.
        EXPECT_EQ(store.intValue(q("S"), q(c.key), 0), c.expected);
    }

    struct TextCase { const char* key; const char* expected; bool writtenBack; };
    // For texts an empty value is kept, while "-1" and " -1 ", trimmed to "-1", are the marker.
    const TextCase texts[] = {
        {"textMissing", "Vorgabe", true}, {"textMinus", "Vorgabe", true},
        {"textEmpty", "", false},         {"textMinusBlank", "Vorgabe", true}, // blanks around a value are not kept
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.key);
        std::string field = "Vorgabe";
        EXPECT_EQ(store.readText(q("S"), q(c.key), field), c.writtenBack);
        EXPECT_EQ(field, c.expected);
        EXPECT_EQ(store.textValue(q("S"), q(c.key), q("?")), q(c.expected));
    }

    // Defaults written back count as changes.
    EXPECT_TRUE(store.hasChanges());
    ASSERT_EQ(store.commit(), QString());
    // A fresh store shows the defaults reached the disk.
    SettingsStore reread(path);
    ASSERT_EQ(reread.reload(), QString());
    EXPECT_EQ(reread.intValue(q("S"), q("missing"), 0), 42);
    EXPECT_EQ(reread.textValue(q("S"), q("textMinus"), q("?")), q("Vorgabe"));
}

TEST_F(SettingsStoreTest, WriteIfAbsentLeavesStoredValuesAlone)
{
    // Zebra Type holds a number, Zebra PrintCount a non-number, Printer an empty text, and Zebra
    // Print PN is absent.
    SettingsStore store = storeWith("[Printers]\nZebra Type=5\nZebra PrintCount=abc\nPrinter=\n");
    store.writeIntIfAbsent(q("Printers"), q("Zebra Type"), 2);
    store.writeIntIfAbsent(q("Printers"), q("Zebra PrintCount"), 99); // not a number: as if missing
    store.writeIntIfAbsent(q("Printers"), q("Zebra Print PN"), 0);
    // An empty text counts as present, so "Laser" is not written.
    store.writeTextIfAbsent(q("Printers"), q("Printer"), q("Laser"));
    EXPECT_EQ(store.intValue(q("Printers"), q("Zebra Type"), 0), 5);
    EXPECT_EQ(store.intValue(q("Printers"), q("Zebra PrintCount"), 0), 99);
    // The -1 fallback shows that the absent key was written as 0.
    EXPECT_EQ(store.intValue(q("Printers"), q("Zebra Print PN"), -1), 0);
    EXPECT_EQ(store.textValue(q("Printers"), q("Printer"), q("?")), QString());
}

TEST_F(SettingsStoreTest, CommitWritesOnlyChangesAndNeverOverAnUnreadableFile)
{
    SettingsStore store = storeWith("[S]\nk=1\n");
    int field = 0;
    // Reading and then writing the same 1 leaves nothing to commit.
    store.readInt(q("S"), q("k"), field);
    store.writeInt(q("S"), q("k"), 1);
    EXPECT_FALSE(store.hasChanges());

    // Too large to be ours: the defaults may be used, but the file stays as it is.
    QByteArray big = "[S]\nk=1\n";
    // The prefix plus kMaxFileBytes bytes of ';' exceeds the size limit.
    big += QByteArray(IniFile::kMaxFileBytes, ';');
    write(big);
    SettingsStore tooBig(path);
    ASSERT_NE(tooBig.reload(), QString());
    int value = 7;
    // A failed reload leaves no values, so readInt keeps the caller's 7 and asks for it to be
    // written back.
    EXPECT_TRUE(tooBig.readInt(q("S"), q("k"), value));
    EXPECT_EQ(value, 7);
    // commit refuses, because the file was never read.
    EXPECT_NE(tooBig.commit(), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), big);
}

} // namespace

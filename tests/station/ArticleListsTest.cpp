// The local article master and variant lists of emergency mode, read from their text files.
#include "ArticleLists.h"
#include "Latin1.h"
#include "ScriptedOperatorUi.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// A line with an article number in columns 1-5, the short text in 25-39 and the long text
// in 42-72, each column filled as given.
std::string masterLine(const std::string& number, const std::string& shortText, const std::string& longText)
{
    // The columns are fixed by padding: the number is padded or cut to 24 characters, so the short
    // text starts at index 24, and the line is then padded or cut to 41, so the long text starts
    // at index 41. For a short text of 24 characters, 24 + 24 = 48 is cut to 41, which leaves 17
    // characters of it in the line.
    std::string line = number;
    line.resize(24, ' ');
    line += shortText;
    line.resize(41, ' ');
    line += longText;
    return line;
}

struct MasterExpect {
    int32_t number;
    std::string shortText;
    std::string longText;
};

// linesRead is what LoadArticleMaster returns. It counts every line read, skipped ones included,
// so it can exceed the number of records.
struct MasterCase {
    const char* name;
    std::string content;
    int linesRead;
    std::vector<MasterExpect> records;
};

// The number 00042 is read as 42. The short text is exactly 15 characters with its trailing blank
// kept, and the long text is exactly 31 characters, so neither is cut.
const std::string kFull = masterLine("00042", "Thermo 0,30 mm ", "Thermoplatte CTP 0,30 mm 1030x7");

// The expected line length includes the line feed. "123456789\n" is ten characters and is skipped,
// while "1234567890\n" is eleven and gives 12345 from its first five columns. A last line without
// a line feed counts only its own characters: eleven are taken, ten are skipped.
const MasterCase kMasterCases[] = {
    {"EmptyFile", "", 0, {}},
    {"ColumnsAsTheyStand", kFull + "\n", 1, {{42, "Thermo 0,30 mm ", "Thermoplatte CTP 0,30 mm 1030x7"}}},
    // Only 15 and 31 characters are taken; what follows the long text is not.
    {"TextsCutAtTheirColumns", masterLine("7", "Kurztext der zu lang ist", std::string(40, 'L')) + "\n", 1,
     {{7, "Kurztext der zu", "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"}}},
    {"LineOfTenSkippedElevenTaken", "123456789\n1234567890\n", 2, {{12345, "", ""}}},
    {"LastLineWithoutLineFeed", "1234567890\n00001234567", 2, {{12345, "", ""}, {1, "", ""}}},
    {"LastLineOfTenWithoutLineFeedSkipped", "0000123456", 1, {}},
    // CR LF ends a line like LF: the carriage return is not a character of the line.
    {"CrLfCountsAsOneCharacter", "123456789\r\n" + kFull + "\r\n", 2,
     {{42, "Thermo 0,30 mm ", "Thermoplatte CTP 0,30 mm 1030x7"}}},
    {"LeadingBlanksAndNoDigits", "  17x text.\nabcde text.\n", 2, {{17, "", ""}, {0, "", ""}}},
    {"ShortLineGivesEmptyTexts", "00005 nur die Nummer\n", 1, {{5, "", ""}}},
    // 250 characters: pieces of 119, 119 and 12 (with the line feed), each a line of its own.
    {"LongLineReadInPieces", std::string(250, '9') + "\n", 3, {{99999, std::string(15, '9'), std::string(31, '9')},
                                                              {99999, std::string(15, '9'), std::string(31, '9')},
                                                              {99999, "", ""}}},
};

class ArticleListsTest : public ::testing::Test {
protected:
    void write(const char* name, const std::string& content)
    {
        QFile file(QDir(dir.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are written raw, with no newline translation, so the CR LF case reaches the
        // reader exactly as written.
        file.write(content.data(), static_cast<qint64>(content.size()));
    }

    QTemporaryDir dir;
    ScriptedOperatorUi ui;
    // Declared after dir and ui, so both exist when lists is built with the directory's path.
    ArticleLists lists{ui, dir.path()};
};

class MasterTable : public ArticleListsTest, public ::testing::WithParamInterface<MasterCase> {};

} // namespace

TEST_P(MasterTable, ReadsItsColumns)
{
    const MasterCase& c = GetParam();
    write(ArticleLists::kMasterFile, c.content);
    EXPECT_EQ(lists.LoadArticleMaster(), c.linesRead);
    const auto& records = lists.articles();
    ASSERT_EQ(records.size(), c.records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].articleNumber, c.records[i].number);
        EXPECT_EQ(fixedtext::str(records[i].shortText), c.records[i].shortText);
        EXPECT_EQ(fixedtext::str(records[i].longText), c.records[i].longText);
    }
    // A readable file, even an empty one, raises no message box.
    EXPECT_TRUE(ui.asked.empty());
}

// Each instance takes its test name from the case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, MasterTable, ::testing::ValuesIn(kMasterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Of the five lines read, "X    \n" (6 characters) and "K3\n" give no record, which leaves three.
// The code ends before column six and the text starts there.
TEST_F(ArticleListsTest, VariantsTakeCodeAndTextFromColumnSix)
{
    write(ArticleLists::kVariantFile,
          "G01  gummiert\r\n"
          "X    \n"  // 6 characters: skipped
          "L02  " + std::string(40, 'v') + "\n"
          "K3\n"
          "K04  Kantenschutz\n");
    EXPECT_EQ(lists.LoadVariants(), 5);
    const auto& v = lists.variants();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(fixedtext::str(v[0].code), "G01");
    EXPECT_EQ(fixedtext::str(v[0].text), "gummiert");
    EXPECT_EQ(fixedtext::str(v[1].code), "L02");
    EXPECT_EQ(fixedtext::str(v[1].text), std::string(31, 'v'));  // cut to the record's 31
    EXPECT_EQ(fixedtext::str(v[2].text), "Kantenschutz");
}

// The variant file is never written, so both loads find their file missing. Each box's answer is
// queued before the load that raises it.
TEST_F(ArticleListsTest, MissingFileIsReportedAndEmptiesTheList)
{
    write(ArticleLists::kMasterFile, kFull + "\n");
    ASSERT_EQ(lists.LoadArticleMaster(), 1);
    ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath(QString::fromLatin1(ArticleLists::kMasterFile))));

    ui.answerMessageBox(msgbox::IdOk);
    // A failed load also drops the record loaded before.
    EXPECT_EQ(lists.LoadArticleMaster(), 0);
    EXPECT_TRUE(lists.articles().empty());
    ui.answerMessageBox(msgbox::IdOk);
    EXPECT_EQ(lists.LoadVariants(), 0);

    ASSERT_EQ(ui.asked.size(), 2u);
    EXPECT_EQ(ui.asked[0].text, QStringLiteral("Konnte die Datei: ARTSTAM.LST nicht öffnen!"));
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Initialisierungsfehler"));
    EXPECT_EQ(ui.asked[0].type, msgbox::Stop);
    EXPECT_EQ(ui.asked[1].text, QStringLiteral("Konnte die Datei: ARTVAR.LST nicht öffnen!"));
}

// A second load replaces the list instead of adding to it: two identical lines give two records
// both times.
TEST_F(ArticleListsTest, ReloadReplacesTheListAndKeepsDuplicates)
{
    write(ArticleLists::kMasterFile, kFull + "\n" + kFull + "\n");
    ASSERT_EQ(lists.LoadArticleMaster(), 2);
    ASSERT_EQ(lists.LoadArticleMaster(), 2);
    EXPECT_EQ(lists.articles().size(), 2u);
    // The wait cursor is shown for each load and taken away again.
    EXPECT_EQ(ui.waitCursorCalls, (std::vector<bool>{true, false, true, false}));
}

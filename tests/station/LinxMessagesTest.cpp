// The Linx message texts: read from their file with defaults for missing lines, created on
// request when missing, read once per run, and read at the start of a station with an inkjet.
#include "StationFixture.h"

#include "LinxMessages.h"

#include <QFile>

namespace {

// The built-in texts as QStrings, to compare with what a loaded table holds.
QStringList defaults()
{
    QStringList texts;
    for (const char* text : LinxMessages::defaultTexts())
        texts << QString::fromUtf8(text);
    return texts;
}

// Reads every one of the kCount entries by index, so defaults are compared as well as loaded
// lines.
QStringList tableOf(const LinxMessages& linx)
{
    QStringList texts;
    for (int bit = 0; bit < LinxMessages::kCount; ++bit)
        texts << linx.text(bit);
    return texts;
}

class LinxMessagesTest : public ::testing::Test {
protected:
    QString path() const { return LinxMessages::filePathIn(dir.path()); }
    void write(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray content() const
    {
        QFile f(path());
        // A missing or unreadable file gives an empty array, which no expected content equals.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    ScriptedOperatorUi ui;
};

struct FileCase {
    const char* name;
    QByteArray bytes;
    // The test fills the rest of the expected table from defaults(), starting at head's size.
    QStringList head;  // the entries the file gives; the rest keep their defaults
};
// This makes gtest print the case name instead of the raw bytes.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinxFileTest : public LinxMessagesTest, public ::testing::WithParamInterface<FileCase> {};

} // namespace

TEST_P(LinxFileTest, LinesBecomeEntriesAndMissingLinesKeepTheirDefaults)
{
    write(GetParam().bytes);
    LinxMessages linx(ui, dir.path());
    linx.Load();
    ASSERT_TRUE(linx.loaded());
    QStringList expected = GetParam().head;
    expected << defaults().mid(expected.size());
    // Cuts the expected table to kCount, because the 30-line case's head is already full.
    EXPECT_EQ(tableOf(linx), expected.mid(0, LinxMessages::kCount));
    // An existing file is read without asking the operator.
    EXPECT_TRUE(ui.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, LinxFileTest,
    ::testing::Values(
        FileCase{"FiveLines", "Tinte\r\nDeckel\r\nDruck\r\nKopf\r\nStrahl\r\n",
                 strs({"Tinte", "Deckel", "Druck", "Kopf", "Strahl"})},
        FileCase{"LineFeedsAndNoLastLineEnd", "eins\nzwei", strs({"eins", "zwei"})},
        FileCase{"EmptyLineIsAnEmptyText", "eins\r\n\r\ndrei\r\n", strs({"eins", "", "drei"})},
        // A long line is cut at 99 characters; its rest does not become the next entry.
        FileCase{"LongLineIsCut", "eins\r\n" + QByteArray(150, 'x') + "\r\ndrei\r\n",
                 QStringList{QStringLiteral("eins"), QString(99, QLatin1Char('x')), QStringLiteral("drei")}},
        FileCase{"UmlautsInUtf8", "04 Lösungsmittel leer\r\n", strs({"04 Lösungsmittel leer"})},
        // A file carried over from an older station is ANSI.
        FileCase{"UmlautsInAnsi", "04 L\xf6sungsmittel leer\r\n", strs({"04 Lösungsmittel leer"})},
        FileCase{"MoreThan23LinesGiveTheFirst23", QByteArray("z\n").repeated(30),
                 QStringList(LinxMessages::kCount, QStringLiteral("z"))}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(LinxMessagesTest, MissingFileIsCreatedWithTheDefaultsOnYesAndNotOnNo)
{
    QByteArray expectedFile;
    // The created file holds each default text followed by CRLF.
    for (const char* text : LinxMessages::defaultTexts())
        expectedFile += QByteArray(text) + "\r\n";

    // No comes first, so the file is still missing when the Yes run asks again.
    for (const int answer : {msgbox::IdNo, msgbox::IdYes}) {
        SCOPED_TRACE(answer);
        ui.asked.clear();
        ui.answerMessageBox(answer);
        LinxMessages linx(ui, dir.path());
        linx.Load();
        ASSERT_EQ(ui.asked.size(), 1u);
        EXPECT_EQ(ui.asked[0].text,
                  QStringLiteral("Fehler beim initilisieren der Inkjetmeldungen\nSoll die Datei neu erzeugt werden"));
        EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Datei: DirivErr.txt nicht gefunden"));
        EXPECT_EQ(ui.asked[0].type, msgbox::Question | msgbox::YesNo);
        // Both answers leave the table at its defaults; only Yes writes them to disk.
        EXPECT_EQ(tableOf(linx), defaults());
        if (answer == msgbox::IdNo)
            EXPECT_FALSE(QFile::exists(path()));
        else
            EXPECT_EQ(content(), expectedFile);
    }
}

TEST_F(LinxMessagesTest, SecondLoadInARunReadsNothing)
{
    write("erste\r\n");
    LinxMessages linx(ui, dir.path());
    linx.Load();
    write("zweite\r\n");
    // Only the first Load reads the file. A later change is ignored, and so is a removal.
    linx.Load();
    EXPECT_EQ(linx.text(0), QStringLiteral("erste"));
    // Missing now: still no question.
    QFile::remove(path());
    linx.Load();
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(linx.text(0), QStringLiteral("erste"));
}

TEST_F(StationTest, LinxTextsAreReadAtTheStartOfAStationWithAnInkjetOnly)
{
    const QString file = LinxMessages::filePathIn(dir.path());
    // The station fixture provides the file. Removing it makes the question show whether the texts
    // were read.
    ASSERT_TRUE(QFile::remove(file));
    settings.InkjetType = 0;
    start();
    processPosted();
    EXPECT_TRUE(ui.asked.empty());

    // The first view is dropped before a second station starts in the same fixture.
    view.reset();
    settings.InkjetType = 1;
    ui.answerMessageBox(msgbox::IdYes);
    start();
    processPosted();
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Datei: DirivErr.txt nicht gefunden"));
    EXPECT_TRUE(QFile::exists(file));
}

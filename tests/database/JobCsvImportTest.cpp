// Reading jobs from the order system's CSV export: what is accepted, and that every bad
// row is named by its line.
#include "JobCsvImport.h"

#include "FixedText.h"
#include "Latin1.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Parses data and collects each accepted job and its line number wherever a vector is given. The
// callback returns true for every row, so only the parser's own checks can fail.
JobCsvImport::Result parse(const QByteArray& data, std::vector<ProductionRecord>* jobs = nullptr,
                           std::vector<int>* lines = nullptr)
{
    return JobCsvImport::Parse(data, [&](const ProductionRecord& job, const JobCsvImport::Fields&, int line, QString&) {
        if (jobs)
            jobs->push_back(job);
        if (lines)
            lines->push_back(line);
        return true;
    });
}

TEST(JobCsvImport, ReadsQuotedFieldsUmlautsAndBothDateForms)
{
    // A byte-order mark, CRLF line ends, a differently cased header name, a quoted text with
    // doubled quotes and a semicolon, an empty quoted field, and a blank third line.
    const QByteArray csv =
        "\xEF\xBB\xBF" "JobNumber;articleText;ticketText2;completionDate;shelfLife;shelfLifeUnit;ovenMix\r\n"
        "41001;\"Thermoplatte \"\"gummiert\"\"; 0,30 mm\";\"\";05.03.2031 14:30;24;Monate;A12\r\n"
        "\r\n"
        "41002;Zeitungsplatte Größe 459;;2031-03-05;180;D;\r\n";
    std::vector<ProductionRecord> jobs;
    std::vector<int> lines;
    const auto result = parse(csv, &jobs, &lines);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(lines, (std::vector<int>{2, 4}));
    EXPECT_EQ(fromFixed(jobs[0].articleText), QStringLiteral("Thermoplatte \"gummiert\"; 0,30 mm"));
    EXPECT_TRUE(fixedtext::empty(jobs[0].ticketText2));
    // dd.mm.yyyy hh:mm and yyyy-mm-dd are both read as local time; the ISO date without a time
    // gives midnight.
    EXPECT_EQ(jobs[0].completionDate, QDateTime(QDate(2031, 3, 5), QTime(14, 30)).toSecsSinceEpoch());
    // The unit text Monate is stored as the code '2', while D is kept as given.
    EXPECT_EQ(jobs[0].shelfLifeUnit, '2');
    EXPECT_EQ(fromFixed(jobs[1].articleText), QStringLiteral("Zeitungsplatte Größe 459"));
    EXPECT_EQ(jobs[1].completionDate, QDateTime(QDate(2031, 3, 5), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(jobs[1].shelfLifeUnit, 'D');
    // A column absent from the header leaves its field at zero.
    EXPECT_EQ(jobs[1].platesPerPackage, 0);
}

// Both dates lie just inside the 13.12.1901 to 19.01.2038 range that the date messages below name.
TEST(JobCsvImport, DatesAtBothEndsOfTheRangeAreKept)
{
    std::vector<ProductionRecord> jobs;
    const auto result = parse("jobNumber;completionDate\n1;15.12.1901\n2;18.01.2038 23:59\n", &jobs);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].completionDate, QDateTime(QDate(1901, 12, 15), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(jobs[1].completionDate, QDateTime(QDate(2038, 1, 18), QTime(23, 59)).toSecsSinceEpoch());
}

// The delimiter is taken from the header line: without a semicolon there, commas separate the
// fields.
TEST(JobCsvImport, CommaSeparatedWhenTheHeaderHasNoSemicolon)
{
    std::vector<ProductionRecord> jobs;
    ASSERT_TRUE(parse("jobNumber,plateFormat1,plateFormat2\n7,1030,790\n", &jobs).ok);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].plateFormat2, 790);
}

// One refused input: a name for the test, the CSV bytes, and two fragments the error text must
// show.
struct BadCase {
    const char* what;
    const char* csv;
    const char* start;     // the message begins so
    const char* contains;  // and names this
};

// Lets gtest print a case by its name instead of the raw struct.
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.what;
}

class JobCsvBadRow : public ::testing::TestWithParam<BadCase> {};

// The callback accepts everything, so each failure here comes from the parser. The error must
// start with the offending line as Zeile N: and include the case's fragment.
TEST_P(JobCsvBadRow, IsRefusedNamingItsLine)
{
    const BadCase& c = GetParam();
    int seen = 0;
    const auto result = JobCsvImport::Parse(QByteArray(c.csv), [&](const ProductionRecord&, const JobCsvImport::Fields&, int, QString&) {
        ++seen;
        return true;
    });
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.startsWith(QString::fromUtf8(c.start))) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.contains))) << result.error.toStdString();
}

const BadCase kBadCases[] = {
    {"empty", "", "Zeile 1:", "Kopfzeile"},
    {"unknown column", "jobNumber;farbe\n1;rot\n", "Zeile 1:", "'farbe'"},
    {"no job column", "articleText\nPlatte\n", "Zeile 1:", "jobNumber"},
    {"column twice", "jobNumber;JOBNUMBER\n1;1\n", "Zeile 1:", "doppelt"},
    {"job not a number", "jobNumber\n1\n12a\n", "Zeile 3:", "'12a'"},
    {"job zero", "jobNumber\n0\n", "Zeile 2:", "jobNumber"},
    {"negative format", "jobNumber;plateFormat1\n1;-5\n", "Zeile 2:", "plateFormat1"},
    {"too many fields", "jobNumber;ovenMix\n1;A1;x\n", "Zeile 2:", "3 Felder"},
    {"too few fields", "jobNumber;ovenMix\n1\n", "Zeile 2:", "1 Felder"},
    {"text too long", "jobNumber;ovenMix\n1;ABCD\n", "Zeile 2:", "3 Zeichen"},
    {"not Latin-1", "jobNumber;articleText\n1;Platte \xE2\x82\xAC\n", "Zeile 2:", "articleText"},
    {"not UTF-8", "jobNumber;articleText\n1;Gr\xF6\xDF" "e\n", "Zeile 2:", "UTF-8"},
    {"bad date", "jobNumber;completionDate\n1;31.02.2031\n", "Zeile 2:", "Datum"},
    {"date past 2038", "jobNumber;completionDate\n1;01.01.2040\n", "Zeile 2:", "13.12.1901 bis 19.01.2038"},
    {"date before 1902", "jobNumber;completionDate\n1;1901-12-12\n", "Zeile 2:", "13.12.1901 bis 19.01.2038"},
    {"bad unit", "jobNumber;shelfLifeUnit\n1;Wochen\n", "Zeile 2:", "Einheit"},
    {"job twice", "jobNumber\n5\n6\n5\n", "Zeile 4:", "Zeile 2"},
    {"open quote", "jobNumber;articleText\n1;ok\n2;\"offen\n3;x\n", "Zeile 3:", "nicht geschlossen"},
    {"quote inside", "jobNumber;articleText\n1;ab\"c\n", "Zeile 2:", "Anführungszeichen"},
    {"line break in a text", "jobNumber;articleText\n1;\"a\nb\"\n", "Zeile 2:", "articleText"},
};

// Turns each case name into a test name by replacing every character other than letters and digits
// with an underscore, so unknown column becomes unknown_column. The cast keeps isalnum defined for
// bytes above 127.
INSTANTIATE_TEST_SUITE_P(Cases, JobCsvBadRow, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

} // namespace

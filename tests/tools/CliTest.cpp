/*
 * Runs the command-line tool's barcode, state and ticket commands in-process, each as a function
 * that takes the arguments and two text streams and returns the exit code. run() captures both
 * streams so a test can read stdout as JSON and stderr as text. The state tests first write a demo
 * state file into a temporary directory, then show and check it, and also check it after it is cut
 * short or has data appended. In these tests, exit code 0 means success, 1 means bad data or a
 * refused value, and 2 means a usage error.
 */
#include "BarcodeCommand.h"
#include "CTessanoDoc.h"
#include "StateCommand.h"
#include "TicketCommand.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CliResult {
    int code;
    QString out, err;
    // If stdout is not a JSON object, this gives an empty object, so every field then reads as 0
    // or empty instead of throwing.
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

template <typename Command>
CliResult run(Command command, const QStringList& args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = command(args, o, e);
    // QTextStream buffers, so both streams are flushed before the strings are returned; without
    // this, out and err could still be empty.
    o.flush();
    e.flush();
    return {code, out, err};
}

TEST(CliBarcode, ParseAndMake)
{
    // The 16 digits split as 26|12|13|40|07|1|31415: year, month, day, quarter hour, two-digit
    // machine, code digit, five-digit job.
    const CliResult parsed = run(runBarcodeCommand, {QStringLiteral("parse"), QStringLiteral("2612134007131415")});
    EXPECT_EQ(parsed.code, 0);
    const QJsonObject f = parsed.json();
    EXPECT_EQ(f[QStringLiteral("year")].toInt(), 26);
    EXPECT_EQ(f[QStringLiteral("month")].toInt(), 12);
    EXPECT_EQ(f[QStringLiteral("day")].toInt(), 13);
    EXPECT_EQ(f[QStringLiteral("quarterHour")].toInt(), 40);
    EXPECT_EQ(f[QStringLiteral("machineNo")].toInt(), 7);
    EXPECT_EQ(f[QStringLiteral("codeDigit")].toInt(), 1);
    EXPECT_EQ(f[QStringLiteral("jobNumber")].toInt(), 31415);
    EXPECT_EQ(f[QStringLiteral("codeKind")].toInt(), 1);
    EXPECT_EQ(f[QStringLiteral("result")].toInt(), 0);

    // Unparseable input exits with 1 but still prints JSON, with jobNumber 0.
    const CliResult garbage = run(runBarcodeCommand, {QStringLiteral("parse"), QStringLiteral("NOREAD")});
    EXPECT_EQ(garbage.code, 1);
    EXPECT_EQ(garbage.json()[QStringLiteral("jobNumber")].toInt(), 0);

    // Building the same fields with kind 3 must give 18 characters whose first 16 equal the code
    // parsed above.
    const CliResult made = run(runBarcodeCommand,
        {QStringLiteral("make"), QStringLiteral("--year"), QStringLiteral("26"), QStringLiteral("--month"),
         QStringLiteral("12"), QStringLiteral("--day"), QStringLiteral("13"), QStringLiteral("--quarter-hour"),
         QStringLiteral("40"), QStringLiteral("--machine"), QStringLiteral("7"), QStringLiteral("--code-digit"),
         QStringLiteral("1"), QStringLiteral("--job"), QStringLiteral("31415"), QStringLiteral("--kind"),
         QStringLiteral("3")});
    EXPECT_EQ(made.code, 0) << made.err.toStdString();
    EXPECT_EQ(made.out.trimmed().left(16), QStringLiteral("2612134007131415"));
    EXPECT_EQ(made.out.trimmed().size(), 18);

    // --job with no value after it is a usage error, so the exit code is 2.
    EXPECT_EQ(run(runBarcodeCommand, {QStringLiteral("make"), QStringLiteral("--job")}).code, 2);
}

TEST(CliState, DemoShowAndCheck)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tessano.tsn"));
    ASSERT_EQ(run(runStateCommand, {QStringLiteral("demo"), file}).code, 0);

    const CliResult shown = run(runStateCommand, {QStringLiteral("show"), file});
    ASSERT_EQ(shown.code, 0) << shown.err.toStdString();
    const QJsonObject list = shown.json();
    // The version line is compared with its trailing space and CRLF included.
    EXPECT_EQ(list[QStringLiteral("versionLine")].toString(), QStringLiteral("Tessano Version 1.0 \r\n"));
    EXPECT_EQ(list[QStringLiteral("entryCount")].toInt(), 12);
    EXPECT_EQ(list[QStringLiteral("entries")].toArray().size(), 12);
    EXPECT_EQ(list[QStringLiteral("jobNumber")].toInt(), 31415);
    EXPECT_EQ(list[QStringLiteral("entries")].toArray()[0].toObject()[QStringLiteral("batch")].toString(),
              QStringLiteral("2612120731"));

    EXPECT_EQ(run(runStateCommand, {QStringLiteral("check"), file}).code, 0);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Cutting 5 bytes off the end must make check fail with exactly one line of error text.
    f.resize(f.size() - 5);
    f.close();
    const CliResult truncated = run(runStateCommand, {QStringLiteral("check"), file});
    EXPECT_EQ(truncated.code, 1);
    EXPECT_EQ(truncated.err.count(QLatin1Char('\n')), 1);

    const CliResult missing = run(runStateCommand, {QStringLiteral("check"), dir.filePath(QStringLiteral("x.tsn"))});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("Datei nicht gefunden")));
}

// A list followed by more data reads as a list, but the station refuses such a file (a
// lowered entry count would drop packages): the check must refuse it as well.
TEST(CliState, CheckRefusesDataBehindTheList)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tessano.tsn"));
    ASSERT_EQ(run(runStateCommand, {QStringLiteral("demo"), file}).code, 0);
    QFile f(file);
    // A single byte is appended behind a valid list.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");
    f.close();

    const CliResult checked = run(runStateCommand, {QStringLiteral("check"), file});
    EXPECT_EQ(checked.code, 1);
    EXPECT_EQ(checked.err.trimmed(), QStringLiteral("Keine gültige Liste: hinter der Liste folgen weitere Daten."));
    // show still lists the 12 entries it read, but exits with 1 and adds a "problem" key.
    const CliResult shown = run(runStateCommand, {QStringLiteral("show"), file});
    EXPECT_EQ(shown.code, 1);
    EXPECT_EQ(shown.json()[QStringLiteral("entryCount")].toInt(), 12);
    EXPECT_TRUE(shown.json().contains(QStringLiteral("problem")));
}

// A completion date the job record cannot hold is refused before anything is drawn.
TEST(CliTicket, CompletionDateOutsideTheRecordIsRefused)
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("Tessano.tsn"));
    ASSERT_EQ(run(runStateCommand, {QStringLiteral("demo"), state}).code, 0);
    const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));
    // Each date is inserted into the job JSON as raw text, so one case can be a JSON number
    // instead of a string. The allowed range 13.12.1901 to 19.01.2038 is that of a signed 32-bit
    // count of seconds since 1970. "01.01.40" is refused, so the two-digit year 40 is read as
    // 2040. 3000000000 is above 2147483647. "5.3.07" fails the TT.MM.JJJJ format before any range
    // check.
    const struct {
        const char* date;  // JSON value
        const char* message;
    } cases[] = {
        {"\"01.01.40\"", "Feld completionDate: 01.01.40 liegt außerhalb des Bereichs 13.12.1901 bis 19.01.2038"},
        {"\"01.01.2040 06:00\"", "außerhalb des Bereichs 13.12.1901 bis 19.01.2038"},
        {"3000000000", "Feld completionDate: 3000000000 liegt außerhalb des Bereichs"},
        {"\"5.3.07\"", "TT.MM.JJJJ [HH:MM] erwartet"},
    };
    for (const auto& c : cases) {
        const QString job = QStringLiteral("{\"jobNumber\": 31415, \"completionDate\": %1}").arg(QString::fromUtf8(c.date));
        const CliResult result = run(runTicketCommand, {QStringLiteral("render"), QStringLiteral("--state"), state,
                                                        QStringLiteral("--job"), job, QStringLiteral("--out"), pdf});
        EXPECT_EQ(result.code, 1) << c.date;
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.message))) << c.date << ": " << result.err.toStdString();
        // The PDF must never appear, because refusal has to come before anything is written.
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

} // namespace

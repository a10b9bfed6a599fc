// "tessano-cli journal": the journalctl call it makes, the lines it prints, and what it says
// when the journal is away or journalctl fails. journalctl is a script that plays one.
#include "JournalCommand.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two entries as journalctl -o json writes them; the second's message is not UTF-8 clean
// text but bytes, as journald stores such a field.
const char kEntries[] =
    R"({"__REALTIME_TIMESTAMP":"1715931720000000","PRIORITY":"6","CATEGORY":"tessano.pallet",)"
    R"("MESSAGE":"Palette 24051703 an die Datenbank übergeben","JOB":"41003","PALLET":"24051703","COUNT":"40",)"
    R"("SYSLOG_IDENTIFIER":"tessano","_PID":"77"})" "\n"
    R"({"__REALTIME_TIMESTAMP":"1715931780000000","PRIORITY":"4","CATEGORY":"tessano.device",)"
    R"("MESSAGE":[86,101,114,98,105,110,100,117,110,103,10,119,101,103],"DEVICE":"IPTalk",)"
    R"("REASON":"Connection refused"})" "\n"
    "{\"__REALTIME_TIMESTAMP\":\"17159\n";  // cut off by a rotating journal

// journalctlExit is the exit code the fake script returns, and expectedCode is what
// runJournalCommand must return. journalPresent is passed as the second element of the last
// argument.
struct Case {
    const char* name;
    QStringList args;
    QByteArray stdoutText;
    QByteArray stderrText;
    int journalctlExit;
    int expectedCode;
    QStringList expectedArgs;  // empty: journalctl must not run
    QStringList outContains;
    const char* errContains;
    bool journalPresent = true;
};

class JournalCommand : public ::testing::TestWithParam<Case> {
protected:
    // The script writes its arguments one per line to "args", copies the prepared "stdout" file,
    // writes stderrText to stderr, then exits with journalctlExit.
    QString fakeJournalctl(const Case& c)
    {
        const QString script = dir.filePath(QStringLiteral("journalctl"));
        QFile out(dir.filePath(QStringLiteral("stdout")));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.stdoutText);
        out.close();
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\ncat '%2'\nprintf '%s' '%3' >&2\nexit %4\n")
                       .arg(dir.filePath(QStringLiteral("args")), dir.filePath(QStringLiteral("stdout")),
                            QString::fromUtf8(c.stderrText), QString::number(c.journalctlExit))
                       .toUtf8());
        file.close();
        // Without the owner execute bit the script could not be run as journalctl.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    QStringList argsSeen() const
    {
        // If "args" is missing, the result is an empty list, and that is how a case with empty
        // expectedArgs proves journalctl never ran.
        QFile file(dir.filePath(QStringLiteral("args")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

TEST_P(JournalCommand, RunsJournalctlAndPrintsTheShift)
{
    const Case& c = GetParam();
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = runJournalCommand(c.args, o, e, {fakeJournalctl(c), c.journalPresent});
    o.flush();
    e.flush();
    EXPECT_EQ(code, c.expectedCode) << qPrintable(err);
    EXPECT_EQ(argsSeen(), c.expectedArgs);
    for (const QString& text : c.outContains)
        EXPECT_TRUE(out.contains(text)) << qPrintable(text) << "\n" << qPrintable(out);
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.errContains))) << qPrintable(err);
}

// Every call starts with these two options, then a time option if one was given, then the
// SYSLOG_IDENTIFIER filter, then any JOB= or PALLET= match.
const QStringList kBase = {QStringLiteral("--no-pager"), QStringLiteral("--output=json")};
const QString kOurs = QStringLiteral("SYSLOG_IDENTIFIER=tessano");

QString at(qint64 seconds)
{
    // The time is formatted in local time, the same way the command prints it, so the expected
    // lines hold in any time zone. The entry's 1715931720000000 microseconds is 1715931720
    // seconds.
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalCommand,
    ::testing::Values(
        Case{"Shift", {QStringLiteral("--since"), QStringLiteral("today"), QStringLiteral("--job"), QStringLiteral("41003")},
             kEntries, "", 0, 0,
             kBase + QStringList{QStringLiteral("--since=today"), kOurs, QStringLiteral("JOB=41003")},
             {at(1715931720) + QString::fromUtf8(" I tessano.pallet: Palette 24051703 an die Datenbank übergeben "
                                                 "JOB=41003 PALLET=24051703 COUNT=40\n"),
              at(1715931780) + QStringLiteral(" W tessano.device: Verbindung DEVICE=IPTalk "
                                               "REASON=\"Connection refused\"\n    weg\n")},
             ""},
        Case{"Json", {QStringLiteral("--pallet"), QStringLiteral("24051703"), QStringLiteral("--json"),
                      QStringLiteral("--until"), QStringLiteral("2024-05-17 14:00")},
             kEntries, "", 0, 0,
             kBase + QStringList{QStringLiteral("--until=2024-05-17 14:00"), kOurs, QStringLiteral("PALLET=24051703")},
             {QStringLiteral("\"PALLET\": \"24051703\""), QStringLiteral("\"category\": \"tessano.device\""),
              QStringLiteral("\"priority\": 4")},
             ""},
        Case{"NothingYet", {}, "", "", 0, 0, kBase + QStringList{kOurs}, {}, "Keine Einträge."},
        Case{"JournalctlFindsNone", {}, "", "No journal files were found.\n", 1, 3, kBase + QStringList{kOurs}, {},
             "Kein Journal gefunden."},
        Case{"NoJournaldNoFiles", {}, "", "", 0, 3, {}, {}, "Kein Journal gefunden.", false},
        Case{"JournalctlFails", {}, "", "Failed to open journal: Permission denied", 1, 1,
             kBase + QStringList{kOurs}, {}, "Permission denied"},
        Case{"JobIsNoNumber", {QStringLiteral("--job"), QStringLiteral("41003;rm")}, "", "", 0, 2, {}, {},
             "--job erwartet eine Nummer"},
        Case{"UnknownOption", {QStringLiteral("--follow")}, "", "", 0, 2, {}, {}, "Unbekannte Angabe: --follow"},
        Case{"SinceWithoutValue", {QStringLiteral("--since")}, "", "", 0, 2, {}, {}, "--since braucht einen Wert"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JournalCommandWithoutJournalctl, SaysThatThereIsNoJournal)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    // An empty journalctl path gives code 3, and the message must name journalctl as not found and
    // also mention Standardfehlerausgabe.
    EXPECT_EQ(runJournalCommand({}, o, e, {QString(), true}), 3);
    e.flush();
    EXPECT_TRUE(err.contains(QStringLiteral("journalctl nicht gefunden"))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("Standardfehlerausgabe"))) << qPrintable(err);
}

} // namespace

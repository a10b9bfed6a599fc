// The shift's journal: the lines and journal fields a message becomes, the fields of an
// event reaching the handler and nowhere else, the choice of the journal, and that no
// password or hash leaves the settings through it.
#include "CSettings.h"
#include "InkJetParams.h"
#include "Journal.h"
#include "JournalEvent.h"
#include "LogCategories.h"
#include "SettingsJournal.h"
#include "StoredPassword.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Collects what the handler gets; the handler is put back afterwards.
class Recorded : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Replaces the output with a callback, so every record is copied into records instead of
        // being written.
        Journal::install([this](const JournalRecord& r) { records.push_back(r); });
    }
    void TearDown() override { Journal::uninstall(); }

    // Filled in the order the handler receives the records.
    std::vector<JournalRecord> records;
};

// name becomes the gtest parameter name through the lambda at the end of the instantiation.
struct LineCase {
    const char* name;
    QtMsgType type;
    const char* message;
    JournalFields fields;
    const char* expected;
};

class StandardErrorLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(StandardErrorLine, IsOneLineWithReadableFields)
{
    const LineCase& c = GetParam();
    JournalRecord r;
    r.type = c.type;
    r.category = "tessano.pallet";
    r.message = q(c.message);
    r.fields = c.fields;
    // A fixed time makes the timestamp prefix of each expected line deterministic, in the form
    // yyyy-MM-dd HH:mm:ss.zzz.
    const QDateTime time(QDate(2024, 5, 17), QTime(9, 42, 0, 123));
    EXPECT_EQ(Journal::standardErrorLine(r, time), QByteArray(c.expected));
}

// Each line is built as time, a one-letter type (D, I, W or C), category, a colon, then the
// message with newline and backslash escaped as \n and \\, then the fields as NAME=value in the
// order given. An empty value, one with '=' and one with spaces are quoted, with inner quotes and
// breaks escaped, while plain digits stay bare.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandardErrorLine,
    ::testing::Values(
        LineCase{"plain", QtInfoMsg, "Palette übergeben",
                 {{JournalField::Job, QStringLiteral("41003")}, {JournalField::Pallet, QStringLiteral("24051703")}},
                 "2024-05-17 09:42:00.123 I tessano.pallet: Palette übergeben JOB=41003 PALLET=24051703"},
        LineCase{"breaks", QtWarningMsg, "erste Zeile\nzweite\\Zeile", {},
                 "2024-05-17 09:42:00.123 W tessano.pallet: erste Zeile\\nzweite\\\\Zeile"},
        LineCase{"quoted", QtCriticalMsg, "Druck fehlgeschlagen",
                 {{JournalField::Reason, q("Drucker \"Halle 2\" aus\nbitte prüfen")},
                  {JournalField::Printer, QString()},
                  {JournalField::Setting, QStringLiteral("a=b")}},
                 "2024-05-17 09:42:00.123 C tessano.pallet: Druck fehlgeschlagen "
                 "REASON=\"Drucker \\\"Halle 2\\\" aus\\nbitte prüfen\" PRINTER=\"\" SETTING=\"a=b\""},
        LineCase{"debug", QtDebugMsg, "x", {{JournalField::PackageCode, QStringLiteral("260517280710041003")}},
                 "2024-05-17 09:42:00.123 D tessano.pallet: x PACKAGE_CODE=260517280710041003"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(JournalFields, CarryTextPriorityCategorySourceAndEventFields)
{
    JournalRecord r;
    r.type = QtWarningMsg;
    r.category = "tessano.db";
    r.message = QStringLiteral("Verbindung verloren\nneuer Versuch");
    r.fields = {{JournalField::Device, QStringLiteral("Datenbank")}, {JournalField::Job, QStringLiteral("7")}};
    r.file = "SqlDatabase.cpp";
    r.line = 42;
    r.function = "reportStatus";
    // Unlike the standard-error line, MESSAGE keeps its real newline. The fields come in a fixed
    // order: text, PRIORITY, CATEGORY, the identifier passed in, the source location, and then the
    // event fields in insertion order.
    const std::vector<QByteArray> fields = Journal::systemdFields(r, "tessano");
    const std::vector<QByteArray> expected = {
        "MESSAGE=Verbindung verloren\nneuer Versuch", "PRIORITY=4", "CATEGORY=tessano.db",
        "SYSLOG_IDENTIFIER=tessano", "CODE_FILE=SqlDatabase.cpp", "CODE_LINE=42", "CODE_FUNC=reportStatus",
        "DEVICE=Datenbank", "JOB=7"};
    EXPECT_EQ(fields, expected);

    // Qt message types map to syslog levels, with warning at 4, critical at 3 and fatal at 2.
    const std::pair<QtMsgType, int> priorities[] = {
        {QtDebugMsg, 7}, {QtInfoMsg, 6}, {QtWarningMsg, 4}, {QtCriticalMsg, 3}, {QtFatalMsg, 2}};
    for (const auto& [type, priority] : priorities)
        EXPECT_EQ(Journal::priorityOf(type), priority) << type;
}

TEST_F(Recorded, EventFieldsReachTheHandlerAndStayWithTheirMessage)
{
    // The builder appends pallet, job and count as fields in call order, with each number turned
    // into decimal text.
    JournalEvent(lcPallet()).pallet(24051703).job(41003).count(40).info(QStringLiteral("Palette übergeben"));
    qCInfo(lcPallet) << "ohne Felder";
    // A message without a category arrives under "default".
    qWarning("Tessano: %s", "alt");
    JournalEvent(lcIntake()).debug(QStringLiteral("nur mit Regel"));  // debug is off by default

    // There are three records rather than four because the debug event at the line before is
    // dropped.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].category, QByteArray("tessano.pallet"));
    EXPECT_EQ(records[0].type, QtInfoMsg);
    EXPECT_EQ(records[0].message, q("Palette übergeben"));
    const JournalFields expected = {{JournalField::Pallet, QStringLiteral("24051703")},
                                    {JournalField::Job, QStringLiteral("41003")},
                                    {JournalField::Count, QStringLiteral("40")}};
    EXPECT_EQ(records[0].fields, expected);
    // The recorded file is the caller's, not a file inside the journal code.
    EXPECT_TRUE(records[0].file.endsWith("JournalTest.cpp")) << records[0].file.constData();
    EXPECT_GT(records[0].line, 0);
    // A plain qCInfo right after an event carries no fields, so an event's fields do not spill
    // into the next message.
    EXPECT_TRUE(records[1].fields.empty()) << "fields of the event before";
    EXPECT_EQ(records[1].message, QStringLiteral("ohne Felder"));
    EXPECT_EQ(records[2].category, QByteArray("default"));
    // No event fields are left queued once the events have been written.
    EXPECT_TRUE(JournalEvent::pending().empty());
}

TEST_F(Recorded, HashStringsAreBlankedInTextsAndFields)
{
    const std::optional<std::string> hash = StoredPassword::hash("Schaltmeister");
    ASSERT_TRUE(hash);
    const QString h = QString::fromStdString(*hash);
    // The hash appears both in the reason field and in the message text, and each must be blanked.
    JournalEvent(lcConfig()).reason(QStringLiteral("war ") + h).warning(QStringLiteral("Wert ") + h + QStringLiteral(" ungültig"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, q("Wert [Passworthash entfernt] ungültig"));
    // The reason is the event's only field, so it sits at index 0.
    EXPECT_EQ(records[0].fields.at(0).second, q("war [Passworthash entfernt]"));
}

// The settings dump at start and the change events of a save show no password and no hash,
// whether the file held a hash or an old plain text.
TEST_F(Recorded, SettingsDumpAndChangesShowNoPasswordOrHash)
{
    CSettings settings;
    InkJetParams inkjet;
    const std::optional<std::string> hash = StoredPassword::hash("Veraded-neu");
    ASSERT_TRUE(hash);
    settings.AdminPassword = "Klartext-Geheim";  // a legacy plain text typed into the file
    settings.EmergencyPassword = *hash;
    // The snapshot is taken while one password is a plain text and the other a hash, and the dump
    // logs one record.
    const SettingsJournal::Snapshot before = SettingsJournal::snapshot(settings, inkjet);
    SettingsJournal::logDump(before, QStringLiteral("/etc/tessano.ini"));

    settings.AdminPassword = *StoredPassword::hash("Anderes-Geheim");
    settings.EmergencyPassword = "Zweiter-Klartext";
    settings.AppNr = settings.AppNr + 1;
    const SettingsJournal::Snapshot after = SettingsJournal::snapshot(settings, inkjet);
    // The three changes are the two passwords and AppNr. Comparing the after snapshot with itself
    // finds 0 and logs nothing.
    EXPECT_EQ(SettingsJournal::logChanges(before, after, QStringLiteral("/etc/tessano.ini")), 3);
    EXPECT_EQ(SettingsJournal::logChanges(after, after, QStringLiteral("/etc/tessano.ini")), 0);

    // One dump record plus three change records.
    ASSERT_EQ(records.size(), 4u);
    QString everything;
    for (const JournalRecord& r : records) {
        everything += r.message + QLatin1Char('\n');
        for (const auto& [field, value] : r.fields)
            everything += value + QLatin1Char('\n');
    }
    for (const char* secret : {"Klartext-Geheim", "Veraded-neu", "Anderes-Geheim", "Zweiter-Klartext", "$argon2"})
        EXPECT_FALSE(everything.contains(q(secret))) << secret;
    // The dump only says that the password is set, even though the stored value here is plain
    // text.
    EXPECT_TRUE(records[0].message.contains(QStringLiteral("Words/Admin = gesetzt"))) << qPrintable(records[0].message);
    EXPECT_TRUE(everything.contains(QStringLiteral("Passwort Words/Admin geändert")));
    EXPECT_TRUE(everything.contains(QStringLiteral("Passwort Words/Emergency geändert")));
    EXPECT_TRUE(everything.contains(QStringLiteral("AppNr"))) << qPrintable(everything);
}

// Environment variables of one test, put back afterwards.
class Environment {
public:
    // Saves each variable's current value, or a null array when it is unset.
    explicit Environment(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            saved.emplace_back(n, qgetenv(n));
    }
    ~Environment()
    {
        // A null saved value means the variable was unset, so it is unset again rather than set to
        // an empty string.
        for (const auto& [n, v] : saved)
            v.isNull() ? qunsetenv(n) : qputenv(n, v);
    }

private:
    // Holds the name pointers as given, so the names must outlive the object, as the string
    // literals here do.
    std::vector<std::pair<const char*, QByteArray>> saved;
};

TEST(JournalChoice, SystemdOnlyWhenOurStandardErrorIsItsStreamOrAUnitStartedUs)
{
    const Environment env({"JOURNAL_STREAM", "INVOCATION_ID"});
    struct stat info {};
    ASSERT_EQ(::fstat(STDERR_FILENO, &info), 0);
    // JOURNAL_STREAM is compared as "device:inode" with stderr's own fstat result. other differs
    // only in the inode.
    const QByteArray ours = QByteArray::number(static_cast<qulonglong>(info.st_dev)) + ':'
        + QByteArray::number(static_cast<qulonglong>(info.st_ino));
    const QByteArray other = QByteArray::number(static_cast<qulonglong>(info.st_dev)) + ':'
        + QByteArray::number(static_cast<qulonglong>(info.st_ino) + 1);
    struct Case {
        QByteArray stream;
        QByteArray invocation;
        bool expected;
    };
    // The cases give the rule: a JOURNAL_STREAM that matches stderr means yes, and one that is
    // present but wrong or malformed means no, even with INVOCATION_ID set. Without
    // JOURNAL_STREAM, INVOCATION_ID alone decides.
    const Case cases[] = {
        {{}, {}, false},
        {ours, {}, true},
        {other, {}, false},          // inherited from a unit, but our output goes elsewhere
        {other, "5dd87ea2cff84281becf978345199c6f", false},  // a shell in a service's terminal
        {ours, "5dd87ea2cff84281becf978345199c6f", true},
        {"kaputt", {}, false},
        {{}, "5dd87ea2cff84281becf978345199c6f", true},  // a unit whose output is a file
    };
    for (const Case& c : cases) {
        // A null entry in a case means the variable is unset, not set to an empty string.
        c.stream.isNull() ? qunsetenv("JOURNAL_STREAM") : qputenv("JOURNAL_STREAM", c.stream);
        c.invocation.isNull() ? qunsetenv("INVOCATION_ID") : qputenv("INVOCATION_ID", c.invocation);
        EXPECT_EQ(Journal::runningUnderSystemd(), c.expected) << c.stream.constData() << " " << c.invocation.constData();
    }
}

// Without a journal to take them, messages meant for it still reach standard error.
TEST(JournalChoice, MessagesGoToStandardErrorWhenTheJournalIsAway)
{
    // When the journal socket exists, the message would go to the journal instead of to the file.
    if (QFile::exists(QStringLiteral("/run/systemd/journal/socket")))
        GTEST_SKIP() << "a journal runs on this machine";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stderr.txt"));
    // Flushes first, so that output buffered before the redirect is not written into the file.
    std::fflush(stderr);
    // Keeps a copy of the real stderr so that it can be put back after the event.
    const int saved = ::dup(STDERR_FILENO);
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    // Asks for the systemd sink even though no journal socket exists, which forces the fallback to
    // standard error.
    Journal::install(Journal::Sink::Systemd);
    JournalEvent(lcDevice()).device(QStringLiteral("Scanner")).warning(QStringLiteral("Verbindung verloren"));
    // Uninstalls before restoring stderr so that nothing later is written into the file.
    Journal::uninstall();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // The expected line is the standard-error format without its timestamp prefix, ending in a
    // newline.
    EXPECT_TRUE(text.contains("W tessano.device: Verbindung verloren DEVICE=Scanner\n")) << text.constData();
}

} // namespace

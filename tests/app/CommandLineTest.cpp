/*
 * Checks CommandLine::parse on argument lists built as the program receives them, with "tessano"
 * in front. Three tables cover the registration, embedding, document and configuration switches;
 * the help and version request; and the demo options. The parameterised tables pass each case's
 * name to gtest, so a failure names its case, and each entry gives the full expected result of
 * parse for its arguments.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Registration = CommandLine::Registration;

// kNone expects an empty document or configuration path. error only says whether parse reported
// any message.
struct Case {
    const char* name;
    std::vector<const char*> args;
    Registration registration;
    bool embedded;
    const char* document;
    const char* config;
    bool error;
};

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Parses)
{
    const Case& c = GetParam();
    QStringList args{QStringLiteral("tessano")};
    for (const char* a : c.args)
        args << QString::fromUtf8(a);
    const CommandLine line = CommandLine::parse(args);
    EXPECT_EQ(line.registration(), c.registration);
    EXPECT_EQ(line.embedded(), c.embedded);
    EXPECT_EQ(line.documentPath(), QString::fromUtf8(c.document));
    EXPECT_EQ(line.configPath(), QString::fromUtf8(c.config));
    EXPECT_EQ(!line.error().isEmpty(), c.error);
}

const char* const kNone = "";

// Registration switches are matched whatever their case, with -, / or -- in front, and the first
// one decides. An argument starting with / that is no known switch is taken as a file path, and
// only the first file is kept. --config takes its value from the next argument or after =. An
// unknown option such as -style does not consume the file that follows it.
INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLineTest,
    ::testing::Values(
        Case{"nothing", {}, Registration::None, false, kNone, kNone, false},
        Case{"minus", {"-RegServer"}, Registration::Register, false, kNone, kNone, false},
        Case{"slashLower", {"/regserver"}, Registration::Register, false, kNone, kNone, false},
        Case{"doubleMinusUpper", {"--UNREGSERVER"}, Registration::Unregister, false, kNone, kNone, false},
        Case{"firstDecides", {"/UnregServer", "-RegServer"}, Registration::Unregister, false, kNone, kNone, false},
        Case{"embedding", {"-Embedding"}, Registration::None, true, kNone, kNone, false},
        Case{"automation", {"/automation"}, Registration::None, true, kNone, kNone, false},
        Case{"absolutePathIsAFile", {"/data/linie3.tsn"}, Registration::None, false, "/data/linie3.tsn", kNone, false},
        Case{"slashWithUnknownName", {"/RegServerX"}, Registration::None, false, "/RegServerX", kNone, false},
        Case{"firstFileCounts", {"a.tsn", "b.tsn"}, Registration::None, false, "a.tsn", kNone, false},
        Case{"config", {"--config", "/etc/t.ini", "x.tsn"}, Registration::None, false, "x.tsn", "/etc/t.ini", false},
        Case{"configEquals", {"--config=/etc/t.ini"}, Registration::None, false, kNone, "/etc/t.ini", false},
        Case{"configMissing", {"--config"}, Registration::None, false, kNone, kNone, true},
        Case{"configEmpty", {"--config="}, Registration::None, false, kNone, kNone, true},
        Case{"unknownOptionIgnored", {"-style", "x.tsn"}, Registration::None, false, "x.tsn", kNone, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Help and version are found anywhere among the other arguments, and the first of the two decides.
// Unlike the registration switches, the spellings --helpme, -help, /help and --Version are not
// taken.
TEST(CommandLineInfo, HelpAndVersionAreRecognisedAmongOtherArguments)
{
    using Info = CommandLine::Info;
    const struct {
        std::vector<const char*> args;
        Info info;
    } cases[] = {
        {{}, Info::None},
        {{"--help"}, Info::Help},
        {{"-h"}, Info::Help},
        {{"-?"}, Info::Help},
        {{"--version"}, Info::Version},
        {{"x.tsn", "--config", "/etc/t.ini", "--version"}, Info::Version},
        {{"--version", "--help"}, Info::Version},  // the first decides
        {{"--helpme", "-help", "/help", "--Version"}, Info::None},
        {{"--config", "--help"}, Info::None},  // the file named --help
    };
    for (const auto& c : cases) {
        QStringList args{QStringLiteral("tessano")};
        for (const char* a : c.args)
            args << QString::fromUtf8(a);
        EXPECT_EQ(CommandLine::parse(args).info(), c.info) << args.join(u' ').toStdString();
    }
}

// The fields after error have defaults, so most cases list only the first eight. Without options,
// demo mode reports no folder, pace 0, pallets -1 and seconds 0.
struct DemoCase {
    const char* name;
    std::vector<const char*> args;
    bool enabled;
    const char* folder;
    int paceMs;
    int pallets;
    int seconds;
    bool error;
    bool server = false;
    CommandLine::DemoMarking marking = CommandLine::DemoMarking::Inkjet;
    const char* ackLog = "";
    int crashAfterHandOver = 0;
    CommandLine::DemoLineKind line = CommandLine::DemoLineKind::Scanner;
};

class CommandLineDemoTest : public ::testing::TestWithParam<DemoCase> {};

TEST_P(CommandLineDemoTest, Parses)
{
    const DemoCase& c = GetParam();
    QStringList args{QStringLiteral("tessano")};
    for (const char* a : c.args)
        args << QString::fromUtf8(a);
    const CommandLine line = CommandLine::parse(args);
    EXPECT_EQ(line.demo().enabled, c.enabled);
    EXPECT_EQ(line.demo().folder, QString::fromUtf8(c.folder));
    EXPECT_EQ(line.demo().paceMs, c.paceMs);
    EXPECT_EQ(line.demo().pallets, c.pallets);
    EXPECT_EQ(line.demo().seconds, c.seconds);
    EXPECT_EQ(line.demo().server, c.server);
    EXPECT_EQ(line.demo().marking, c.marking);
    EXPECT_EQ(line.demo().ackLog, QString::fromUtf8(c.ackLog));
    EXPECT_EQ(line.demo().crashAfterHandOver, c.crashAfterHandOver);
    EXPECT_EQ(line.demo().line, c.line);
    EXPECT_EQ(!line.error().isEmpty(), c.error) << line.error().toStdString();
    // Option values are never taken for the document.
    EXPECT_TRUE(line.documentPath().isEmpty());
}

// Values may follow their option as the next argument or come after =. Pace must be a positive
// number and seconds have an upper limit, while zero pallets is allowed. A later --demo-marking
// replaces an earlier one, and demo options given without --demo are still parsed but leave demo
// mode off.
INSTANTIATE_TEST_SUITE_P(
    Demo, CommandLineDemoTest,
    ::testing::Values(
        DemoCase{"plain", {"--demo"}, true, kNone, 0, -1, 0, false},
        DemoCase{"all", {"--demo", "--demo-dir", "/tmp/d", "--demo-pace", "300", "--demo-pallets=2", "--demo-seconds=60"},
                 true, "/tmp/d", 300, 2, 60, false},
        DemoCase{"centralServer", {"--demo", "--demo-server"}, true, kNone, 0, -1, 0, false, true},
        DemoCase{"palletsZeroRunsOn", {"--demo", "--demo-pallets", "0"}, true, kNone, 0, 0, 0, false},
        DemoCase{"paceZero", {"--demo", "--demo-pace", "0"}, true, kNone, 0, -1, 0, true},
        DemoCase{"paceNotANumber", {"--demo", "--demo-pace", "schnell"}, true, kNone, 0, -1, 0, true},
        DemoCase{"secondsMissing", {"--demo", "--demo-seconds"}, true, kNone, 0, -1, 0, true},
        DemoCase{"secondsTooMany", {"--demo", "--demo-seconds=100000"}, true, kNone, 0, -1, 0, true},
        DemoCase{"dirEmpty", {"--demo", "--demo-dir="}, true, kNone, 0, -1, 0, true},
        DemoCase{"optionsWithoutDemo", {"--demo-pace", "50"}, false, kNone, 50, -1, 0, false},
        DemoCase{"markingLabel", {"--demo", "--demo-marking", "label"}, true, kNone, 0, -1, 0, false,
                 false, CommandLine::DemoMarking::Label},
        DemoCase{"markingInkjet", {"--demo", "--demo-marking=label", "--demo-marking=inkjet"}, true, kNone, 0, -1, 0,
                 false, false, CommandLine::DemoMarking::Inkjet},
        DemoCase{"markingUnknown", {"--demo", "--demo-marking=laser"}, true, kNone, 0, -1, 0, true},
        DemoCase{"markingMissing", {"--demo", "--demo-marking"}, true, kNone, 0, -1, 0, true},
        DemoCase{"directLine", {"--demo", "--demo-line=direct"}, true, kNone, 0, -1, 0, false, false,
                 CommandLine::DemoMarking::Inkjet, "", 0, CommandLine::DemoLineKind::Direct},
        DemoCase{"lineUnknown", {"--demo", "--demo-line", "belt"}, true, kNone, 0, -1, 0, true},
        DemoCase{"crashTestAids", {"--demo", "--demo-ack-log", "/tmp/a.log", "--demo-crash-after-handover=2"},
                 true, kNone, 0, -1, 0, false, false, CommandLine::DemoMarking::Inkjet, "/tmp/a.log", 2},
        DemoCase{"ackLogEmpty", {"--demo", "--demo-ack-log="}, true, kNone, 0, -1, 0, true},
        DemoCase{"crashAfterZero", {"--demo", "--demo-crash-after-handover", "0"}, true, kNone, 0, -1, 0, true}),
    [](const ::testing::TestParamInfo<DemoCase>& info) { return std::string(info.param.name); });

} // namespace

// Scanner line framing at the byte level, broken input included.
#include "ScannerLineFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Line = ScannerLineFramer::Line;
using Kind = ScannerLineFramer::Kind;
using Reason = ScannerLineFramer::Reason;

// Builds the line the framer yields for a read barcode: the fields go in the order kind, reason,
// text, and a code always carries Reason::None.
Line code(std::string text)
{
    return {Kind::Code, Reason::None, std::move(text)};
}
// A no-read line carries only its reason, with empty text, so comparing it against the framer's
// output checks the reason alone.
Line noRead(Reason why)
{
    return {Kind::NoRead, why, {}};
}

// One table row: `expected` is the complete list a fresh framer must yield for `input`, and `name`
// is printed when a row fails.
struct Case {
    const char* name;
    std::string input;
    std::vector<Line> expected;
};

// The default length limit: the rows below show 64 characters pass and 65 are TooLong.
const std::string k64(64, '7');

std::vector<Case> cases()
{
    // The rows show the rules. Any CR or LF ends a line, and empty or blank-only lines vanish, so
    // extra line ends yield nothing. Blanks and tabs at both ends are trimmed before the length
    // check, so " " + 64 + blanks passes, but inner blanks count: 60 + 5 + 1 = 66 is TooLong. The
    // no-read text must match exactly and is case-sensitive. Control bytes, NUL, 0x7f and 0xff
    // make a line Binary, and Binary wins over TooLong. A bad line never spoils the next one.
    return {
        {"crlf", "2403052407012345\r\n", {code("2403052407012345")}},
        {"every line end", "A\rB\nC\r\nD\n\rE\r", {code("A"), code("B"), code("C"), code("D"), code("E")}},
        {"lf cr is two ends", "A\n\rB\n", {code("A"), code("B")}},
        {"cr cr is two ends", "A\r\rB\r", {code("A"), code("B")}},
        {"blanks around", " \t 12 34\t \r\n", {code("12 34")}},
        {"empty lines skipped", "\r\n\r\n \t \n\n", {}},
        {"unterminated line waits", "2403052407012345", {}},
        {"no-read text", "NOREAD\r\n", {noRead(Reason::NoReadText)}},
        {"no-read text with blanks", "  NOREAD \n", {noRead(Reason::NoReadText)}},
        {"no-read text is exact", "noread\nNOREADX\n", {code("noread"), code("NOREADX")}},
        {"64 characters", k64 + "\n", {code(k64)}},
        {"64 characters and blanks", " " + k64 + "      \n", {code(k64)}},
        {"65 characters", k64 + "7\n", {noRead(Reason::TooLong)}},
        {"blanks inside make it too long", k64.substr(0, 60) + "     1\n", {noRead(Reason::TooLong)}},
        {"control byte", std::string("12\x01" "34\n"), {noRead(Reason::Binary)}},
        {"nul byte", std::string("\0\n", 2), {noRead(Reason::Binary)}},
        {"high byte", "12\xff\n", {noRead(Reason::Binary)}},
        {"delete", "12\x7f\n", {noRead(Reason::Binary)}},
        {"binary then long", std::string("\x02") + std::string(500, 'x') + "\n", {noRead(Reason::Binary)}},
        {"recovers after bad lines", std::string(200, 'x') + "\n\x1b\nOK\n",
         {noRead(Reason::TooLong), noRead(Reason::Binary), code("OK")}},
    };
}

// A fresh framer fed the whole input in one call.
std::vector<Line> feedWhole(const std::string& input)
{
    ScannerLineFramer framer;
    return framer.feed(input);
}

// Feeds one byte per call and joins the results. A row passes this way only if a partial line, a
// pending CR and a line already known to be bad all survive between calls.
std::vector<Line> feedBytewise(const std::string& input)
{
    ScannerLineFramer framer;
    std::vector<Line> out;
    for (const char c : input)
        for (Line& line : framer.feed(std::string_view(&c, 1)))
            out.push_back(std::move(line));
    return out;
}

// Every row must give the same lines whether the input comes whole or split into single bytes.
TEST(ScannerLineFramer, TableWholeAndByteByByte)
{
    for (const Case& c : cases()) {
        EXPECT_EQ(feedWhole(c.input), c.expected) << c.name;
        EXPECT_EQ(feedBytewise(c.input), c.expected) << c.name;
    }
}

// A CR delivers its line at once, without waiting to see whether an LF follows. An LF that arrives
// in the next read yields no extra line.
TEST(ScannerLineFramer, CrLfSplitBetweenReadsIsOneLineEnd)
{
    ScannerLineFramer framer;
    EXPECT_EQ(framer.feed("123\r"), std::vector<Line>{code("123")});
    EXPECT_EQ(framer.feed("\n456\r"), std::vector<Line>{code("456")});
    EXPECT_EQ(framer.feed("\n"), std::vector<Line>{});
}

// Without the reset, the leftover "999" would be prepended and the line would read "999123".
TEST(ScannerLineFramer, ResetDropsThePartialLine)
{
    ScannerLineFramer framer;
    framer.feed("999");
    framer.reset();
    EXPECT_EQ(framer.feed("123\n"), std::vector<Line>{code("123")});
}

// The constructor sets the no-read text and the length limit. "NOREAD" then becomes an ordinary
// code, 16 characters fit, and 17 are TooLong.
TEST(ScannerLineFramer, ConfiguredNoReadTextAndLength)
{
    ScannerLineFramer framer("ERR", 16);
    EXPECT_EQ(framer.feed("ERR\nNOREAD\n2403052407012345\n24030524070123451\n"),
              (std::vector<Line>{noRead(Reason::NoReadText), code("NOREAD"), code("2403052407012345"),
                                 noRead(Reason::TooLong)}));
}

// 64 blocks of 65536 bytes (4 MiB) with no line end yield nothing along the way. The LF then gives
// exactly one TooLong, and the next line is read normally.
TEST(ScannerLineFramer, EndlessLineIsOneNoRead)
{
    ScannerLineFramer framer;
    const std::string block(1 << 16, '5');
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(framer.feed(block).empty());
    EXPECT_EQ(framer.feed("\n12\n"), (std::vector<Line>{noRead(Reason::TooLong), code("12")}));
}

} // namespace

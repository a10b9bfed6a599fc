// Server line framing at the byte level.
#include "ServerLineFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One table row; `expected` lists every line a fresh framer must yield.
struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> expected;
};

TEST(ServerLineFramer, TableWholeAndByteByByte)
{
    // Unlike the scanner framer, only LF ends a line. Exactly one CR before it is removed, nothing
    // is trimmed, and binary bytes pass through. Only empty lines are dropped.
    const std::vector<Case> cases = {
        {"one line", "06:BARCODE\n", {"06:BARCODE"}},
        {"crlf", "06:BARCODE\r\n", {"06:BARCODE"}},
        {"only one cr removed", "01:x\r\r\n", {"01:x\r"}},
        {"two lines", "01:a\n02:b\n", {"01:a", "02:b"}},
        {"empty lines skipped", "\n\r\n\n", {}},
        {"cr alone is not a line end", "01:a\r02:b\n", {"01:a\r02:b"}},
        {"no line end yet", "06:BARC", {}},
        {"binary passes", std::string("07:\0\xff\n", 6), {std::string("07:\0\xff", 5)}},
    };
    // Each row uses two fresh framers, one fed whole and one byte by byte.
    for (const Case& c : cases) {
        ServerLineFramer whole;
        EXPECT_EQ(whole.feed(c.input), c.expected) << c.name;
        ServerLineFramer bytewise;
        std::vector<std::string> out;
        for (const char ch : c.input)
            for (std::string& line : bytewise.feed(std::string_view(&ch, 1)))
                out.push_back(std::move(line));
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

// With a limit of 8, only the first 8 bytes are kept, and everything up to the LF, including
// "yy\r", is dropped. The cut line still comes out only at its LF, and the next line is complete.
TEST(ServerLineFramer, OverlongLineIsCutAndTheNextOneIsWhole)
{
    ServerLineFramer framer(8);
    EXPECT_TRUE(framer.feed(std::string(100000, 'x')).empty());
    EXPECT_EQ(framer.feed("yy\r\n06:DB\n"), (std::vector<std::string>{"xxxxxxxx", "06:DB"}));
}

// Without the reset, the line would read "06:OLD06:NEW".
TEST(ServerLineFramer, ResetDropsThePartialLine)
{
    ServerLineFramer framer;
    framer.feed("06:OLD");
    framer.reset();
    EXPECT_EQ(framer.feed("06:NEW\n"), std::vector<std::string>{"06:NEW"});
}

} // namespace

// The package code codec: which texts are codes, what they decode to, and the check number.
#include "BarcodeCodec.h"
#include "FixedText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One table row: the input text (null is allowed), the result String2Struct should return, and the
// fields it should decode.
struct CodeCase {
    const char* text;
    int result;
    int year, month, day, quarterHour, machineNo, codeDigit, jobNumber, codeKind, extraNumber;
};

// Lets gtest show each parameter by its text; a null text is printed as "(null)" instead of being
// streamed.
void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << '"' << (c.text ? c.text : "(null)") << '"';
}

class StringToStruct : public ::testing::TestWithParam<CodeCase> {};

} // namespace

TEST_P(StringToStruct, DecodesFieldsAndResult)
{
    const CodeCase& c = GetParam();
    BarcodeFields f{};
    // From the rows: "2403152107312345" reads as year 24, month 03, day 15, quarter hour 21,
    // machine 07, code digit 3 and job 12345. Sixteen digits give kind 1, while eighteen give kind
    // 3 with the last two digits as extraNumber.
    EXPECT_EQ(String2Struct(c.text, f), c.result);
    EXPECT_EQ(f.jobNumber, c.jobNumber);
    // For a text that is no code, only the cleared job number is defined; the other fields are
    // left unchecked.
    if (c.jobNumber == 0 && c.result == BarcodeNotACode)
        return;
    // Range errors still decode every field: month 13 or 0, day 0 or 32 and quarter hour 96 are
    // rejected, while quarter hour 95 and machine 99 pass.
    EXPECT_EQ(f.year, c.year);
    EXPECT_EQ(f.month, c.month);
    EXPECT_EQ(f.day, c.day);
    EXPECT_EQ(f.quarterHour, c.quarterHour);
    EXPECT_EQ(f.machineNo, c.machineNo);
    EXPECT_EQ(f.codeDigit, c.codeDigit);
    EXPECT_EQ(f.codeKind, c.codeKind);
    EXPECT_EQ(f.extraNumber, c.extraNumber);
}

// 2403152107312345 has the check number 67.
INSTANTIATE_TEST_SUITE_P(Codes, StringToStruct, ::testing::Values(
    CodeCase{"2403152107312345", BarcodeOk, 24, 3, 15, 21, 7, 3, 12345, 1, 0},
    CodeCase{"240315210731234567", BarcodeOk, 24, 3, 15, 21, 7, 3, 12345, 3, 67},
    CodeCase{"240315210731234566", BarcodeCheckNumber, 24, 3, 15, 21, 7, 3, 12345, 3, 66},
    CodeCase{"0000000000000000" "98", BarcodeRange, 0, 0, 0, 0, 0, 0, 0, 3, 98},
    CodeCase{"9912319599999999", BarcodeOk, 99, 12, 31, 95, 99, 9, 99999, 1, 0},
    CodeCase{"2413152107312345", BarcodeRange, 24, 13, 15, 21, 7, 3, 12345, 1, 0},
    CodeCase{"2400152107312345", BarcodeRange, 24, 0, 15, 21, 7, 3, 12345, 1, 0},
    CodeCase{"2403002107312345", BarcodeRange, 24, 3, 0, 21, 7, 3, 12345, 1, 0},
    CodeCase{"2403322107312345", BarcodeRange, 24, 3, 32, 21, 7, 3, 12345, 1, 0},
    CodeCase{"2403159607312345", BarcodeRange, 24, 3, 15, 96, 7, 3, 12345, 1, 0},
    // Range and check both wrong: the range is reported.
    CodeCase{"241315210731234500", BarcodeRange, 24, 13, 15, 21, 7, 3, 12345, 3, 0},
    // A well-formed code with job 00000 is no package code to the caller.
    CodeCase{"2403152107300000", BarcodeOk, 24, 3, 15, 21, 7, 3, 0, 1, 0},
    CodeCase{"24031521073123A5", BarcodeNotACode, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    CodeCase{"24031521073123456", BarcodeNotACode, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    CodeCase{"2403152107312345678", BarcodeNotACode, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    CodeCase{"240315210731234", BarcodeNotACode, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    CodeCase{" 2403152107312345", BarcodeNotACode, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    CodeCase{"2403152107312345 ", BarcodeNotACode, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    CodeCase{"-403152107312345", BarcodeNotACode, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    CodeCase{"", BarcodeNotACode, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    CodeCase{nullptr, BarcodeNotACode, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

TEST(BarcodeCodec, NotACodeClearsAStaleJobNumber)
{
    BarcodeFields f{};
    f.jobNumber = 777;
    // "NOREAD" is no code, and decoding it must also zero the job number left in the struct by an
    // earlier call.
    EXPECT_NE(String2Struct("NOREAD", f), BarcodeOk);
    EXPECT_EQ(f.jobNumber, 0);
}

TEST(BarcodeCodec, CheckNumberMakesTheWholeCodeOneModulo97)
{
    // Checked with 128-bit arithmetic, independent of the digit-wise computation.
    for (const char* first16 : {"0000000000000000", "0000000000000001", "2403152107312345",
                                "9999999999999999", "1234567890123456", "0800000000000096"}) {
        // unsigned __int128 is a GCC and Clang extension; it holds the whole 16-digit number with
        // two more digits appended.
        unsigned __int128 n = 0;
        for (const char* p = first16; *p; ++p)
            n = n * 10 + static_cast<unsigned>(*p - '0');
        const int check = BarcodeCheckNumberOf(first16);
        EXPECT_GE(check, 1) << first16;
        EXPECT_LE(check, 98) << first16;
        // Appending the check number as two decimal digits (n * 100 + check) must leave a
        // remainder of 1 modulo 97, and the check is always between 1 and 98.
        EXPECT_EQ(static_cast<int>((n * 100 + static_cast<unsigned>(check)) % 97), 1) << first16;
    }
    EXPECT_EQ(BarcodeCheckNumberOf("2403152107312345"), 67);
    EXPECT_EQ(BarcodeCheckNumberOf("9999999999999999"), 12);
}

TEST(BarcodeCodec, ValidCodesRoundTrip)
{
    for (const char* text : {"2403152107312345", "240315210731234567", "0001010000100001",
                             "9912319599999999"}) {
        BarcodeFields f{};
        // Decoding and encoding again must give back the same text; for the eighteen-digit code
        // this means the recomputed check equals the stored one.
        ASSERT_EQ(String2Struct(text, f), BarcodeOk) << text;
        // Thirty-five bytes are enough: the guard test shows that Struct2String writes no more
        // than that.
        char out[35];
        Struct2String(out, f);
        EXPECT_STREQ(out, text);
    }
}

TEST(BarcodeCodec, Struct2StringWritesKindAndPadsFields)
{
    BarcodeFields f{};
    f.year = 7;
    f.month = 3;
    f.day = 5;
    f.quarterHour = 4;
    f.machineNo = 2;
    f.codeDigit = 1;
    f.jobNumber = 42;
    // Each field is zero-padded to its width: year 7 gives "07", machine 2 gives "02" and job 42
    // gives "00042". Kind 4 writes the same sixteen digits as kind 1.
    f.extraNumber = 11;  // kind 3 writes the check number, not this
    struct { int kind; const char* text; } cases[] = {
        {1, "0703050402100042"},
        {4, "0703050402100042"},
        {3, "070305040210004253"},
    };
    // For kind 3 the writer appends this computed 53, not the 11 in extraNumber.
    ASSERT_EQ(BarcodeCheckNumberOf("0703050402100042"), 53);
    for (const auto& c : cases) {
        f.codeKind = c.kind;
        char out[35];
        Struct2String(out, f);
        EXPECT_STREQ(out, c.text) << "kind " << c.kind;
    }
}

TEST(BarcodeCodec, Struct2StringStaysInsideItsBufferWithWildFields)
{
    BarcodeFields f{};
    // The expected "2300470000034567" shows how out-of-range values are written: year 123 keeps
    // "23", the negative month gives "00", day 2147483647 keeps "47", INT_MIN gives "00" and job
    // 1234567 keeps "34567".
    f.year = 123;
    f.month = -4;
    f.day = 2147483647;
    f.quarterHour = -2147483647 - 1;
    f.jobNumber = 1234567;
    f.codeKind = 3;
    fixedtext::set(f.codeText, "stale text that is much longer");
    char guard[40];
    std::memset(guard, 'x', sizeof guard);
    // Encoding into the record's own text, as callers do.
    Struct2String(f.codeText, f);
    EXPECT_EQ(std::strlen(f.codeText), 18u);
    EXPECT_EQ(std::string(f.codeText, 16), "2300470000034567");
    // Every byte after the eighteen digits is zero, so none of the longer stale text is left.
    for (std::size_t i = 18; i < sizeof f.codeText; ++i)
        EXPECT_EQ(f.codeText[i], 0) << i;
    Struct2String(guard, f);
    // guard is 40 bytes filled with 'x'; bytes 35 to 39 must stay untouched.
    EXPECT_EQ(std::string(guard + 35, 5), "xxxxx");
}

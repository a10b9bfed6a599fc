// Completion date from text, and package fields from PLC data.
#include "FixedText.h"
#include "ProductionRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Local time is Berlin for these cases (daylight saving included), whatever the host says.
class CompletionDate : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ"))
            savedTz = tz;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override
    {
        if (savedTz)
            setenv("TZ", savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> savedTz;
};

} // namespace

TEST_F(CompletionDate, ReadsTheDateFormsAsLocalTime)
{
    const struct {
        const char* text;
        int32_t expected;  // seconds since 1970 of the Berlin wall-clock time
    } cases[] = {
        {"05.03.07", 1173049200},             // 5 March 2007 00:00
        {"05.03.2007 14:30", 1173101400},     // with time
        {"05.03.07 14:30", 1173049200},       // 14 characters: time not read
        {"05.03.07 14:30:00", 1173101400},    // 16 or more: time after the short year
        {"05.03.2007", 1173049200},
        {"01.07.2020 12:00", 1593597600},     // summer time
        {"31.12.2024 23:45", 1735685100},
        {"05/03/07", 1173049200},             // separators are not checked
    };
    for (const auto& c : cases) {
        ProductionRecord r;
        EXPECT_EQ(r.SetCompletionDate(c.text), 1) << c.text;
        EXPECT_EQ(r.completionDate, c.expected) << c.text;
    }
}

TEST_F(CompletionDate, ShortTextIsRefusedAndLeavesTheField)
{
    for (const char* text : {"5.3.07", "", "05.03.0"}) {
        ProductionRecord r;
        r.completionDate = 4711;
        EXPECT_EQ(r.SetCompletionDate(text), 0) << text;
        EXPECT_EQ(r.completionDate, 4711);
    }
    ProductionRecord r;
    EXPECT_EQ(r.SetCompletionDate(nullptr), 0);
}

// The field is a signed 32-bit count of seconds; past either end a date used to wrap
// ("01.01.40" became a date in 1904).
TEST_F(CompletionDate, DatesOutsideTheFieldAreRefusedAndLeaveIt)
{
    for (const char* text : {"01.01.40", "01.01.2040", "19.01.2038 05:00", "13.12.1901 21:45", "01.01.1800"}) {
        ProductionRecord r;
        r.completionDate = 4711;
        EXPECT_EQ(r.SetCompletionDate(text), 0) << text;
        EXPECT_EQ(r.completionDate, 4711) << text;
    }
    const struct {
        const char* text;
        int32_t expected;
    } edges[] = {
        {"19.01.2038 04:14", 2147483640},   // 03:14 UTC, the last minute the field holds
        {"13.12.1901 21:46", -2147483640},  // 20:46 UTC, the first
    };
    for (const auto& c : edges) {
        ProductionRecord r;
        EXPECT_EQ(r.SetCompletionDate(c.text), 1) << c.text;
        EXPECT_EQ(r.completionDate, c.expected) << c.text;
    }
    EXPECT_TRUE(ProductionRecord::CompletionDateFits(2147483647LL));
    EXPECT_FALSE(ProductionRecord::CompletionDateFits(2147483648LL));
    EXPECT_TRUE(ProductionRecord::CompletionDateFits(-2147483648LL));
    EXPECT_FALSE(ProductionRecord::CompletionDateFits(-2147483649LL));
}

TEST(DecodeTimeCode, SplitsThePaddedPlcNumber)
{
    const struct {
        int quarterHour;
        int32_t number;
        int currentYear;
        int year, month, day, machineNo;
        const char* codeText;
    } cases[] = {
        // five significant digits: pairs 00 03 12 07, year from the clock
        {40, 31207, 2024, 24, 3, 12, 7, "2403124007000000"},
        {95, 25061503, 2024, 25, 6, 15, 3, "2506159503000000"},
        {0, 0, 2100, 0, 0, 0, 0, "0000000000000000"},
    };
    for (const auto& c : cases) {
        BarcodeFields f{};
        f.codeKind = 3;
        DecodeTimeCode(c.quarterHour, c.number, c.currentYear, f);
        EXPECT_EQ(f.year, c.year) << c.number;
        EXPECT_EQ(f.month, c.month) << c.number;
        EXPECT_EQ(f.day, c.day) << c.number;
        EXPECT_EQ(f.machineNo, c.machineNo) << c.number;
        EXPECT_EQ(f.quarterHour, c.quarterHour) << c.number;
        EXPECT_EQ(f.codeKind, 4);
        EXPECT_EQ(fixedtext::str(f.codeText), c.codeText) << c.number;
    }
}

TEST(DecodeTimeCode, KeepsJobFieldsInTheCodeText)
{
    BarcodeFields f{};
    f.codeDigit = 2;
    f.jobNumber = 12345;
    DecodeTimeCode(8, -1, 2024, f);  // out-of-range PLC data stays inside the fields' widths
    EXPECT_EQ(std::string(f.codeText).size(), 16u);
    EXPECT_EQ(std::string(f.codeText).substr(11), "12345");
    EXPECT_EQ(f.codeText[10], '2');
}

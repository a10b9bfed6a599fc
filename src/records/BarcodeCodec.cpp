/*
 * Converts package codes between their digit text and BarcodeFields. String2Struct takes only a
 * text made wholly of 16 or 18 digits, slices it into fields, then checks the date parts and, for
 * 18 digits, the check number. Struct2String writes the fields back and derives the check number
 * from the 16 digits it has just written.
 */
#include "BarcodeCodec.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kShortCode = 16;
constexpr std::size_t kLongCode = 18;
constexpr std::size_t kTextSize = sizeof(BarcodeFields::codeText);

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Number of leading digits of text, counting no further than limit.
std::size_t digitRun(const char* text, std::size_t limit)
{
    std::size_t n = 0;
    while (n < limit && isDigit(text[n]))
        ++n;
    return n;
}

int digitsAt(const char* text, std::size_t at, std::size_t width)
{
    int v = 0;
    for (std::size_t i = at; i < at + width; ++i)
        v = v * 10 + (text[i] - '0');
    return v;
}

// Writes v as exactly `width` digits: its low digits, zeros for a negative value.
char* putDigits(char* out, int v, std::size_t width)
{
    unsigned u = v < 0 ? 0u : static_cast<unsigned>(v);
    // Fills from the right, so only the low digits survive: year 2024 at width 2 becomes 24.
    for (std::size_t i = width; i-- > 0;) {
        out[i] = static_cast<char>('0' + u % 10);
        u /= 10;
    }
    return out + width;
}

} // namespace

int BarcodeCheckNumberOf(const char* first16)
{
    // Horner's rule modulo 97: no intermediate value grows past a few thousand.
    const std::size_t n = digitRun(first16, kShortCode);
    unsigned rest = 0;
    for (std::size_t i = 0; i < n; ++i)
        rest = (rest * 10 + static_cast<unsigned>(first16[i] - '0')) % 97;
    // rest is the 16-digit number modulo 97; shifting it two digits and subtracting from 98 gives
    // 2..98. For 0000000000000001: rest 1, 100 % 97 = 3, result 95.
    return static_cast<int>(98 - rest * 100 % 97);
}

int String2Struct(const char* text, BarcodeFields& fields)
{
    // The limit of 19 makes a 19-digit run count as too long rather than pass as 18. A null text
    // gives 0 digits, so the next test stops before reading it.
    const std::size_t digits = text ? digitRun(text, kLongCode + 1) : 0;
    if ((digits != kShortCode && digits != kLongCode) || text[digits] != '\0') {
        fields.jobNumber = 0;
        return BarcodeNotACode;
    }
    fields.year = digitsAt(text, 0, 2);
    fields.month = digitsAt(text, 2, 2);
    fields.day = digitsAt(text, 4, 2);
    fields.quarterHour = digitsAt(text, 6, 2);
    fields.machineNo = digitsAt(text, 8, 2);
    fields.codeDigit = digitsAt(text, 10, 1);
    fields.jobNumber = digitsAt(text, 11, 5);
    fields.codeKind = digits == kLongCode ? 3 : 1;
    fields.extraNumber = digits == kLongCode ? digitsAt(text, 16, 2) : 0;

    // The fields stay filled when this check fails, and day is checked only against 31.
    if (fields.month < 1 || fields.month > 12 || fields.day < 1 || fields.day > 31
        || fields.quarterHour > 95)
        return BarcodeRange;
    if (digits == kLongCode && fields.extraNumber != BarcodeCheckNumberOf(text))
        return BarcodeCheckNumber;
    return BarcodeOk;
}

void Struct2String(char* text, const BarcodeFields& fields)
{
    char code[kTextSize] = {};
    char* p = code;
    p = putDigits(p, fields.year, 2);
    p = putDigits(p, fields.month, 2);
    p = putDigits(p, fields.day, 2);
    p = putDigits(p, fields.quarterHour, 2);
    p = putDigits(p, fields.machineNo, 2);
    p = putDigits(p, fields.codeDigit, 1);
    p = putDigits(p, fields.jobNumber, 5);
    if (fields.codeKind == 3)
        putDigits(p, BarcodeCheckNumberOf(code), 2);
    // Built aside first: callers may pass the codeText of the very record they encode.
    std::memcpy(text, code, kTextSize);
}

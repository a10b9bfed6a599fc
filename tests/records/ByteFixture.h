#pragma once
// Hand-built byte images for the record and state-block tests, written straight from the
// byte tables rather than through the code under test.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ByteFixture {
    std::vector<uint8_t> bytes;

    ByteFixture& u8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    ByteFixture& le32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    ByteFixture& raw(std::string_view s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Text zero-padded to a fixed width.
    ByteFixture& text(std::string_view s, std::size_t width)
    {
        raw(s);
        bytes.insert(bytes.end(), width - s.size(), 0);
        return *this;
    }
    ByteFixture& append(const ByteFixture& other)
    {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
    std::string str() const { return std::string(bytes.begin(), bytes.end()); }
};

// One package entry image, field by field in stored order.
struct EntryImage {
    int32_t quarterHour = 21, year = 24, month = 3, day = 15, machineNo = 27, codeDigit = 3;
    int32_t codeKind = 3, extraNumber = 67, jobNumber = 12345, sequenceNo = 1;
    uint8_t checkSumUsed = 1;
    std::string batch = "B123456789";
    std::string codeText = "240315212731234567";
    int32_t packageCount = 1, done = 1;

    ByteFixture bytes() const
    {
        ByteFixture f;
        for (int32_t v : {quarterHour, year, month, day, machineNo, codeDigit, codeKind,
                          extraNumber, jobNumber, sequenceNo})
            f.le32(static_cast<uint32_t>(v));
        f.u8(checkSumUsed).text(batch, 32).text(codeText, 35);
        f.le32(static_cast<uint32_t>(packageCount)).le32(static_cast<uint32_t>(done));
        return f;
    }
};

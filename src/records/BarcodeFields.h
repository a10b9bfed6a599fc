#pragma once
// One package code split into its fields. Fixed 116-byte layout: stored byte for byte in
// stack lists and the state file and handed to the database, M600 and label components.
#include <array>
#include <cstddef>
#include <cstdint>

struct BarcodeFields {
    int32_t quarterHour = 0;  // digits 7-8, 0..95
    int32_t year = 0;         // digits 1-2
    int32_t month = 0;        // digits 3-4
    int32_t day = 0;          // digits 5-6
    int32_t machineNo = 0;    // digits 9-10, producing machine
    int32_t codeDigit = 0;    // digit 11
    int32_t codeKind = 0;     // 1: 16 digits, 3: 18 digits, 4: built from PLC data
    int32_t extraNumber = 0;  // digits 17-18
    int32_t jobNumber = 0;    // digits 12-16; 0 = not a package code
    int32_t sequenceNo = 0;   // given by CPrintList::Add
    char checkSumUsed = 0;    // low byte of UseCheckSum at intake
    char batch[32] = {};      // batch number (Charge), 10 characters when set
    char codeText[35] = {};   // the code text, 16 or 18 digits
    int32_t packageCount = 0; // packages this entry stands for
    int32_t done = 0;         // 0 open, non-zero marked and counted

    static constexpr std::size_t kSize = 116;
    using Bytes = std::array<uint8_t, kSize>;

    // Explicit little-endian image, as stored in files and handed to components.
    Bytes encode() const;
    static BarcodeFields decode(const uint8_t* bytes); // reads kSize bytes
};

static_assert(sizeof(BarcodeFields) == 116);
static_assert(offsetof(BarcodeFields, quarterHour) == 0);
static_assert(offsetof(BarcodeFields, year) == 4);
static_assert(offsetof(BarcodeFields, month) == 8);
static_assert(offsetof(BarcodeFields, day) == 12);
static_assert(offsetof(BarcodeFields, machineNo) == 16);
static_assert(offsetof(BarcodeFields, codeDigit) == 20);
static_assert(offsetof(BarcodeFields, codeKind) == 24);
static_assert(offsetof(BarcodeFields, extraNumber) == 28);
static_assert(offsetof(BarcodeFields, jobNumber) == 32);
static_assert(offsetof(BarcodeFields, sequenceNo) == 36);
static_assert(offsetof(BarcodeFields, checkSumUsed) == 40);
static_assert(offsetof(BarcodeFields, batch) == 41);
static_assert(offsetof(BarcodeFields, codeText) == 73);
static_assert(offsetof(BarcodeFields, packageCount) == 108);
static_assert(offsetof(BarcodeFields, done) == 112);

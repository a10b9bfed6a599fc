// Byte images of the fixed records: what components and files see.
#include "ByteFixture.h"

#include "BarcodeFields.h"
#include "FixedText.h"
#include "InkJetParams.h"
#include "ProductionRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

// Turns an encoded array into a vector so it can be compared with ByteFixture bytes and read with
// le32At.
template <std::size_t N>
std::vector<uint8_t> vec(const std::array<uint8_t, N>& a)
{
    return {a.begin(), a.end()};
}

// Reads a little-endian int32. The top byte is widened to uint32 before the shift by 24, so a byte
// of 0x80 or more does not overflow a signed int.
int32_t le32At(const std::vector<uint8_t>& b, std::size_t at)
{
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16
                                | static_cast<uint32_t>(b[at + 3]) << 24);
}

// Every byte distinct enough that a field read from the wrong place shows.
template <std::size_t N>
std::array<uint8_t, N> pattern()
{
    // Since 7 and 256 share no factor, i * 7 + 1 taken modulo 256 repeats no value within any 256
    // consecutive bytes.
    std::array<uint8_t, N> a{};
    for (std::size_t i = 0; i < N; ++i)
        a[i] = static_cast<uint8_t>(i * 7 + 1);
    return a;
}

} // namespace

TEST(BarcodeFieldsLayout, EncodesAndDecodesTheHandBuiltImage)
{
    EntryImage image;
    image.sequenceNo = -2;
    // Every byte of 0x01020304 differs, so a swapped byte order would show in the image.
    image.packageCount = 0x01020304;
    const ByteFixture expected = image.bytes();
    ASSERT_EQ(expected.bytes.size(), BarcodeFields::kSize);

    BarcodeFields f;
    f.quarterHour = 21;
    f.year = 24;
    f.month = 3;
    f.day = 15;
    f.machineNo = 27;
    f.codeDigit = 3;
    f.codeKind = 3;
    f.extraNumber = 67;
    f.jobNumber = 12345;
    f.sequenceNo = -2;
    f.checkSumUsed = 1;
    fixedtext::set(f.batch, "B123456789");
    fixedtext::set(f.codeText, "240315212731234567");
    f.packageCount = 0x01020304;
    f.done = 1;
    // The expected image comes from the fixture built by hand. Encoding the fields set above must
    // reproduce it byte for byte, and decoding it must give those fields back.
    EXPECT_EQ(vec(f.encode()), expected.bytes);

    const BarcodeFields d = BarcodeFields::decode(expected.bytes.data());
    EXPECT_EQ(d.sequenceNo, -2);
    EXPECT_EQ(d.jobNumber, 12345);
    EXPECT_EQ(fixedtext::str(d.batch), "B123456789");
    EXPECT_EQ(fixedtext::str(d.codeText), "240315212731234567");
    EXPECT_EQ(d.packageCount, 0x01020304);
    EXPECT_EQ(d.done, 1);
}

TEST(BarcodeFieldsLayout, ArbitraryImageSurvivesDecodeEncode)
{
    // Unterminated texts included: files are carried byte for byte.
    const auto image = pattern<BarcodeFields::kSize>();
    EXPECT_EQ(BarcodeFields::decode(image.data()).encode(), image);
}

TEST(MachineRecordLayout, FieldsSitAtTheirOffsets)
{
    const auto image = pattern<MachineRecord::kSize>();
    const MachineRecord m = MachineRecord::decode(image.data());
    // Decoding and re-encoding the pattern gives the same bytes, so no byte is dropped or moved.
    EXPECT_EQ(m.encode(), image);

    MachineRecord r;
    r.machineNumber = 7;
    r.noStandardText = 1;
    fixedtext::set(r.name, "Tessano 7");
    fixedtext::set(r.standardText2, "Std2");
    const auto b = vec(r.encode());
    // Machine number at offset 4, the flag at 24, the name text from 28 and the second standard
    // text from 252. Each text is checked together with its terminating zero.
    EXPECT_EQ(le32At(b, 4), 7);
    EXPECT_EQ(le32At(b, 24), 1);
    EXPECT_EQ(std::memcmp(b.data() + 28, "Tessano 7\0", 10), 0);
    EXPECT_EQ(std::memcmp(b.data() + 252, "Std2\0", 5), 0);
}

TEST(InkJetParamsLayout, DefaultsAndMachineRecordAtTheirOffsets)
{
    InkJetParams p;
    p.port = 3;
    p.PlateSpeed = -2;
    p.machine.machineNumber = 12;
    const auto b = vec(p.encode());
    ASSERT_EQ(b.size(), InkJetParams::kSize);
    // The first four bytes hold port and PlateSpeed. The speed of -2 appears as 0xFE 0xFF at bytes
    // 2 and 3, that is, 16-bit little-endian.
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 0xFE);
    EXPECT_EQ(b[3], 0xFF);
    EXPECT_EQ(le32At(b, 4), 1);    // BarCode Weight
    EXPECT_EQ(le32At(b, 8), 1);    // BarCode Option
    // The embedded MachineRecord starts at offset 12, so its machine number, which sits at its own
    // offset 4, lands at 16.
    EXPECT_EQ(le32At(b, 16), 12);  // machine number inside the MachineRecord
    EXPECT_EQ(le32At(b, 328), 0);  // spray head
    EXPECT_EQ(le32At(b, 332), 10);
    EXPECT_EQ(le32At(b, 336), 100);
    EXPECT_EQ(le32At(b, 340), 3);
    EXPECT_EQ(le32At(b, 344), 10);
}

TEST(ProductionRecordLayout, ConstructorWritesDefaultsAndLeavesUnclearedBytes)
{
    alignas(ProductionRecord) unsigned char storage[ProductionRecord::kSize];
    std::memset(storage, 0xAB, sizeof storage);
    // Placement new over storage filled with 0xAB shows which bytes the constructor writes. Bytes
    // it leaves alone keep 0xAB. Every other byte is zero except 'D' and 'R' at 684–685, 1 at 728
    // and 768, and 'W' at 776.
    const ProductionRecord* r = new (storage) ProductionRecord;

    const auto untouched = [](std::size_t i) {
        return (i >= 272 && i < 288) || (i >= 621 && i < 684) || (i >= 686 && i < 692)
            || (i >= 934 && i < 936) || i >= 978;
    };
    for (std::size_t i = 0; i < sizeof storage; ++i) {
        uint8_t expected = untouched(i) ? 0xAB : 0;
        if (i == 684)
            expected = 'D';
        else if (i == 685)
            expected = 'R';
        else if (i == 728 || i == 768)
            expected = 1;
        else if (i == 776)
            expected = 'W';
        EXPECT_EQ(storage[i], expected) << "byte " << i;
    }
    // The encoded image is the record as it lies in memory, uncleared bytes included.
    const auto image = r->encode();
    // encode copies the record as it lies in memory, so even the bytes the constructor left alone
    // appear in the image.
    EXPECT_EQ(std::memcmp(image.data(), storage, sizeof storage), 0);
}

TEST(ProductionRecordLayout, NamedFieldsSitAtTheirOffsets)
{
    const auto image = pattern<ProductionRecord::kSize>();
    ProductionRecord r;
    ProductionRecord::decode(image.data(), r);
    EXPECT_EQ(r.encode(), image);

    r.jobNumber = 12345;
    r.completionDate = -1;
    fixedtext::set(r.articleNumber, "A-1");
    fixedtext::set(r.columnTexts[4], "col5");
    r.shelfLifeUnit = '2';
    r.platesPerPackage = 25;
    r.packagesPerPallet = 30;
    r.barcode.jobNumber = 54321;
    r.reserved972 = 9;
    r.reserved976 = -3;
    const auto b = vec(r.encode());
    EXPECT_EQ(le32At(b, 0), 12345);
    EXPECT_EQ(le32At(b, 36), -1);
    EXPECT_EQ(std::memcmp(b.data() + 104, "A-1\0", 4), 0);
    // Column texts start at 392 with a stride of 32 bytes, so column index 4 begins at 520.
    EXPECT_EQ(std::memcmp(b.data() + 392 + 4 * 32, "col5\0", 5), 0);
    EXPECT_EQ(b[684], '2');
    EXPECT_EQ(le32At(b, 696), 25);
    EXPECT_EQ(le32At(b, 700), 30);
    // The embedded barcode starts at 808, and its job number sits 32 bytes into it.
    EXPECT_EQ(le32At(b, 808 + 32), 54321);
    EXPECT_EQ(le32At(b, 972), 9);
    // reserved976 takes two bytes, -3 as 0xFD 0xFF, so byte 978 still holds the decoded pattern.
    EXPECT_EQ(b[976], 0xFD);
    EXPECT_EQ(b[977], 0xFF);
    EXPECT_EQ(b[978], image[978]);  // padding carried as it was
}

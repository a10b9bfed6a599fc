// The stack-list block of the state file: hand-built blocks load as written and store back
// byte for byte; damaged blocks reset the list and never read or allocate past the data.
#include "ByteFixture.h"

#include "CPrintList.h"
#include "FixedText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The defaults describe the well-formed block; each test changes only the field it is about.
struct BlockSpec {
    uint32_t version = 0x03010000;
    int32_t count = 2;
    std::string articleNumber = "ART-4711\r\n";
    // 0xDC is a single Latin-1 byte, so the text must load without any UTF-8 decoding.
    std::string articleText = "Platte \xDC 0,30\r\n";  // Latin-1, as the station writes it
    std::string connectionCode = "usr\r\n";
    bool withEntries = true;
};

EntryImage firstEntry()
{
    EntryImage e;
    e.sequenceNo = 5;
    e.machineNo = 27;
    e.packageCount = 2;
    e.done = 1;
    return e;
}

// The second entry differs from the first in the ways that matter when storing: its batch is
// empty, it has kind 1 with a 16-digit code and no extra number, and it is not done.
EntryImage secondEntry()
{
    EntryImage e;
    e.sequenceNo = 9;
    e.machineNo = 3;
    e.quarterHour = 22;
    e.batch = "";
    e.codeKind = 1;
    e.extraNumber = 0;
    e.codeText = "2403152203312345";
    e.done = 0;
    return e;
}

ByteFixture block(const BlockSpec& s = {})
{
    ByteFixture f;
    // Layout: a one-byte length, then the 22-character header text, then version, pallet code and
    // entry count as little-endian 32-bit values.
    f.u8(22).raw("Print List for Tessano").le32(s.version);
    f.le32(static_cast<uint32_t>(-42)).le32(static_cast<uint32_t>(s.count));
    // Six more 32-bit values, checked by the first test as platesPerPackage, packagesPerPallet,
    // format2, format1 and jobNumber; the sixth value, 3, is not checked by any test.
    f.le32(25).le32(30).le32(1030).le32(800).le32(12345).le32(3);
    f.raw(s.articleNumber).raw(s.articleText);
    // The 76 reserved bytes are numbered 1 to 76, so each position can be recognised and none of
    // them looks like a hand-over tag.
    for (int i = 0; i < 76; ++i)
        f.u8(static_cast<uint8_t>(i + 1));
    f.raw(s.connectionCode);
    // Entries come last, with nothing after them; a version 3.0 block ends after the connection
    // code.
    if (s.withEntries)
        f.append(firstEntry().bytes()).append(secondEntry().bytes());
    return f;
}

CPrintList::LoadResult load(CPrintList& list, const ByteFixture& f, std::size_t& pos)
{
    return list.Load(f.bytes.data(), f.bytes.size(), pos);
}

// A list that clearly holds something, so that a reset shows.
void giveContent(CPrintList& list)
{
    BarcodeFields f{};
    f.jobNumber = 999;
    f.day = 1;
    f.month = 1;
    f.packageCount = 1;
    // Adds one package, so entries and entryCount are non-zero; the checks in expectReset show
    // whether they were cleared.
    list.Add(f, 0, 0);
    list.palletCode = 17;
    fixedtext::set(list.articleText, "old");
}

// These are the fields a reset must clear; articleNumber is not among them, and the header test
// checks that it is kept.
void expectReset(const CPrintList& list)
{
    EXPECT_TRUE(list.entries.empty());
    EXPECT_EQ(list.entryCount, 0);
    EXPECT_EQ(list.jobNumber, 0u);
    EXPECT_EQ(list.palletCode, 0);
    EXPECT_TRUE(fixedtext::empty(list.articleText));
}

} // namespace

TEST(PrintListStore, HandBuiltBlockLoadsAsWrittenAndStoresBackIdentical)
{
    // The block follows a version line; Load starts at pos and on success advances it to the end
    // of the block.
    const std::string versionLine = "Tessano Version 1.0 \r\n";
    ByteFixture file;
    file.raw(versionLine).append(block());

    CPrintList list;
    // These fields are not part of the block; they are set so the checks can show that Load leaves
    // them alone.
    fixedtext::set(list.ticketTitle, "Titel");
    fixedtext::set(list.ticketFooter, "Fuss");
    list.stationMark = 'W';
    list.handedOver = 1;
    list.lastSequenceNo = 3;
    giveContent(list);
    // Zero here lets Load take the machine number from the first entry: 27 gives 7, and in the
    // round-trip test 45 gives 5.
    list.machineNumber = 0;

    std::size_t pos = versionLine.size();
    ASSERT_EQ(load(list, file, pos), CPrintList::LoadResult::Loaded);
    EXPECT_EQ(pos, file.bytes.size());

    EXPECT_EQ(list.palletCode, -42);
    EXPECT_EQ(list.entryCount, 2);
    EXPECT_EQ(list.platesPerPackage, 25);
    EXPECT_EQ(list.packagesPerPallet, 30);
    EXPECT_EQ(list.format2, 1030u);
    EXPECT_EQ(list.format1, 800u);
    EXPECT_EQ(list.jobNumber, 12345u);
    EXPECT_EQ(fixedtext::str(list.articleNumber), "ART-4711");
    EXPECT_EQ(fixedtext::str(list.articleText), "Platte \xDC 0,30");
    EXPECT_EQ(fixedtext::str(list.connectionCode), "usr");
    EXPECT_EQ(list.reserved[0], 1);
    EXPECT_EQ(list.reserved[75], 76);
    // handedOver was 1 before the load and must be 0 afterwards.
    EXPECT_EQ(list.handedOver, 0);
    EXPECT_EQ(list.machineNumber, 7u);  // 27 reduced, from the first entry
    // lastSequenceNo is raised from 3 to 9, the second entry's number.
    EXPECT_EQ(list.lastSequenceNo, 9);  // new packages must not reuse loaded numbers
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].sequenceNo, 5);
    EXPECT_EQ(list.entries[0].packageCount, 2);
    EXPECT_EQ(list.entries[1].quarterHour, 22);
    EXPECT_EQ(fixedtext::str(list.entries[1].codeText), "2403152203312345");
    // not part of the block
    EXPECT_EQ(fixedtext::str(list.ticketTitle), "Titel");
    EXPECT_EQ(fixedtext::str(list.ticketFooter), "Fuss");
    EXPECT_EQ(list.stationMark, 'W');

    std::string stored = versionLine;
    list.Store(stored);
    // Store appends to the string, so after the version line the bytes must equal the hand-built
    // file.
    EXPECT_EQ(stored, file.str());
}

// A process that ends between handing the list over and emptying the state file must find
// the same id after the restart; a block from before the id behaves as it always did.
TEST(PrintListStore, HandOverIdTravelsInTheReservedBlock)
{
    std::size_t pos = 0;
    CPrintList untagged;
    ASSERT_EQ(load(untagged, block(), pos), CPrintList::LoadResult::Loaded);
    // The tag is absent and the key is empty, because the reserved bytes are 1, 2, 3 and so on.
    EXPECT_FALSE(untagged.hasHandOverId());  // reserved bytes 1, 2, 3 ... are not the tag
    EXPECT_EQ(untagged.handOverKey(), "");

    CPrintList::HandOverId id{};
    // Fills the id with distinct non-zero bytes, multiples of 0x11, so any byte moved to the wrong
    // place shows up.
    for (std::size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<uint8_t>(0x11 * (i + 1));
    CPrintList stamped;
    pos = 0;
    ASSERT_EQ(load(stamped, block(), pos), CPrintList::LoadResult::Loaded);
    ASSERT_TRUE(stamped.setHandOverId(id));
    std::string bytes;
    stamped.Store(bytes);

    // Only the 20 bytes of tag and id differ from the block as loaded.
    const std::string original = block().str();
    ASSERT_EQ(bytes.size(), original.size());
    // The reserved block starts just after the CRLF that ends the article text.
    const std::size_t reservedAt = original.find("\r\n", original.find("Platte")) + 2;
    // The tag takes the first four of the 20 changed bytes.
    EXPECT_EQ(bytes.substr(reservedAt, 4), "TKEY");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i < reservedAt || i >= reservedAt + 20) {
            ASSERT_EQ(bytes[i], original[i]) << "byte " << i;
        }
    }

    CPrintList reloaded;
    pos = 0;
    ASSERT_EQ(reloaded.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pos),
              CPrintList::LoadResult::Loaded);
    EXPECT_EQ(reloaded.handOverId(), id);
    EXPECT_EQ(reloaded.handOverKey(), stamped.handOverKey());
    // reserved[20] holds 21, the first byte after the tag and id, unchanged.
    EXPECT_EQ(reloaded.reserved[20], 21);  // the rest of the block as it was
}

TEST(PrintListStore, MachineNumberAlreadySetIsKept)
{
    CPrintList list;
    list.machineNumber = 4;
    std::size_t pos = 0;
    ASSERT_EQ(load(list, block(), pos), CPrintList::LoadResult::Loaded);
    EXPECT_EQ(list.machineNumber, 4u);
}

// From the table, blocks of version 3.1 and above, including 3.2 and 4.0, carry entries; 3.0 loads
// without entries; anything below 3.0 resets.
TEST(PrintListStore, EntriesOnlyFromVersion31On)
{
    const struct {
        uint32_t version;
        bool withEntries;
        CPrintList::LoadResult result;
        std::size_t entries;
    } cases[] = {
        {0x03010000, true, CPrintList::LoadResult::Loaded, 2},
        {0x0302FFFF, true, CPrintList::LoadResult::Loaded, 2},
        {0x04000000, true, CPrintList::LoadResult::Loaded, 2},
        {0x03000000, false, CPrintList::LoadResult::Loaded, 0},
        {0x02FF0000, true, CPrintList::LoadResult::Reset, 0},
        {0x00000000, true, CPrintList::LoadResult::Reset, 0},
    };
    for (const auto& c : cases) {
        BlockSpec shape;
        shape.version = c.version;
        shape.withEntries = c.withEntries;
        const ByteFixture f = block(shape);
        CPrintList list;
        giveContent(list);
        std::size_t pos = 0;
        EXPECT_EQ(load(list, f, pos), c.result) << std::hex << c.version;
        EXPECT_EQ(list.entries.size(), c.entries) << std::hex << c.version;
        // entryCount follows the entries actually read, so a 3.0 block whose stored count is 2
        // still gives 0.
        EXPECT_EQ(list.entryCount, static_cast<int32_t>(c.entries));
        if (c.result == CPrintList::LoadResult::Loaded) {
            EXPECT_EQ(pos, f.bytes.size());
            EXPECT_EQ(list.jobNumber, 12345u);
        } else {
            // A reset leaves pos where it started.
            EXPECT_EQ(pos, 0u);
            expectReset(list);
        }
    }
}

TEST(PrintListStore, EmptyListEndsTheBlockAfterItsCount)
{
    CPrintList stored;
    stored.palletCode = -42;
    stored.jobNumber = 555;
    fixedtext::set(stored.articleNumber, "X");
    std::string bytes;
    stored.Store(bytes);
    // Every item is written even for an empty list.
    ASSERT_EQ(bytes.size(), 1 + 22 + 9 * 4 + 3 + 2 + 76 + 2u);

    CPrintList list;
    giveContent(list);
    list.handedOver = 1;
    std::size_t pos = 0;
    // Only the length byte, header, version, pallet code and count are given. A count of zero ends
    // the block there, so the result is Loaded.
    ASSERT_EQ(list.Load(reinterpret_cast<const uint8_t*>(bytes.data()), 1 + 22 + 4 * 3, pos),
              CPrintList::LoadResult::Loaded);
    EXPECT_EQ(pos, 1 + 22 + 4 * 3u);
    EXPECT_EQ(list.palletCode, -42);
    EXPECT_EQ(list.entryCount, 0);
    EXPECT_TRUE(list.entries.empty());
    EXPECT_EQ(list.handedOver, 0);
    // jobNumber and articleText lie past the count and are not read, so they keep giveContent's
    // values.
    EXPECT_EQ(list.jobNumber, 999u);  // not read
    EXPECT_EQ(fixedtext::str(list.articleText), "old");
}

TEST(PrintListStore, ForeignHeaderResetsTheList)
{
    const ByteFixture good = block();
    const auto patched = [&](std::size_t at, uint8_t v) {
        ByteFixture f = good;
        f.bytes[at] = v;
        return f;
    };
    // Patches the header in turn: its last character (offset 22), its first character (offset 1),
    // and the length byte set to 21, 0 and 0xFF.
    for (const ByteFixture& f : {patched(22, 'x'), patched(1, 'p'), patched(0, 21),
                                 patched(0, 0), patched(0, 0xFF)}) {
        CPrintList list;
        giveContent(list);
        fixedtext::set(list.articleNumber, "kept");
        std::size_t pos = 0;
        EXPECT_EQ(load(list, f, pos), CPrintList::LoadResult::Reset);
        EXPECT_EQ(pos, 0u);
        expectReset(list);
        EXPECT_EQ(fixedtext::str(list.articleNumber), "kept");  // Reset keeps it
    }
}

TEST(PrintListStore, LongerHeaderStringWithTheRightStartIsAccepted)
{
    ByteFixture f;
    // A length of 25 with a header text that starts with the expected 22 characters is accepted.
    f.u8(25).raw("Print List for Tessano v2");
    const ByteFixture rest = block();
    // Skips the 23 bytes of the original length byte and header, then appends the rest of the
    // block unchanged.
    f.bytes.insert(f.bytes.end(), rest.bytes.begin() + 23, rest.bytes.end());
    CPrintList list;
    std::size_t pos = 0;
    EXPECT_EQ(load(list, f, pos), CPrintList::LoadResult::Loaded);
    EXPECT_EQ(list.entryCount, 2);
}

TEST(PrintListStore, EveryTruncationResetsWithoutReadingPastTheEnd)
{
    const ByteFixture full = block();
    // Every prefix shorter than the full block, including an empty one, gives Truncated, leaves
    // pos at 0 and resets the list.
    for (std::size_t len = 0; len < full.bytes.size(); ++len) {
        // An exact-size copy lets the sanitizer catch any read beyond `len`.
        const std::vector<uint8_t> prefix(full.bytes.begin(), full.bytes.begin() + len);
        CPrintList list;
        giveContent(list);
        std::size_t pos = 0;
        EXPECT_EQ(list.Load(prefix.data(), prefix.size(), pos), CPrintList::LoadResult::Truncated)
            << "length " << len;
        EXPECT_EQ(pos, 0u);
        expectReset(list);
    }
}

TEST(PrintListStore, EntryCountBeyondTheDataNeverAllocates)
{
    // Tries one more entry than the data holds, INT_MAX, -1 and INT_MIN; each gives Truncated and
    // a reset instead of a large allocation.
    for (int32_t count : {3, 0x7FFFFFFF, -1, static_cast<int32_t>(0x80000000)}) {
        BlockSpec shape;
        shape.count = count;
        CPrintList list;
        giveContent(list);
        std::size_t pos = 0;
        EXPECT_EQ(load(list, block(shape), pos), CPrintList::LoadResult::Truncated) << count;
        expectReset(list);
    }
}

TEST(PrintListStore, TextLinesWithinTheirLimits)
{
    // Article number and connection code fields hold 31 characters and the article text 63. A
    // 32-character article number is still read and cut to 31, but a 32-character connection code
    // is already too long.
    const std::string s31(31, 'a'), s32(32, 'b'), s63(63, 'c'), s64(64, 'd');
    const struct {
        const char* what;
        BlockSpec shape;
        bool loads;
        std::string number, text, connection;
    } cases[] = {
        {"full lengths", {.articleNumber = s31 + "\r\n", .articleText = s63 + "\r\n",
                          .connectionCode = s31 + "\r\n"}, true, s31, s63, s31},
        // At the read limit: kept as far as the field holds.
        {"at limit", {.articleNumber = s32 + "\r\n", .articleText = s64 + "\r\n"}, true,
         s32.substr(0, 31), s64.substr(0, 63), "usr"},
        {"bare line feeds", {.articleNumber = "A\n", .articleText = "\n",
                             .connectionCode = "u\n"}, true, "A", "", "u"},
        {"carriage return kept inside", {.articleNumber = "A\rB\r\n"}, true, "A\rB",
         "Platte \xDC 0,30", "usr"},
        {"zero byte ends the text", {.articleNumber = std::string("AB\0CD\r\n", 7)}, true, "AB",
         "Platte \xDC 0,30", "usr"},
        // Beyond the limit the block is damaged, not silently shifted.
        {"number too long", {.articleNumber = s32 + "x\r\n"}, false, "", "", ""},
        {"text too long", {.articleText = s64 + "x\r\n"}, false, "", "", ""},
        {"connection too long", {.connectionCode = s32 + "\r\n"}, false, "", "", ""},
    };
    for (const auto& c : cases) {
        CPrintList list;
        giveContent(list);
        std::size_t pos = 0;
        const auto result = load(list, block(c.shape), pos);
        if (!c.loads) {
            EXPECT_EQ(result, CPrintList::LoadResult::Truncated) << c.what;
            expectReset(list);
            continue;
        }
        ASSERT_EQ(result, CPrintList::LoadResult::Loaded) << c.what;
        EXPECT_EQ(fixedtext::str(list.articleNumber), c.number) << c.what;
        EXPECT_EQ(fixedtext::str(list.articleText), c.text) << c.what;
        EXPECT_EQ(fixedtext::str(list.connectionCode), c.connection) << c.what;
        EXPECT_EQ(list.entries.size(), 2u) << c.what;
    }
}

TEST(PrintListStore, StoredListLoadsBack)
{
    CPrintList original;
    original.SetPlatesPerPackage(20);
    original.format1 = 745;
    original.format2 = 605;
    original.palletCode = 12;
    fixedtext::set(original.articleNumber, "4711");
    // Store replaces the line feed with a space, so the text loads back as one line.
    fixedtext::set(original.articleText, "zwei\nZeilen");  // a line feed would split the line
    for (int q = 0; q < 3; ++q) {
        BarcodeFields f{};
        f.jobNumber = 31;
        f.machineNo = 45;
        f.day = 2;
        f.month = 5;
        f.quarterHour = q;
        f.packageCount = 1;
        // Add returns 1 for each package accepted.
        ASSERT_EQ(original.Add(f, 0, 0), 1);
    }
    // Marks one package done, which CountPackages(true) reports after the reload.
    original.MarkNextDone(0);
    std::string bytes;
    original.Store(bytes);

    CPrintList copy;
    std::size_t pos = 0;
    ASSERT_EQ(copy.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pos),
              CPrintList::LoadResult::Loaded);
    EXPECT_EQ(pos, bytes.size());
    EXPECT_EQ(fixedtext::str(copy.articleText), "zwei Zeilen");
    EXPECT_EQ(copy.machineNumber, 5u);
    EXPECT_EQ(copy.palletCode, 12);
    EXPECT_EQ(copy.format1, 745u);
    EXPECT_EQ(copy.CountPackages(true), 1);
    // With the space already in the original's text, both lists must now store byte for byte the
    // same.
    fixedtext::set(original.articleText, "zwei Zeilen");
    std::string again;
    copy.Store(again);
    std::string expected;
    original.Store(expected);
    EXPECT_EQ(again, expected);
}

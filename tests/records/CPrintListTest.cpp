// Stack list operations: job conflicts, merging, marking and taking back packages.
#include "CPrintList.h"
#include "FixedText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Builds one package for a test: machine 27 and year 24 are fixed, the count starts at 1, and the
// defaults are day 15, month 3, quarter hour 21, code digit 3 and an empty batch. Tests change the
// quarter hour or the day to get packages that do not match each other.
BarcodeFields package(int job, int day = 15, int month = 3, int quarterHour = 21,
                      int codeDigit = 3, const char* batch = "")
{
    // Value-initialised, so fields not set below, such as sequenceNo and done, start at zero until
    // Add writes the sequence number back into the caller's copy.
    BarcodeFields f{};
    f.jobNumber = job;
    f.machineNo = 27;
    f.year = 24;
    f.day = day;
    f.month = month;
    f.quarterHour = quarterHour;
    f.codeDigit = codeDigit;
    // PackageWithoutDateNeedsABatch depends on this batch being non-empty when day or month is
    // zero.
    fixedtext::set(f.batch, batch);
    f.packageCount = 1;
    return f;
}

// Holds the caption and text of each question the list asked, so tests can check both the wording
// and how many questions there were.
struct Question {
    std::string caption, text;
};

class PrintListTest : public ::testing::Test {
protected:
    // Scripted answers; a question with no answer left fails the test.
    void answer(std::vector<bool> answers)
    {
        script = std::move(answers);
        // The lambda captures this, so it shares script and asked with the test body. Answers are
        // used front first, and every question is recorded before it is answered. Without a
        // callback set, the list treats a conflict as No (see
        // OtherJobRefusedByNoOrWithoutAnyoneToAsk).
        list.SetConfirm([this](const std::string& caption, const std::string& text) {
            asked.push_back({caption, text});
            if (script.empty()) {
                ADD_FAILURE() << "unexpected question: " << text;
                return false;
            }
            const bool yes = script.front();
            script.erase(script.begin());
            return yes;
        });
    }
    // Adds packages with the given counts and done flags, all of one job.
    void fill(std::vector<std::pair<int, int>> countAndDone)
    {
        // Each package gets its own quarter hour, so no two entries are alike. Fill-based tests
        // then depend only on entry order, with sequence numbers 1, 2, 3 in that order on a fresh
        // list.
        int quarter = 0;
        for (auto [count, done] : countAndDone) {
            BarcodeFields f = package(100, 15, 3, quarter++);
            f.packageCount = count;
            f.done = done;
            // An ASSERT here leaves only this helper, but the fatal failure is still recorded for
            // the test.
            ASSERT_EQ(list.Add(f, 0, 0), 1);
        }
    }
    // Package counts of all entries in list order, so a whole list can be compared in one
    // expectation.
    std::vector<int> counts() const
    {
        std::vector<int> c;
        for (const auto& e : list.entries)
            c.push_back(e.packageCount);
        return c;
    }

    CPrintList list;
    std::vector<bool> script;
    std::vector<Question> asked;
};

} // namespace

TEST_F(PrintListTest, ConstructionDefaults)
{
    EXPECT_EQ(list.packagesPerPallet, 30);
    EXPECT_EQ(list.stationMark, 'C');
    EXPECT_EQ(list.jobNumber, 0u);
    EXPECT_TRUE(list.entries.empty());
}

// In Add(f, merge, jobOnly), both flags are zero here, so this is a plain append. An empty list
// takes its job and machine from the package and asks no question.
TEST_F(PrintListTest, FirstPackageFixesJobAndMachineWithoutAsking)
{
    answer({});
    BarcodeFields f = package(12345);
    EXPECT_EQ(list.Add(f, 0, 0), 1);
    EXPECT_EQ(list.jobNumber, 12345u);
    // ReduceMachineNumber(27) would give 7, but Add stores the machine number as it came.
    EXPECT_EQ(list.machineNumber, 27u);  // unreduced
    EXPECT_EQ(f.sequenceNo, 1);
    EXPECT_EQ(list.entryCount, 1);
    EXPECT_TRUE(asked.empty());
}

// Worked example of the question: stack index 1 is shown as "2", and 2 packages at 25 plates each
// give the 50 plates named in the text.
TEST_F(PrintListTest, OtherJobAsksAndYesKeepsEarlierEntries)
{
    list.SetStackIndex(1);
    list.SetPlatesPerPackage(25);
    BarcodeFields a = package(12345), b = package(12345, 16);
    ASSERT_EQ(list.Add(a, 0, 0), 1);
    ASSERT_EQ(list.Add(b, 0, 0), 1);

    answer({true});
    BarcodeFields other = package(54321, 17);
    other.machineNo = 5;
    EXPECT_EQ(list.Add(other, 0, 0), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Format Konflikt auf Ableger!");
    EXPECT_EQ(asked[0].text, "Auf dem Ableger: 2, liegen schon 50 Platten für den Auftrag: 12345!\n"
                             "Soll die Liste mit dem neuen Auftrag: 54321 überschrieben werden?");
    // Yes switches the job and machine to the new package but keeps the earlier entries. The count
    // therefore becomes 3, and numbering continues at 3.
    EXPECT_EQ(list.jobNumber, 54321u);
    EXPECT_EQ(list.machineNumber, 5u);
    EXPECT_EQ(list.entryCount, 3);
    EXPECT_EQ(other.sequenceNo, 3);
}

TEST_F(PrintListTest, OtherJobRefusedByNoOrWithoutAnyoneToAsk)
{
    BarcodeFields a = package(12345);
    ASSERT_EQ(list.Add(a, 0, 0), 1);

    BarcodeFields other = package(54321, 17);
    // A refused package uses no sequence number, so lastSequenceNo stays at 1 after both refusals.
    EXPECT_EQ(list.Add(other, 0, 0), 0);  // no callback: No
    answer({false});
    // Even with jobOnly set, a conflicting job still asks, and No leaves the list unchanged.
    EXPECT_EQ(list.Add(other, 0, 1), 0);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(list.jobNumber, 12345u);
    EXPECT_EQ(list.entryCount, 1);
    EXPECT_EQ(list.lastSequenceNo, 1);
}

TEST_F(PrintListTest, JobOnlyAssignsTheJobButAddsNothing)
{
    BarcodeFields f = package(777);
    // With jobOnly on an empty list, Add takes the job but adds no entry and consumes no sequence
    // number.
    EXPECT_EQ(list.Add(f, 0, 1), 1);
    EXPECT_EQ(list.jobNumber, 777u);
    EXPECT_EQ(list.entryCount, 0);
    EXPECT_EQ(list.lastSequenceNo, 0);
}

// In merge mode, a package that matches an existing entry adds its count to the first such entry
// and takes over that entry's sequence number. Here the quarter hour 22 matches b, so b's count of
// 1 plus 4 gives 5.
TEST_F(PrintListTest, MergeAddsToTheFirstMatchingEntry)
{
    BarcodeFields a = package(100, 15, 3, 21, 3), b = package(100, 15, 3, 22, 3);
    ASSERT_EQ(list.Add(a, 0, 0), 1);
    ASSERT_EQ(list.Add(b, 0, 0), 1);

    BarcodeFields again = package(100, 15, 3, 22, 3);
    again.packageCount = 4;
    again.year = 99;  // not compared
    EXPECT_EQ(list.Add(again, 1, 0), 1);
    EXPECT_EQ(again.sequenceNo, b.sequenceNo);
    EXPECT_EQ(counts(), (std::vector<int>{1, 5}));

    BarcodeFields fresh = package(100, 15, 3, 23, 3);
    EXPECT_EQ(list.Add(fresh, 1, 0), 1);  // no match: appended
    EXPECT_EQ(list.entryCount, 3);
    BarcodeFields jobOnly = package(100, 15, 3, 24, 3);
    EXPECT_EQ(list.Add(jobOnly, 1, 1), 1);  // no match and job-only: nothing added
    EXPECT_EQ(list.entryCount, 3);
}

// A day or month of zero is refused unless the package carries a batch. A batch is enough even
// when quarter hour and code digit are also zero.
TEST_F(PrintListTest, PackageWithoutDateNeedsABatch)
{
    BarcodeFields noDay = package(100, 0), noMonth = package(100, 15, 0);
    EXPECT_EQ(list.Add(noDay, 0, 0), 0);
    EXPECT_EQ(list.Add(noMonth, 0, 0), 0);
    BarcodeFields withBatch = package(100, 0, 0, 0, 0, "1234567890");
    EXPECT_EQ(list.Add(withBatch, 0, 0), 1);
    EXPECT_EQ(list.entryCount, 1);
    EXPECT_EQ(withBatch.sequenceNo, 1);
}

// Order of choice: the open entry with the given sequence number first, otherwise the first open
// entry. When no entry is open, the last entry's count goes up by one, so 1, 1, 1 becomes 1, 1, 2.
TEST_F(PrintListTest, MarkNextDone)
{
    EXPECT_EQ(list.MarkNextDone(0), 0);  // empty list
    fill({{1, 0}, {1, 0}, {1, 0}});

    EXPECT_EQ(list.MarkNextDone(2), 1);  // that very entry
    EXPECT_EQ(list.entries[1].done, 1);
    EXPECT_EQ(list.MarkNextDone(2), 1);  // already done: first open instead
    EXPECT_EQ(list.entries[0].done, 1);
    EXPECT_EQ(list.MarkNextDone(99), 1);  // unknown: first open
    EXPECT_EQ(list.entries[2].done, 1);

    EXPECT_EQ(list.MarkNextDone(0), 1);  // all done: counts on the last entry
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 2}));
}

// Trace: in {3 done, 1 done, 1 open} the first open entry is index 2, so packages come from index
// 1. Its count of 1 leaves with the entry, giving {3, 1}. Taking 2 from 3 then leaves 1. A final
// request for 2 deletes that entry and returns 0, because the next round meets the open entry
// first.
TEST_F(PrintListTest, RemoveLastDoneTakesBackFromTheEntryBeforeTheFirstOpen)
{
    fill({{3, 1}, {1, 1}, {1, 0}});
    EXPECT_EQ(list.RemoveLastDone(1), 1);  // entry 1 (count 1) disappears
    EXPECT_EQ(counts(), (std::vector<int>{3, 1}));
    EXPECT_EQ(list.RemoveLastDone(2), 1);  // count 3 -> 1
    EXPECT_EQ(counts(), (std::vector<int>{1, 1}));
    EXPECT_EQ(list.entryCount, 2);
    EXPECT_EQ(list.RemoveLastDone(2), 0);  // first round removes it, second finds an open one
    EXPECT_EQ(counts(), (std::vector<int>{1}));
    EXPECT_EQ(list.entries[0].done, 0);
}

TEST_F(PrintListTest, RemoveLastDoneStops)
{
    EXPECT_EQ(list.RemoveLastDone(1), 0);  // empty
    fill({{1, 0}, {1, 1}});
    EXPECT_EQ(list.RemoveLastDone(1), 0);  // first entry open: nothing before it
    EXPECT_EQ(list.entryCount, 2);

    list.Reset();
    fill({{0, 1}});
    EXPECT_EQ(list.RemoveLastDone(1), 0);  // a count of 0 stops
    EXPECT_EQ(list.entryCount, 1);

    list.Reset();
    // With no entry open, packages are taken from the last entry: 3 minus 1 gives 2.
    fill({{2, 1}, {3, 1}});  // none open: the last entry counts as finished last
    EXPECT_EQ(list.RemoveLastDone(1), 1);
    EXPECT_EQ(counts(), (std::vector<int>{2, 2}));
}

// With a sequence of 0, the first open entry goes. After sequence 3 and then sequence 2 are
// removed, only the done entry with sequence 1 is left, so the last call finds nothing open.
TEST_F(PrintListTest, RemoveEntry)
{
    EXPECT_EQ(list.RemoveEntry(0, 0), 0);
    fill({{1, 1}, {1, 0}, {1, 0}});
    EXPECT_EQ(list.RemoveEntry(0, 42), 0);  // not on the list: nothing removed
    EXPECT_EQ(list.entryCount, 3);
    EXPECT_EQ(list.RemoveEntry(2, 3), 1);
    EXPECT_EQ(list.FindBySequence(3), -1);
    EXPECT_EQ(list.RemoveEntry(0, 0), 1);  // first open entry
    ASSERT_EQ(list.entryCount, 1);
    EXPECT_EQ(list.entries[0].sequenceNo, 1);
    EXPECT_EQ(list.RemoveEntry(0, 0), 0);  // none open
}

// Add is called without merging, so duplicates arrive as separate entries. Done entries with the
// same quarter hour and batch fold into the earliest one: 2+3 gives 5 and 1+6 gives 7. The B batch
// (4) and the open entry (5) stay apart. The return value is 1 when anything folded and 0 on a
// second pass.
TEST_F(PrintListTest, MergeDuplicatesFoldsDoneEntriesIntoTheEarliest)
{
    const auto add = [&](int quarter, const char* batch, int count, int done) {
        BarcodeFields f = package(100, 15, 3, quarter, 3, batch);
        f.packageCount = count;
        f.done = done;
        ASSERT_EQ(list.Add(f, 0, 0), 1);
    };
    add(1, "A", 2, 1);
    add(2, "A", 1, 1);
    add(1, "A", 3, 1);  // folds into the first
    add(1, "B", 4, 1);  // other batch
    add(1, "A", 5, 0);  // open: never folded
    add(2, "A", 6, 1);  // folds into the second
    EXPECT_EQ(list.MergeDuplicates(), 1);
    EXPECT_EQ(counts(), (std::vector<int>{5, 7, 4, 5}));
    EXPECT_EQ(list.entryCount, 4);
    EXPECT_EQ(list.entries[0].sequenceNo, 1);
    EXPECT_EQ(list.MergeDuplicates(), 0);
}

// All packages: 2+3+4 = 9. Done only: 2+4 = 6. Plates: 9 × 25 = 225. With one package per pallet
// the result is the package count itself, 9, rather than 9 × 25.
TEST_F(PrintListTest, CountsAndPlates)
{
    fill({{2, 1}, {3, 0}, {4, 1}});
    list.SetPlatesPerPackage(25);
    EXPECT_EQ(list.CountPackages(false), 9);
    EXPECT_EQ(list.CountPackages(true), 6);
    EXPECT_EQ(list.PlatesOnList(), 225);
    list.SetPackagesPerPallet(1);  // a container of single packages
    EXPECT_EQ(list.PlatesOnList(), 9);

    list.entries[0].packageCount = INT_MAX;  // damaged data must not overflow
    EXPECT_EQ(list.CountPackages(false), INT_MAX);
    list.SetPackagesPerPallet(30);
    EXPECT_EQ(list.PlatesOnList(), INT_MAX);
}

// Reset empties the list and its job, codes and most texts. It keeps lastSequenceNo, so numbering
// goes on after it. It also keeps the stack index, article number, ticket footer and station mark.
TEST_F(PrintListTest, ResetKeepsIdentityAndNumbering)
{
    fill({{1, 1}});
    list.SetStackIndex(1);
    list.palletCode = -42;
    list.handedOver = 1;
    list.format1 = 800;
    list.format2 = 1030;
    list.reservedWord = 5;
    list.reserved[10] = 9;
    list.stationMark = '3';
    fixedtext::set(list.articleNumber, "ART");
    fixedtext::set(list.articleText, "Text");
    fixedtext::set(list.connectionCode, "usr");
    fixedtext::set(list.ticketTitle, "Title");
    fixedtext::set(list.ticketFooter, "Footer");

    list.Reset();
    EXPECT_TRUE(list.entries.empty());
    EXPECT_EQ(list.entryCount, 0);
    EXPECT_EQ(list.jobNumber, 0u);
    EXPECT_EQ(list.machineNumber, 0u);
    EXPECT_EQ(list.palletCode, 0);
    EXPECT_EQ(list.handedOver, 0);
    EXPECT_EQ(list.format1, 0u);
    EXPECT_EQ(list.format2, 0u);
    EXPECT_EQ(list.reservedWord, 0u);
    EXPECT_EQ(list.reserved[10], 0);
    EXPECT_EQ(list.packagesPerPallet, 30);
    EXPECT_TRUE(fixedtext::empty(list.articleText));
    EXPECT_TRUE(fixedtext::empty(list.connectionCode));
    EXPECT_TRUE(fixedtext::empty(list.ticketTitle));
    // kept
    EXPECT_EQ(list.lastSequenceNo, 1);
    EXPECT_EQ(list.stackIndex, 1);
    EXPECT_EQ(fixedtext::str(list.articleNumber), "ART");
    EXPECT_EQ(fixedtext::str(list.ticketFooter), "Footer");
    EXPECT_EQ(list.stationMark, '3');
}

// The confirm callback is set on list before CopyFrom and survives it. other's callback, which
// would answer yes, is never copied.
TEST_F(PrintListTest, CopyFromCopiesEverythingButTheQuestion)
{
    CPrintList other;
    other.SetStackIndex(1);
    other.palletCode = 4711;
    other.stationMark = 'W';
    fixedtext::set(other.ticketFooter, "Footer");
    BarcodeFields f = package(200);
    ASSERT_EQ(other.Add(f, 0, 0), 1);
    bool otherAsked = false;
    other.SetConfirm([&](const std::string&, const std::string&) { return otherAsked = true; });

    answer({false});
    list.CopyFrom(other);
    EXPECT_EQ(list.stackIndex, 1);
    EXPECT_EQ(list.palletCode, 4711);
    EXPECT_EQ(list.stationMark, 'W');
    EXPECT_EQ(fixedtext::str(list.ticketFooter), "Footer");
    EXPECT_EQ(list.jobNumber, 200u);
    EXPECT_EQ(list.lastSequenceNo, 1);
    ASSERT_EQ(list.entryCount, 1);
    EXPECT_EQ(list.entries[0].jobNumber, 200);

    BarcodeFields conflict = package(300);
    EXPECT_EQ(list.Add(conflict, 0, 0), 0);  // our own callback said No
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(otherAsked);
}

TEST_F(PrintListTest, HandOverIdIsKeptByCopiesAndClearedByReset)
{
    EXPECT_FALSE(list.hasHandOverId());
    EXPECT_EQ(list.handOverKey(), "");
    EXPECT_EQ(list.handOverId(), CPrintList::HandOverId{});

    CPrintList::HandOverId id{};
    // Refused ids leave the list without one.
    EXPECT_FALSE(list.setHandOverId(id));  // a broken random source would give every list this id
    EXPECT_FALSE(list.hasHandOverId());

    // Byte i is 0xF0 + i, so every byte differs. Setting the first byte to 0x0A shows that each
    // byte prints as two lowercase hex digits, leading zero included.
    for (std::size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<uint8_t>(0xF0 + i);
    id[0] = 0x0A;
    fill({{1, 1}});
    ASSERT_TRUE(list.setHandOverId(id));
    EXPECT_TRUE(list.hasHandOverId());
    EXPECT_EQ(list.handOverId(), id);
    EXPECT_EQ(list.handOverKey(), "0af1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    // Layout in reserved: a four-character tag at 0–3, the 16 id bytes at 4–19, and byte 20 left
    // alone.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.reserved), 4), "TKEY");
    EXPECT_EQ(list.reserved[4], 0x0A);
    EXPECT_EQ(list.reserved[19], 0xFF);
    EXPECT_EQ(list.reserved[20], 0);

    CPrintList copy;
    copy.CopyFrom(list);
    EXPECT_EQ(copy.handOverKey(), list.handOverKey());

    // Cleared alone, it takes nothing else of the list with it.
    copy.reserved[20] = 7;
    copy.clearHandOverId();
    EXPECT_FALSE(copy.hasHandOverId());
    EXPECT_EQ(copy.handOverId(), CPrintList::HandOverId{});
    // Clearing the id touches neither reserved[20] nor the entries.
    EXPECT_EQ(copy.reserved[20], 7);
    EXPECT_EQ(copy.entries.size(), list.entries.size());

    list.Reset();
    // Reset zeroes reserved, which takes the tag and id with it.
    EXPECT_FALSE(list.hasHandOverId());
    EXPECT_EQ(list.handOverKey(), "");
}

// Case does not matter, but the key must have exactly 32 hex digits. The id is written only on
// success; id[3] = 7 serves as a marker that a refused key changed nothing.
TEST(HandOverKey, ParsesOnlyThirtyTwoHexDigits)
{
    const struct {
        const char* key;
        bool ok;
    } cases[] = {
        {"0af1f2f3f4f5f6f7f8f9fafbfcfdfeff", true},
        {"0AF1F2F3F4F5F6F7F8F9FAFBFCFDFEFF", true},
        {"0af1f2f3f4f5f6f7f8f9fafbfcfdfef", false},    // 31 digits
        {"0af1f2f3f4f5f6f7f8f9fafbfcfdfeff0", false},  // 33 digits
        {"0af1f2f3f4f5f6f7f8f9fafbfcfdfegf", false},
        {"", false},
    };
    for (const auto& c : cases) {
        CPrintList::HandOverId id{};
        id[3] = 7;
        EXPECT_EQ(CPrintList::parseHandOverKey(c.key, id), c.ok) << c.key;
        if (c.ok) {
            EXPECT_EQ(id[0], 0x0A);
            EXPECT_EQ(id[15], 0xFF);
        } else {
            EXPECT_EQ(id[3], 7) << "a refused key must leave the id alone: " << c.key;
        }
    }
}

// Values above 20 land in 1 to 20, so 27 gives 7, 40 gives 20 and 41 gives 1. INT_MAX gives 7 as
// well. Zero and negative values come back unchanged.
TEST(ReduceMachineNumber, SubtractsTwentyWhileAbove)
{
    const std::pair<int, int> cases[] = {{0, 0},   {-5, -5}, {1, 1},   {20, 20},
                                         {21, 1},  {40, 20}, {41, 1},  {27, 7},
                                         {INT_MAX, 7}, {INT_MIN, INT_MIN}};
    for (auto [in, out] : cases)
        EXPECT_EQ(CPrintList::ReduceMachineNumber(in), out) << in;
}

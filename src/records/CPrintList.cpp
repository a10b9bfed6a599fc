/*
 * Keeps one stack list: header fields for job and pallet, a reserved block that can carry a
 * hand-over id, and an ordered vector of package entries. Add appends or merges entries and
 * numbers them from lastSequenceNo. MarkNextDone, RemoveEntry and RemoveLastDone move entries
 * through done and removal, mostly via FindOpen. Store writes a binary block with CR LF text
 * lines, and Load reads one back; entryCount is refreshed whenever the vector grows or shrinks.
 */
#include "CPrintList.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "FixedText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// Package counts come from files and the PLC; sums must not overflow.
int32_t saturated(int64_t v)
{
    // Clamps to the int32 range: INT32_MAX plus 1 stays INT32_MAX instead of wrapping.
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool sameBatch(const BarcodeFields& a, const BarcodeFields& b)
{
    return fixedtext::view(a.batch) == fixedtext::view(b.batch);
}

// Text lines of the block end in CR LF. A line feed inside a text would split the line on
// reading, so it is written as a blank.
void appendLine(std::string& out, std::string_view text)
{
    for (const char c : text)
        out += c == '\n' ? ' ' : c;
    out += "\r\n";
}

// One text line of at most `limit` characters, ended by LF with an optional CR before it.
// A line that does not end within its limit means the block is damaged: nullopt.
std::optional<std::string_view> readLine(ByteReader& in, std::size_t limit)
{
    // limit + 2 leaves room for a full-length line plus CR LF. With limit 32, a 32-character line
    // has its LF at index 33, inside the 34-byte window; a 33-character line without CR also has
    // its LF there, but fails the length test below.
    const std::size_t window = std::min(in.remaining(), limit + 2);
    if (window == 0)
        return std::nullopt;
    const auto* start = reinterpret_cast<const char*>(in.peek());
    const void* lf = std::memchr(start, '\n', window);
    if (!lf)
        return std::nullopt;
    std::size_t n = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
    in.take(n + 1);
    if (n > 0 && start[n - 1] == '\r')
        --n;
    if (n > limit)
        return std::nullopt;
    // Text ends at a zero byte, as in the fixed arrays.
    const std::string_view line(start, n);
    // The view points into the reader's data, so it is valid only as long as that buffer.
    return line.substr(0, line.find('\0'));
}

} // namespace

CPrintList::CPrintList() = default;

int CPrintList::Add(BarcodeFields& entry, int merge, int jobOnly)
{
    const auto entryJob = static_cast<uint32_t>(entry.jobNumber);
    // A list holding another job needs confirm to agree; with no callback, or on refusal, nothing
    // changes and 0 is returned.
    if (jobNumber != 0 && jobNumber != entryJob) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Auf dem Ableger: %d, liegen schon %d Platten für den Auftrag: %ld!\n"
                      "Soll die Liste mit dem neuen Auftrag: %ld überschrieben werden?",
                      stackIndex + 1, PlatesOnList(), static_cast<long>(jobNumber),
                      static_cast<long>(entry.jobNumber));
        if (!confirm || !confirm("Format Konflikt auf Ableger!", text))
            return 0;
    }
    if (jobNumber == 0 || jobNumber != entryJob) {
        jobNumber = entryJob;
        machineNumber = static_cast<uint32_t>(entry.machineNo);
    }

    // Merging matches on quarter hour, day, month and code digit only. It adds the package count
    // and hands the entry the sequence number of the entry it joined.
    if (merge) {
        for (BarcodeFields& e : entries) {
            if (e.quarterHour == entry.quarterHour && e.day == entry.day
                && e.month == entry.month && e.codeDigit == entry.codeDigit) {
                e.packageCount = saturated(int64_t{e.packageCount} + entry.packageCount);
                entry.sequenceNo = e.sequenceNo;
                return 1;
            }
        }
    }
    if (jobOnly)
        return 1;
    // An entry missing day or month is refused unless it carries a batch.
    if ((entry.day == 0 || entry.month == 0) && fixedtext::empty(entry.batch))
        return 0;

    // Wraps instead of overflowing when a damaged file brought in a huge number.
    lastSequenceNo = static_cast<int32_t>(static_cast<uint32_t>(lastSequenceNo) + 1);
    // The caller's entry gets the new number too, so it can refer to the stored copy later.
    entry.sequenceNo = lastSequenceNo;
    entries.push_back(entry);
    entryCount = static_cast<int32_t>(entries.size());
    return 1;
}

int CPrintList::RemoveEntry(int /*position*/, int sequenceNo)
{
    // A sequence number that is not on the list removes nothing: guessing from the row
    // position could take away a package that is still on the pallet.
    const int i = sequenceNo != 0 ? FindBySequence(sequenceNo) : FindOpen(0);
    if (i < 0)
        return 0;
    entries.erase(entries.begin() + i);
    entryCount = static_cast<int32_t>(entries.size());
    return 1;
}

int CPrintList::MarkNextDone(int sequenceNo)
{
    // Prefers the open entry with sequenceNo, otherwise the first open one. With none open, the
    // last entry is marked and its count grows by one; 0 is returned only for an empty list.
    const int i = FindOpen(sequenceNo);
    if (i >= 0) {
        entries[static_cast<std::size_t>(i)].done = 1;
        return 1;
    }
    if (entries.empty())
        return 0;
    // A package finished beyond the queue counts on the last entry.
    BarcodeFields& last = entries.back();
    last.done = 1;
    last.packageCount = saturated(int64_t{last.packageCount} + 1);
    return 1;
}

int CPrintList::RemoveLastDone(int n)
{
    // Each round takes one package off the entry just before the first open one, or off the last
    // entry when none is open, and erases that entry at count 1. A round finding no such done
    // entry returns 0, keeping earlier rounds' changes. Example: [done, count 2][open] with n 3
    // gives count 1, then the erase, then index -1 and 0.
    for (int round = 0; round < n; ++round) {
        const int open = FindOpen(0);
        const int i = open >= 0 ? open - 1 : static_cast<int>(entries.size()) - 1;
        if (i < 0)
            return 0;
        BarcodeFields& e = entries[static_cast<std::size_t>(i)];
        if (!e.done || e.packageCount < 1)
            return 0;
        if (e.packageCount == 1) {
            entries.erase(entries.begin() + i);
            entryCount = static_cast<int32_t>(entries.size());
        } else {
            --e.packageCount;
        }
    }
    return 1;
}

int CPrintList::FindOpen(int sequenceNo) const
{
    // An unknown or already done sequence number falls back to the first open entry, so -1 means
    // every entry is done or the list is empty.
    if (sequenceNo != 0) {
        const int i = FindBySequence(sequenceNo);
        if (i >= 0 && !entries[static_cast<std::size_t>(i)].done)
            return i;
    }
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [](const BarcodeFields& e) { return e.done == 0; });
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

int CPrintList::FindBySequence(int sequenceNo) const
{
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const BarcodeFields& e) { return e.sequenceNo == sequenceNo; });
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

int CPrintList::CountPackages(bool doneOnly) const
{
    int64_t sum = 0;
    for (const BarcodeFields& e : entries)
        if (!doneOnly || e.done)
            sum += e.packageCount;
    return saturated(sum);
}

int CPrintList::PlatesOnList() const
{
    // A pallet of at most one package counts one plate per package. Otherwise each package counts
    // platesPerPackage: 4 packages at 5 plates give 20.
    const int64_t perPackage = packagesPerPallet <= 1 ? 1 : platesPerPackage;
    return saturated(int64_t{CountPackages(false)} * perPackage);
}

int CPrintList::MergeDuplicates()
{
    int merged = 0;
    // Walks from the back, so erasing entry j leaves every lower index valid. Each done entry is
    // folded into the earliest done entry with the same year, month, day, quarter hour, machine,
    // code digit and batch.
    for (std::size_t j = entries.size(); j-- > 1;) {
        const BarcodeFields& later = entries[j];
        if (!later.done)
            continue;
        for (std::size_t i = 0; i < j; ++i) {
            BarcodeFields& first = entries[i];
            if (first.done && first.quarterHour == later.quarterHour && first.year == later.year
                && first.month == later.month && first.day == later.day
                && first.machineNo == later.machineNo && first.codeDigit == later.codeDigit
                && sameBatch(first, later)) {
                first.packageCount = saturated(int64_t{first.packageCount} + later.packageCount);
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(j));
                merged = 1;
                break;
            }
        }
    }
    entryCount = static_cast<int32_t>(entries.size());
    return merged;
}

void CPrintList::Reset()
{
    // packagesPerPallet returns to 30; articleNumber, lastSequenceNo and the confirm callback keep
    // their values.
    palletCode = 0;
    reservedWord = 0;
    entryCount = 0;
    platesPerPackage = 0;
    handedOver = 0;
    machineNumber = 0;
    jobNumber = 0;
    format1 = 0;
    format2 = 0;
    packagesPerPallet = 30;
    fixedtext::set(articleText, {});
    fixedtext::set(connectionCode, {});
    fixedtext::set(ticketTitle, {});
    std::memset(reserved, 0, sizeof reserved);
    entries.clear();
}

void CPrintList::CopyFrom(const CPrintList& other)
{
    if (&other == this)
        return;
    // Every field and the entries; the question callback stays this list's own.
    ConfirmFn own = std::move(confirm);
    *this = other;
    confirm = std::move(own);
}

bool CPrintList::hasHandOverId() const
{
    return std::memcmp(reserved, kHandOverTag.data(), kHandOverTag.size()) == 0;
}

CPrintList::HandOverId CPrintList::handOverId() const
{
    HandOverId id{};
    if (hasHandOverId())
        std::memcpy(id.data(), reserved + kHandOverTag.size(), id.size());
    return id;
}

bool CPrintList::setHandOverId(const HandOverId& id)
{
    // An all-zero id is refused with false, and the reserved block stays as it was.
    if (std::all_of(id.begin(), id.end(), [](uint8_t b) { return b == 0; }))
        return false;
    std::memcpy(reserved, kHandOverTag.data(), kHandOverTag.size());
    std::memcpy(reserved + kHandOverTag.size(), id.data(), id.size());
    return true;
}

void CPrintList::clearHandOverId()
{
    std::memset(reserved, 0, kHandOverTag.size() + kHandOverIdSize);
}

std::string CPrintList::handOverKey() const
{
    // Lowercase hex, two characters per id byte; an empty key when no id is set.
    if (!hasHandOverId())
        return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string key;
    key.reserve(2 * kHandOverIdSize);
    for (const uint8_t b : handOverId()) {
        key += kDigits[b >> 4];
        key += kDigits[b & 0x0F];
    }
    return key;
}

bool CPrintList::parseHandOverKey(std::string_view key, HandOverId& id)
{
    // Either letter case is accepted, but only at the exact length; id is written only when every
    // pair parses.
    if (key.size() != 2 * kHandOverIdSize)
        return false;
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    HandOverId parsed{};
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const int high = nibble(key[2 * i]);
        const int low = nibble(key[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        parsed[i] = static_cast<uint8_t>(high << 4 | low);
    }
    id = parsed;
    return true;
}

// Maps numbers above 20 into 1..20: 21 gives 1, 40 gives 20, 41 gives 1. Numbers of 20 and below,
// zero and negatives included, come back unchanged.
int CPrintList::ReduceMachineNumber(int n)
{
    // Same as subtracting 20 while above 20.
    return n > 20 ? (n - 1) % 20 + 1 : n;
}

void CPrintList::Store(std::string& out)
{
    // Taken from the vector so the stored count always matches the entries written after it.
    entryCount = static_cast<int32_t>(entries.size());

    // A length byte and the header tag come first, then nine four-byte fields: version, pallet
    // code, count, plates, packages per pallet, format2, format1, job and a constant 3.
    std::array<uint8_t, 1 + kHeader.size() + 9 * 4> head{};
    ByteWriter w(head);
    w.u8(static_cast<uint8_t>(kHeader.size()));
    w.bytes(kHeader.data(), kHeader.size());
    w.u32(kVersion);
    w.i32(palletCode);
    w.i32(entryCount);
    w.i32(platesPerPackage);
    w.i32(packagesPerPallet);
    w.u32(format2);
    w.u32(format1);
    w.u32(jobNumber);
    w.i32(3);

    constexpr std::size_t kTextLines = 3 * (63 + 2);  // upper bound of the three text lines
    out.reserve(out.size() + head.size() + kTextLines + kReservedSize
                + entries.size() * BarcodeFields::kSize);
    out.append(reinterpret_cast<const char*>(head.data()), head.size());
    appendLine(out, fixedtext::view(articleNumber));
    appendLine(out, fixedtext::view(articleText));
    // reserved goes out raw, between the article text and connection code lines; Load expects
    // exactly this order.
    out.append(reinterpret_cast<const char*>(reserved), kReservedSize);
    appendLine(out, fixedtext::view(connectionCode));
    for (const BarcodeFields& e : entries) {
        const BarcodeFields::Bytes image = e.encode();
        out.append(reinterpret_cast<const char*>(image.data()), image.size());
    }
}

CPrintList::LoadResult CPrintList::Load(const uint8_t* data, std::size_t size, std::size_t& pos)
{
    // On failure the list is reset and pos stays put. Truncated means the data ran short; Reset
    // means it is not a block of this kind.
    const auto fail = [this](LoadResult r) {
        Reset();
        return r;
    };
    ByteReader in(data, size, pos);

    const uint8_t headerSize = in.u8();
    if (!in.ok())
        return fail(LoadResult::Truncated);
    // 0xFF announces a longer length form that this block never uses.
    if (headerSize == 0xFF || headerSize < kHeader.size())
        return fail(LoadResult::Reset);
    // Longer headers are allowed: only the leading kHeader bytes are compared, and the rest is
    // skipped.
    const uint8_t* header = in.take(headerSize);
    if (!header)
        return fail(LoadResult::Truncated);
    if (std::memcmp(header, kHeader.data(), kHeader.size()) != 0)
        return fail(LoadResult::Reset);

    const uint32_t version = in.u32();
    if (!in.ok())
        return fail(LoadResult::Truncated);
    // The top byte is the major version and the next one the minor, so 0x03010000 reads as 3.1.
    const uint32_t major = version >> 24;
    const uint32_t minor = (version >> 16) & 0xFF;
    if (major < 3)
        return fail(LoadResult::Reset);

    const int32_t loadedPalletCode = in.i32();
    const int32_t count = in.i32();
    if (!in.ok() || count < 0)
        return fail(LoadResult::Truncated);
    if (count == 0) {
        // An empty list ends the block; the other fields keep their values.
        palletCode = loadedPalletCode;
        entries.clear();
        entryCount = 0;
        handedOver = 0;
        pos = in.pos();
        return LoadResult::Loaded;
    }

    const int32_t plates = in.i32();
    const int32_t perPallet = in.i32();
    const uint32_t loadedFormat2 = in.u32();
    const uint32_t loadedFormat1 = in.u32();
    const uint32_t loadedJob = in.u32();
    in.u32(); // always 3
    if (!in.ok())
        return fail(LoadResult::Truncated);
    // The limits 32, 64 and 31 bound the article number, article text and connection code lines.
    // Each read runs only if the one before succeeded.
    const auto number = readLine(in, 32);
    const auto text = number ? readLine(in, 64) : std::nullopt;
    uint8_t block[kReservedSize] = {};
    if (text)
        in.bytes(block, kReservedSize);
    const auto connection = text && in.ok() ? readLine(in, 31) : std::nullopt;
    if (!connection)
        return fail(LoadResult::Truncated);

    std::vector<BarcodeFields> loaded;
    // Entries are read only from version 3.1 on; a 3.0 block loads with no entries whatever its
    // count.
    if (major > 3 || minor >= 1) {
        const auto n = static_cast<std::size_t>(count);
        // Checking against the bytes left keeps a damaged count from reserving a huge vector, and
        // makes each take below return a full image.
        if (n > in.remaining() / BarcodeFields::kSize)
            return fail(LoadResult::Truncated);
        loaded.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            loaded.push_back(BarcodeFields::decode(in.take(BarcodeFields::kSize)));
    }

    // Nothing is assigned until every part has been read, so a failure above leaves only the reset
    // state.
    palletCode = loadedPalletCode;
    platesPerPackage = plates;
    packagesPerPallet = perPallet;
    format2 = loadedFormat2;
    format1 = loadedFormat1;
    jobNumber = loadedJob;
    fixedtext::set(articleNumber, *number);
    fixedtext::set(articleText, *text);
    std::memcpy(reserved, block, kReservedSize);
    fixedtext::set(connectionCode, *connection);
    handedOver = 0;
    entries = std::move(loaded);
    // An old block without entries keeps the count equal to the (empty) array.
    entryCount = static_cast<int32_t>(entries.size());
    // machineNumber is derived only while zero, from the first entry; lastSequenceNo only ever
    // grows here.
    for (const BarcodeFields& e : entries) {
        if (machineNumber == 0)
            machineNumber = static_cast<uint32_t>(ReduceMachineNumber(e.machineNo));
        // New sequence numbers must not repeat the loaded ones.
        lastSequenceNo = std::max(lastSequenceNo, e.sequenceNo);
    }
    pos = in.pos();
    return LoadResult::Loaded;
}

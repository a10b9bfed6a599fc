#pragma once
// The list of one stack ("Ableger"): the packages on the pallet being built there, the job
// and article it belongs to, the packing figures and the ticket texts. Its store/load block
// is the content of the state file.
#include "BarcodeFields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CPrintList {
public:
    // Asked when a package of another job arrives on a list that already has a job.
    // Arguments are UTF-8 caption and text; true means "Ja" (overwrite the job).
    using ConfirmFn = std::function<bool(const std::string& caption, const std::string& text)>;

    enum class LoadResult {
        Loaded,     // block read (an empty stored list included)
        Reset,      // header or version did not match: the list was reset
        Truncated,  // data ended inside the block or is damaged: the list was reset
    };

    static constexpr std::string_view kHeader = "Print List for Tessano";
    static constexpr uint32_t kVersion = 0x03010000;
    static constexpr std::size_t kReservedSize = 76;

    // The hand-over id: 16 random bytes that make handing the list to the database
    // idempotent. They sit in the reserved block behind the tag "TKEY" (bytes 0-3 tag,
    // 4-19 id), so the state file carries them byte for byte; a block without the tag is
    // a list without id, exactly as before.
    static constexpr std::size_t kHandOverIdSize = 16;
    using HandOverId = std::array<uint8_t, kHandOverIdSize>;
    static constexpr std::array<char, 4> kHandOverTag = {'T', 'K', 'E', 'Y'};

    CPrintList();

    // Header fields, named and meant as in the fixed record the database receives.
    int32_t lastSequenceNo = 0;
    int32_t stackIndex = 0;
    int32_t packagesPerPallet = 30;
    int32_t platesPerPackage = 0;
    std::vector<BarcodeFields> entries;
    uint8_t reserved[kReservedSize] = {};
    int32_t entryCount = 0;
    int32_t handedOver = 0;
    uint32_t machineNumber = 0;
    uint32_t format1 = 0;
    uint32_t format2 = 0;
    int32_t palletCode = 0;   // 0 none, >0 pallet number, -42 title, -43 machine, -44 blocked article,
                              // -45 waiting for the database (provisional ticket)
    uint32_t jobNumber = 0;
    uint32_t reservedWord = 0;
    char articleNumber[32] = {};
    char articleText[64] = {};
    char connectionCode[32] = {};
    char ticketTitle[64] = {};
    char ticketFooter[256] = {};
    char stationMark = 'C';

    void SetConfirm(ConfirmFn fn) { confirm = std::move(fn); }

    int Add(BarcodeFields& entry, int merge, int jobOnly);
    int RemoveEntry(int position, int sequenceNo);
    int MarkNextDone(int sequenceNo);
    int RemoveLastDone(int n);
    int FindOpen(int sequenceNo) const;
    int FindBySequence(int sequenceNo) const;
    int CountPackages(bool doneOnly) const;
    int PlatesOnList() const;
    int MergeDuplicates();
    void Reset();
    void CopyFrom(const CPrintList& other);

    void SetPlatesPerPackage(int n) { platesPerPackage = n; }
    void SetPackagesPerPallet(int n) { packagesPerPallet = n; }
    int GetPlatesPerPackage() const { return platesPerPackage; }
    void SetStackIndex(int n) { stackIndex = n; }

    bool hasHandOverId() const;
    // All zero when the list has none.
    HandOverId handOverId() const;
    // Stamps the id (bytes from a random source of the caller's). An all-zero id is
    // refused: every list stamped from a broken source would share it.
    bool setHandOverId(const HandOverId& id);
    // The list is no longer on its way to the database (it refused it): no id.
    void clearHandOverId();
    // The id as 32 lowercase hexadecimal digits; empty when the list has none.
    std::string handOverKey() const;
    // The id of a key (either case); false for anything but 32 hexadecimal digits.
    static bool parseHandOverKey(std::string_view key, HandOverId& id);

    // Store appends the list block to `out` (entryCount is set from the array first).
    void Store(std::string& out);
    // Load reads one block from data[pos..size) and advances pos past it when Loaded (pos
    // stays put otherwise). Never reads past size, never allocates more than the remaining
    // data can hold, and never leaves a half-loaded list.
    LoadResult Load(const uint8_t* data, std::size_t size, std::size_t& pos);

    static int ReduceMachineNumber(int n);

private:
    ConfirmFn confirm;
};

#pragma once
// The holding registers through which the line's PLC and the station talk over Modbus TCP.
// docs/plc-register-map.md describes them for the PLC programmer. This class only encodes
// and checks register contents; the station's link and the line simulator's server both
// use it, so the two sides cannot drift apart.
//
// In short: a header (identification, the event ring's write and acknowledge sequence
// numbers, the current job's code, a command mailbox) followed by a ring of event slots.
// The PLC writes an event into the slot of its sequence number and then advances the write
// sequence; the station takes every slot between its acknowledged and the written
// sequence, in order, and writes back the last sequence it has taken. A slot whose
// content is malformed is acknowledged like any other, but reported instead of delivered.
#include "PlcEvent.h"

#include <QString>

#include <array>
#include <cstdint>

enum class PlcCommand : uint16_t {
    SetApplicationMode = 1,
    RequestJobData = 2,
    SetPiecesPerPackage = 6,
    SetScannerInput = 8,
};

class PlcMailbox {
public:
    static constexpr uint16_t kIdent = 0x5450;  // "TP"
    static constexpr uint16_t kVersion = 1;
    static constexpr int kHeaderRegisters = 16;
    static constexpr int kSlotRegisters = 16;
    static constexpr int kRingStart = 32;       // address of slot 0
    static constexpr int kDefaultSlots = 16;
    static constexpr int kMaxSlots = 64;
    static constexpr int kBatchLength = 10;
    static constexpr int32_t kMaxShortCount = 32767;
    static constexpr int32_t kMaxTimeCode = 99999999;
    static constexpr int kQuarterHours = 96;

    // Header registers (0-based holding register addresses).
    enum Register : int {
        Ident = 0,
        Version = 1,
        SlotCount = 2,
        SlotSize = 3,
        WriteSeq = 4,        // PLC: sequence of the newest event written
        AckSeq = 5,          // station: sequence of the last event taken
        JobQuarterHour = 6,  // PLC: the current job's code
        JobTimeCodeHigh = 7,
        JobTimeCodeLow = 8,
        CommandSeq = 10,     // station: raised by one per command
        CommandCode = 11,
        CommandArgHigh = 12,
        CommandArgLow = 13,
        CommandAck = 14,     // PLC: sequence of the last command carried out
        CommandResult = 15,  // PLC: its result (0 done, -1 unknown command)
    };
    // Offsets inside one event slot.
    enum SlotField : int {
        SlotSeq = 0,
        SlotCode = 1,
        SlotQuarterHour = 2,
        SlotTimeCodeHigh = 3,
        SlotTimeCodeLow = 4,
        SlotCountHigh = 5,
        SlotCountLow = 6,
        SlotJobHigh = 7,
        SlotJobLow = 8,
        SlotBatch = 9,  // five registers, two characters each, high byte first
    };

    using HeaderRegisters = std::array<uint16_t, kHeaderRegisters>;
    using Slot = std::array<uint16_t, kSlotRegisters>;

    struct Header {
        uint16_t ident = kIdent;
        uint16_t version = kVersion;
        uint16_t slotCount = kDefaultSlots;
        uint16_t slotSize = kSlotRegisters;
        uint16_t writeSeq = 0;
        uint16_t ackSeq = 0;
        int16_t jobQuarterHour = 0;
        int32_t jobTimeCode = 0;
        uint16_t commandSeq = 0;
        uint16_t commandCode = 0;
        int32_t commandArg = 0;
        uint16_t commandAck = 0;
        int16_t commandResult = 0;
    };

    struct Decoded {
        PlcEvent event;
        QString error;  // empty: the event may be delivered
        bool ok() const { return error.isEmpty(); }
    };

    static Header decodeHeader(const uint16_t* registers);
    static HeaderRegisters encodeHeader(const Header& header);
    // Empty when the station can work with this header, else why not (German).
    static QString checkHeader(const Header& header);

    static Slot encodeSlot(uint16_t seq, const PlcEvent& event);
    // The slot that should hold event `expectedSeq`: its event, or what is wrong with it.
    static Decoded decodeSlot(const uint16_t* slot, uint16_t expectedSeq);

    // First register of the slot that holds event `seq` in a ring of `slotCount` slots.
    static int slotAddress(uint16_t seq, int slotCount);
    // How far `to` lies ahead of `from`, modulo 2^16.
    static uint16_t distance(uint16_t from, uint16_t to) { return static_cast<uint16_t>(to - from); }
    // Whether `value` lies in [from, to], walking forward modulo 2^16.
    static bool within(uint16_t value, uint16_t from, uint16_t to) { return distance(from, value) <= distance(from, to); }

    static int32_t join(uint16_t high, uint16_t low);
    static void split(int32_t value, uint16_t& high, uint16_t& low);
};

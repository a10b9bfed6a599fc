#pragma once
// The PLC's side of the register map (PlcMailbox) as the line simulator's server keeps it:
// the event ring with its write and acknowledge sequence numbers, the job code and the
// command mailbox. Plain state: the server renders it into its registers after every
// change and takes the station's writes (acknowledgement, commands) back from them.
// Writes of the station to any other register are undone by the next render.
#include "PlcMailbox.h"

#include <optional>
#include <vector>

class PlcOutbox {
public:
    struct Command {
        uint16_t seq = 0;
        uint16_t code = 0;
        int32_t argument = 0;
    };

    explicit PlcOutbox(int slotCount = PlcMailbox::kDefaultSlots);

    int slotCount() const { return static_cast<int>(ring.size()); }
    int registerCount() const { return PlcMailbox::kRingStart + slotCount() * PlcMailbox::kSlotRegisters; }
    // Events written and not yet acknowledged.
    int pending() const { return PlcMailbox::distance(header.ackSeq, header.writeSeq); }
    int freeSlots() const { return slotCount() - pending(); }

    // Writes the event into the next slot; false (nothing written) when the ring is full.
    // A job announcement also becomes the current job code.
    bool push(const PlcEvent& event);
    // Writes a slot as it is, apart from its sequence number; for faults of a PLC.
    bool pushSlot(PlcMailbox::Slot slot);
    void setJobCode(int16_t quarterHour, int32_t timeCode);

    // `registers` holds registerCount() registers.
    void render(uint16_t* registers) const;
    // Takes the acknowledgement (only forward, never past the written events) and a new
    // command from the station's registers.
    std::optional<Command> absorb(const uint16_t* registers);
    // The command taken last has been carried out with this result.
    void finishCommand(int16_t result);

    uint16_t writeSeq() const { return header.writeSeq; }
    uint16_t ackSeq() const { return header.ackSeq; }
    // Sets both sequence numbers, as a PLC would after its own restart or a wrap test.
    void resetSequence(uint16_t seq);

private:
    std::vector<PlcMailbox::Slot> ring;
    PlcMailbox::Header header;
};

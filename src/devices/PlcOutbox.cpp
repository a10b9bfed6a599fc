/*
 * Holds the simulated PLC's side of the register map as plain state. push and pushSlot append to
 * the ring and advance the write sequence, absorb takes the station's acknowledgement and command
 * back from the registers, and finishCommand publishes the result. The station sees a change only
 * once render has copied the state into the registers.
 */
#include "PlcOutbox.h"

#include "SimaticComponent.h"

#include <algorithm>

namespace {
int powerOfTwoSlots(int wanted)
{
    int n = 1;
    // Rounds up to a power of two within 1..64: 10 gives 16, 0 gives 1, 100 gives 64.
    while (n < std::clamp(wanted, 1, PlcMailbox::kMaxSlots))
        n *= 2;
    return n;
}
} // namespace

PlcOutbox::PlcOutbox(int wanted) : ring(static_cast<std::size_t>(powerOfTwoSlots(wanted)))
{
    header.slotCount = static_cast<uint16_t>(ring.size());
}

bool PlcOutbox::push(const PlcEvent& event)
{
    // This runs before setJobCode, so a job announcement that is rejected leaves the current job
    // code unchanged.
    if (freeSlots() == 0)
        return false;
    if (event.code == static_cast<int>(SimaticNotification::NewJob))
        setJobCode(event.quarterHour, event.timeCode);
    return pushSlot(PlcMailbox::encodeSlot(0, event));
}

bool PlcOutbox::pushSlot(PlcMailbox::Slot slot)
{
    if (freeSlots() == 0)
        return false;
    const auto seq = static_cast<uint16_t>(header.writeSeq + 1);
    slot[PlcMailbox::SlotSeq] = seq;
    // 65536 is a multiple of any power-of-two ring size, so after seq 65535 in slot 15 of 16, seq
    // 0 lands in slot 0 with no gap.
    ring[seq % ring.size()] = slot;
    header.writeSeq = seq;  // last, as the map asks of a PLC
    return true;
}

void PlcOutbox::setJobCode(int16_t quarterHour, int32_t timeCode)
{
    header.jobQuarterHour = quarterHour;
    header.jobTimeCode = timeCode;
}

void PlcOutbox::render(uint16_t* registers) const
{
    const PlcMailbox::HeaderRegisters h = PlcMailbox::encodeHeader(header);
    std::copy(h.begin(), h.end(), registers);
    // Registers 16 to 31 lie between the header and the ring and are rendered as zero.
    std::fill(registers + PlcMailbox::kHeaderRegisters, registers + PlcMailbox::kRingStart, uint16_t{0});
    for (std::size_t i = 0; i < ring.size(); ++i)
        std::copy(ring[i].begin(), ring[i].end(), registers + PlcMailbox::kRingStart + i * PlcMailbox::kSlotRegisters);
}

std::optional<PlcOutbox::Command> PlcOutbox::absorb(const uint16_t* registers)
{
    const uint16_t ack = registers[PlcMailbox::AckSeq];
    // Example: with ackSeq 5 and writeSeq 8, an ack of 7 is taken, while 4 or 9 is ignored.
    if (PlcMailbox::within(ack, header.ackSeq, header.writeSeq))
        header.ackSeq = ack;
    const uint16_t seq = registers[PlcMailbox::CommandSeq];
    // Only a changed sequence counts as a new command, so a station whose command sequence is
    // still 0 matches the initial header and sends nothing.
    if (seq == header.commandSeq)
        return std::nullopt;
    header.commandSeq = seq;
    header.commandCode = registers[PlcMailbox::CommandCode];
    header.commandArg = PlcMailbox::join(registers[PlcMailbox::CommandArgHigh], registers[PlcMailbox::CommandArgLow]);
    return Command{seq, header.commandCode, header.commandArg};
}

void PlcOutbox::finishCommand(int16_t result)
{
    header.commandResult = result;
    header.commandAck = header.commandSeq;
}

void PlcOutbox::resetSequence(uint16_t seq)
{
    // With both sequences equal, nothing is pending afterwards.
    header.writeSeq = header.ackSeq = seq;
}

// PLC registers as a PLC might fill them: the header check and the slot decoder never
// crash, and every slot they accept encodes back to a slot that decodes to the same event.
#include "PlcMailbox.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint16_t> registers(size / 2);
    for (std::size_t i = 0; i < registers.size(); ++i)
        registers[i] = static_cast<uint16_t>((data[2 * i] << 8) | data[2 * i + 1]);

    std::size_t at = 0;
    if (registers.size() >= PlcMailbox::kHeaderRegisters) {
        const PlcMailbox::Header header = PlcMailbox::decodeHeader(registers.data());
        (void)PlcMailbox::checkHeader(header);
        if (PlcMailbox::encodeHeader(header) != PlcMailbox::encodeHeader(PlcMailbox::decodeHeader(PlcMailbox::encodeHeader(header).data())))
            std::abort();
        at = PlcMailbox::kHeaderRegisters;
    }
    for (; at + PlcMailbox::kSlotRegisters <= registers.size(); at += PlcMailbox::kSlotRegisters) {
        const uint16_t* slot = &registers[at];
        // Mostly the sequence the slot claims, sometimes another one.
        const uint16_t seq = (slot[PlcMailbox::SlotSeq] & 7) == 7 ? static_cast<uint16_t>(at) : slot[PlcMailbox::SlotSeq];
        const PlcMailbox::Decoded decoded = PlcMailbox::decodeSlot(slot, seq);
        if (!decoded.ok())
            continue;
        const PlcMailbox::Slot again = PlcMailbox::encodeSlot(seq, decoded.event);
        const PlcMailbox::Decoded back = PlcMailbox::decodeSlot(again.data(), seq);
        if (!back.ok() || !(back.event == decoded.event))
            std::abort();
    }
    return 0;
}

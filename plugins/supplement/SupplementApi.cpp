// The C entry points; see TessanoSupplement.h for the contract.
#include "TessanoSupplement.h"

#include "ProductionRecord.h"
#include "SupplementTicket.h"
#include "TicketSurface.h"

extern "C" {

int Print(void* surface, const unsigned char* record, size_t recordSize)
{
    if (!surface || !record || recordSize != ProductionRecord::kSize)
        return 0;
    static_assert(TESSANO_SUPPLEMENT_RECORD_SIZE == ProductionRecord::kSize);
    // Nothing may unwind into the caller, which need not be C++.
    try {
        ProductionRecord data;
        ProductionRecord::decode(record, data);
        SupplementTicket::Draw(*static_cast<TicketSurface*>(surface), data);
        return 1;
    } catch (...) {
        return 0;
    }
}

const char* about(void)
{
    return "ZusatzZettel Version " TESSANO_VERSION;
}

} // extern "C"

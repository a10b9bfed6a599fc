// State file loader: any bytes load without crashing; a loaded list stores and reloads
// to the same block.
#include "CTessanoDoc.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPrintList list;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (CTessanoDoc::Decode(bytes, list) != CPrintList::LoadResult::Loaded)
        return 0;
    const std::string stored = CTessanoDoc::Encode(list);
    CPrintList again;
    if (CTessanoDoc::Decode(stored, again) != CPrintList::LoadResult::Loaded
        || CTessanoDoc::Encode(again) != stored)
        std::abort();
    return 0;
}

// State file loader: any bytes load without crashing; once stored, a list reloads and stores
// to the same bytes. (The first store may differ from its source: an empty stored list ends
// its block after the count, so a 3.0 block's figures do not survive a store without entries.)
#include "CTessanoDoc.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPrintList list;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (CTessanoDoc::Decode(bytes, list) != CPrintList::LoadResult::Loaded)
        return 0;
    CPrintList stored;
    if (CTessanoDoc::Decode(CTessanoDoc::Encode(list), stored) != CPrintList::LoadResult::Loaded)
        std::abort();
    const std::string normal = CTessanoDoc::Encode(stored);
    CPrintList again;
    if (CTessanoDoc::Decode(normal, again) != CPrintList::LoadResult::Loaded
        || CTessanoDoc::Encode(again) != normal)
        std::abort();
    return 0;
}

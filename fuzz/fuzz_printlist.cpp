// Stack-list block of the state file: any data loads or resets cleanly, and a loaded list
// stores a block that loads back to the same list.
#include "CPrintList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const uint8_t* bytesOf(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPrintList list;
    std::size_t pos = 0;
    const CPrintList::LoadResult result = list.Load(data, size, pos);
    std::string stored;
    list.Store(stored);

    if (result != CPrintList::LoadResult::Loaded) {
        // Never half-loaded: the list is what a fresh, reset list stores.
        CPrintList fresh;
        std::string expected;
        fresh.Store(expected);
        if (pos != 0 || stored != expected)
            std::abort();
        return 0;
    }
    if (pos > size || list.entryCount != static_cast<int32_t>(list.entries.size()))
        std::abort();

    CPrintList reloaded;
    std::size_t pos2 = 0;
    if (reloaded.Load(bytesOf(stored), stored.size(), pos2) != CPrintList::LoadResult::Loaded)
        std::abort();
    if (list.entries.empty()) {
        // An empty list ends its block after the count.
        if (!reloaded.entries.empty() || reloaded.palletCode != list.palletCode)
            std::abort();
        return 0;
    }
    std::string again;
    reloaded.Store(again);
    if (pos2 != stored.size() || again != stored)
        std::abort();
    return 0;
}

// Server lines: framing never depends on how the bytes were split into reads, and no line
// delivered is empty, holds a line feed, or exceeds the limit.
#include "ServerLineFramer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = data[0] % 17 + 1;
    const std::size_t limit = 128;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    ServerLineFramer whole(limit);
    const std::vector<std::string> expected = whole.feed(input);
    for (const std::string& line : expected)
        if (line.empty() || line.size() > limit || line.find('\n') != std::string::npos)
            std::abort();

    ServerLineFramer parts(limit);
    std::vector<std::string> got;
    for (std::size_t at = 0; at < input.size(); at += chunk)
        for (std::string& line : parts.feed(input.substr(at, chunk)))
            got.push_back(std::move(line));
    if (got != expected)
        std::abort();
    return 0;
}

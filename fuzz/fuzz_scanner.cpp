// Serial scanner input: framing never depends on how the bytes were split into reads, and
// every code it lets through is a clean line of printable text within the limit.
#include "ScannerLineFramer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMax = 64;

void check(const ScannerLineFramer::Line& line)
{
    if (line.kind == ScannerLineFramer::Kind::NoRead) {
        if (!line.text.empty() || line.reason == ScannerLineFramer::Reason::None)
            std::abort();
        return;
    }
    const std::string& t = line.text;
    if (t.empty() || t.size() > kMax || t == "NOREAD" || t.front() == ' ' || t.front() == '\t'
        || t.back() == ' ' || t.back() == '\t')
        std::abort();
    for (const char c : t) {
        const auto b = static_cast<unsigned char>(c);
        if (b != '\t' && (b < 0x20 || b > 0x7e))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the read size of the second pass.
    const std::size_t chunk = data[0] % 17 + 1;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    ScannerLineFramer whole("NOREAD", kMax);
    const std::vector<ScannerLineFramer::Line> expected = whole.feed(input);
    for (const auto& line : expected)
        check(line);

    ScannerLineFramer parts("NOREAD", kMax);
    std::vector<ScannerLineFramer::Line> got;
    for (std::size_t at = 0; at < input.size(); at += chunk)
        for (auto& line : parts.feed(input.substr(at, chunk)))
            got.push_back(std::move(line));
    if (got != expected)
        std::abort();
    return 0;
}

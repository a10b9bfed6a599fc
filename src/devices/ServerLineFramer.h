#pragma once
// Splits what the central server sends into protocol lines. A line ends with LF; the LF and
// one CR before it are removed, empty lines are skipped. A line longer than the maximum is
// delivered cut to the maximum when its LF arrives; the bytes beyond are dropped, so memory
// stays bounded whatever the server sends.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class ServerLineFramer {
public:
    static constexpr std::size_t kDefaultMaxLength = 4096;

    explicit ServerLineFramer(std::size_t maxLength = kDefaultMaxLength);

    std::vector<std::string> feed(std::string_view bytes);
    void reset();

private:
    std::size_t maxLength;
    std::string line;
    bool cut = false;
};

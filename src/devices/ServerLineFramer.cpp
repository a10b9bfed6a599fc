/*
 * Keeps at most maxLength bytes of the current line, and cut records that later bytes were
 * dropped.
 */
#include "ServerLineFramer.h"

ServerLineFramer::ServerLineFramer(std::size_t max) : maxLength(max) {}

std::vector<std::string> ServerLineFramer::feed(std::string_view bytes)
{
    std::vector<std::string> out;
    for (const char c : bytes) {
        if (c != '\n') {
            if (line.size() < maxLength)
                line.push_back(c);
            else
                cut = true;
            continue;
        }
        // After a cut, the last stored byte is not the one before the LF, so it is kept even if it
        // is a CR.
        if (!cut && !line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            out.push_back(std::move(line));
        line.clear();
        cut = false;
    }
    return out;
}

void ServerLineFramer::reset()
{
    line.clear();
    cut = false;
}

/*
 * Frames lines byte by byte with state kept between feed calls: take grows the current line,
 * endLine classifies and emits it, and reset clears everything, including a pending CR.
 */
#include "ScannerLineFramer.h"

#include <utility>

ScannerLineFramer::ScannerLineFramer(std::string noReadText, std::size_t max)
    : noRead(std::move(noReadText)), maxLength(max)
{
}

std::vector<ScannerLineFramer::Line> ScannerLineFramer::feed(std::string_view bytes)
{
    std::vector<Line> out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // afterCR carries over between calls, so a CR ending one read and an LF starting the next
        // end only one line.
        if (afterCR) {
            afterCR = false;
            if (byte == '\n')
                continue;  // second half of CR LF
        }
        if (byte == '\r' || byte == '\n') {
            endLine(out);
            afterCR = byte == '\r';
            continue;
        }
        take(byte);
    }
    return out;
}

void ScannerLineFramer::take(unsigned char byte)
{
    if (byte == ' ' || byte == '\t') {
        // Leading blanks are dropped; later ones wait until text follows them. Once the
        // line is over-long, more blanks change nothing.
        if (sawText && content.size() + blanks.size() <= maxLength)
            blanks.push_back(static_cast<char>(byte));
        return;
    }
    sawText = true;
    // Once the line is marked, text bytes are ignored, but sawText keeps the line from being
    // skipped as empty.
    if (tooLong || binary)
        return;
    if (byte < 0x20 || byte > 0x7e) {
        binary = true;
        return;
    }
    // Pending blanks count toward the limit: with a maximum of 64, 60 characters plus 3 blanks
    // accept one more character, and the next one sets tooLong.
    if (content.size() + blanks.size() + 1 > maxLength) {
        tooLong = true;
        return;
    }
    content += blanks;
    blanks.clear();
    content.push_back(static_cast<char>(byte));
}

void ScannerLineFramer::endLine(std::vector<Line>& out)
{
    // Binary takes precedence over too long, and a line of only blanks produces nothing.
    if (binary)
        out.push_back({Kind::NoRead, Reason::Binary, {}});
    else if (tooLong)
        out.push_back({Kind::NoRead, Reason::TooLong, {}});
    else if (sawText && content == noRead)
        out.push_back({Kind::NoRead, Reason::NoReadText, {}});
    else if (sawText)
        out.push_back({Kind::Code, Reason::None, content});
    content.clear();
    blanks.clear();
    sawText = tooLong = binary = false;
}

void ScannerLineFramer::reset()
{
    content.clear();
    blanks.clear();
    sawText = tooLong = binary = afterCR = false;
}

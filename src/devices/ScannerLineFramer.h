#pragma once
// Splits the byte stream of a serial scanner into codes. One code per line; a line ends
// with CR, LF or CR LF (the pair is one line end, even when split between two reads).
// Blanks (space, tab) around a code are removed; empty lines are skipped. A line equal to
// the no-read text, longer than the maximum, or holding any byte that is not printable
// ASCII is a no-read. Memory stays bounded by the maximum whatever the input.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class ScannerLineFramer {
public:
    enum class Kind { Code, NoRead };
    enum class Reason { None, NoReadText, TooLong, Binary };
    struct Line {
        Kind kind = Kind::Code;
        Reason reason = Reason::None;
        std::string text;  // the code; empty for no-reads
        bool operator==(const Line&) const = default;
    };

    explicit ScannerLineFramer(std::string noReadText = "NOREAD", std::size_t maxLength = 64);

    // The lines completed by `bytes`, in order.
    std::vector<Line> feed(std::string_view bytes);
    // Drops a partly received line (port closed or reopened).
    void reset();

private:
    void take(unsigned char byte);
    void endLine(std::vector<Line>& out);

    std::string noRead;
    std::size_t maxLength;
    std::string content;  // the line so far, without leading blanks; at most maxLength
    std::string blanks;   // blanks after `content`, kept only if more text follows
    bool sawText = false;
    bool tooLong = false;
    bool binary = false;
    bool afterCR = false;
};

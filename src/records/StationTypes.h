#pragma once
// Operating modes and device kinds of a station, with the labels the administrator form
// lists. Labels are UTF-8.
#include <span>
#include <string>

enum class AppType {
    Standard = 0,      // "Tessano"
    SemiAutomatic = 1, // "Halbautomat"
    DirectPacking = 2, // "Directverpackung"
    BulkPacking = 3,   // "Großraumverpackung"
    CuttingLine = 4,   // "Schneideanlage"
    Torware = 5,       // "Torware"
    StockTaking = 6,   // "Inventur"
};

enum class InkjetType {
    None = 0,     // "Keiner"
    Linx6000 = 1, // "Linx 6000"
    M600 = 2,     // "M 600"
};

enum class RelaisType {
    None = 0,           // "Keins"
    OutputOnly = 1,     // "Nur Ausgang"
    OutputAndInput = 2, // "Aus- und Eingang"
};

// Label lists indexed by the stored value. All seven modes exist in stored settings; the
// administrator form offers only the first kOfferedAppTypes.
std::span<const char* const> appTypeLabels();
inline constexpr int kOfferedAppTypes = 4;
std::span<const char* const> inkjetTypeLabels();
std::span<const char* const> relaisTypeLabels();
// "16 stellig", "18 stellig": the barcode-length choice of the administrator form.
std::span<const char* const> barcodeLengthLabels();

// Label of a stored value, or an empty text when the value is out of range.
std::string labelOf(std::span<const char* const> labels, int value);

// Mode word of the station name used when the database supplies no machine record:
// "Tessano" (0), "Halbautomat" (1), "Direktverpackung" (any other mode).
const char* stationModeName(int appType);
// "<mode word> <number>", e.g. "Direktverpackung 12".
std::string defaultStationName(int appType, int number);

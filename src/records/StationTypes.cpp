/*
 * Holds the label arrays of the station's modes and device kinds behind span accessors. It maps a
 * stored value to its label with a range check, and builds the fallback station name from a mode
 * word and a number.
 */
#include "StationTypes.h"

#include <array>

namespace {
constexpr std::array<const char*, 7> kAppTypes = {
    "Tessano", "Halbautomat", "Directverpackung", "Großraumverpackung",
    "Schneideanlage", "Torware", "Inventur"};
constexpr std::array<const char*, 3> kInkjetTypes = {"Keiner", "Linx 6000", "M 600"};
constexpr std::array<const char*, 3> kRelaisTypes = {"Keins", "Nur Ausgang", "Aus- und Eingang"};
constexpr std::array<const char*, 2> kBarcodeLengths = {"16 stellig", "18 stellig"};
} // namespace

std::span<const char* const> appTypeLabels() { return kAppTypes; }
std::span<const char* const> inkjetTypeLabels() { return kInkjetTypes; }
std::span<const char* const> relaisTypeLabels() { return kRelaisTypes; }
std::span<const char* const> barcodeLengthLabels() { return kBarcodeLengths; }

std::string labelOf(std::span<const char* const> labels, int value)
{
    // A negative value, or one at or past the end (e.g. 7 for the seven modes), gives the empty
    // text instead of reading outside the array.
    if (value < 0 || static_cast<std::size_t>(value) >= labels.size())
        return {};
    return labels[static_cast<std::size_t>(value)];
}

const char* stationModeName(int appType)
{
    switch (appType) {
    case 0: return "Tessano";
    case 1: return "Halbautomat";
    // Every mode from 2 upward, and any negative value, takes this word.
    default: return "Direktverpackung";
    }
}

std::string defaultStationName(int appType, int number)
{
    return std::string(stationModeName(appType)) + ' ' + std::to_string(number);
}

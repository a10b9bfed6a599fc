#pragma once
// Every stored setting in one table: section, key, the field it fills and its default, in
// the order in which the station loads them. The CSettings constructor takes its defaults
// from it; loading and saving walk it. Sections and keys are UTF-8 and used literally.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class CSettings;
struct InkJetParams;

struct SettingsEntry {
    enum class Group {
        Main,     // the station's own sections, saved by SaveSettings
        Platform, // "Serial", "Components", "Print": kept by hand, never overwritten
        InkJet,   // "InkJet", saved by SaveInkjetSettings
    };
    enum Flag : unsigned {
        NoFlags = 0,
        Password = 1u << 0,       // stored as an Argon2id hash string
        OnlyWhenAbsent = 1u << 1, // saving writes the key only when the file lacks it
        DefaultIsAppNr = 1u << 2, // default: the AppNr loaded just before
        UnderStateHome = 1u << 3, // default: textDefault below the per-user state folder
        UnderDataHome = 1u << 4,  // default: textDefault below the per-user data folder
    };
    using Field = std::variant<int*, int16_t*, std::string*>;

    Group group = Group::Main;
    const char* section = "";
    const char* key = "";
    const char* name = ""; // the field's name, for listings
    Field field;
    int intDefault = 0;
    const char* textDefault = "";
    unsigned flags = NoFlags;
    // Saving writes this key right after the named key of the same section (the save order
    // differs from the load order there); null: in table order.
    const char* saveAfter = nullptr;

    bool has(Flag f) const { return (flags & f) != 0; }
    // Sets the field to its default; fields below a per-user folder become empty, the
    // platform layer fills them in.
    void applyDefault() const;
};

// The table bound to one CSettings and one InkJetParams.
std::vector<SettingsEntry> settingsTable(CSettings& settings, InkJetParams& inkjet);

#pragma once
// A font of the pallet ticket: face "Arial" of the Swiss family, with cell height and average
// character width in 0.1 mm, as the ticket's printer fonts were always requested.
#include <QString>

struct TicketFont {
    int height = 35;        // cell height (ascent + descent), 0.1 mm
    int width = 15;         // average character width, 0.1 mm
    int weight = 500;       // 100..900
    bool underline = false;

    static QString face() { return QStringLiteral("Arial"); }
    static constexpr int kPitchAndFamily = 0x20;  // Swiss family

    friend bool operator==(const TicketFont&, const TicketFont&) = default;
};

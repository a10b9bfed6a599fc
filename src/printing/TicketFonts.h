#pragma once
// The eight fonts of the pallet ticket, all derived from one base font so that the proportions
// between them stay those the ticket was designed with.
#include "TicketFont.h"

struct TicketFonts {
    TicketFont small;
    TicketFont normal;
    TicketFont underlined;
    TicketFont bold;
    TicketFont title;
    TicketFont big;
    TicketFont bigNarrow;
    TicketFont medium;

    // Products with a fractional factor are truncated, as the ticket always did.
    static TicketFonts Derive(int baseHeight = 35, int baseWidth = 15);
};

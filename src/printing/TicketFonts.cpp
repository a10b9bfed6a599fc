/*
 * Builds the ticket's font set from one base size, each font derived from the one before.
 */
#include "TicketFonts.h"

namespace {
int scaled(int value, double factor)
{
    // Truncates toward zero rather than rounding.
    return static_cast<int>(value * factor);
}
} // namespace

TicketFonts TicketFonts::Derive(int baseHeight, int baseWidth)
{
    TicketFonts f;
    f.normal = {baseHeight, baseWidth, 500, false};
    // With the default base of 35, this gives 35 × 5 / 8 = 21 by integer division.
    f.small = {baseHeight * 5 / 8, baseWidth, 500, false};
    f.underlined = {baseHeight, baseWidth, 500, true};
    f.bold = {scaled(baseHeight, 1.2), scaled(baseWidth, 1.4), 900, false};
    f.title = {f.bold.height * 3, scaled(f.bold.width, 2.2), 900, false};
    f.big = {scaled(f.title.height, 1.5), scaled(f.title.width, 1.9), 700, false};
    f.bigNarrow = {f.big.height, f.big.width - 2, 700, false};
    f.medium = {70, 35, 500, false};  // the ticket's one font of its own, not derived
    return f;
}

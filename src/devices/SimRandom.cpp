#include "SimRandom.h"

#include <cmath>

bool SimRandom::chance(double p)
{
    const uint32_t draw = static_cast<uint32_t>(engine());
    if (!(p > 0.0))
        return false;
    if (p >= 1.0)
        return true;
    // Compare against p scaled to the 32-bit range: exact to one part in 2^32.
    const auto threshold = static_cast<uint64_t>(std::ldexp(p, 32));
    return draw < threshold;
}

uint32_t SimRandom::below(uint32_t n)
{
    const uint32_t draw = static_cast<uint32_t>(engine());
    // Scaling the draw keeps the result identical everywhere; the bias is below 2^-32 * n.
    return n == 0 ? 0 : static_cast<uint32_t>((static_cast<uint64_t>(draw) * n) >> 32);
}

#pragma once
// Random draws for the simulated line. The engine's sequence is fixed by the standard; the
// distributions are our own, because those of the standard library differ between
// implementations and the same seed must give the same line everywhere.
#include <cstdint>
#include <random>

class SimRandom {
public:
    explicit SimRandom(uint32_t seed) : engine(seed) {}

    // True with probability p (clamped to 0..1). Always consumes exactly one draw.
    bool chance(double p);
    // A whole number in 0..n-1 (0 when n is 0). Always consumes exactly one draw.
    uint32_t below(uint32_t n);

private:
    std::mt19937 engine;
};

#pragma once
// How the direct-packing line behaves: what it produces and at which pace.
#include <QDate>

#include <cstdint>

struct DirectLineOptions {
    int paceMs = 2000;            // one package moves on per pace (players of the line use it)
    uint32_t seed = 1;
    int pallets = 1;              // pallets to produce; 0 runs without end
    int maxPalletsPerJob = 2;     // each job runs 1..this many pallets, drawn from the seed
    int packagesInTransit = 2;    // packages between the inkjet and the stacker
    bool secondStacker = false;   // pallets alternate between stacker 1 and stacker 2
    bool reportMarked = false;    // notification 8 after each package marked (scanner-fed stations)
    bool stackCounts = true;      // notification 6 after each stacked package (always with two stackers)
    QDate productionDate{2024, 1, 1};
    int firstQuarterHour = 24;    // 0..95
    int packagesPerQuarterHour = 4;
};

#pragma once
// What the line simulator runs: the jobs it produces and how the line behaves.
#include <QDate>

#include <cstdint>

// One job of the demo database: its packages carry these numbers.
struct LineJob {
    int32_t jobNumber = 0;          // 1..99999
    int32_t machineNo = 1;          // producing machine, 0..99
    int32_t packagesPerPallet = 30; // at least 1
};

struct LineSimulatorOptions {
    enum class DoneReport {
        None,     // the station counts packages itself (label printer)
        IoBoard,  // I/O board ChannelChanged on doneChannel
        Plc,      // PLC notification 8
    };

    int paceMs = 3000;           // one package passes the scanner per pace (at least 1)
    double misreadRate = 0.02;   // share of packages the scanner cannot read
    uint32_t seed = 1;
    int pallets = 1;             // pallets to produce; 0 runs without end
    int packagesInMachine = 2;   // packages between the scanner and the marking point
    DoneReport doneReport = DoneReport::IoBoard;
    int16_t doneChannel = 2;     // must differ from m600Channel (else m600Channel + 1 is used)
    int16_t m600Channel = 1;     // the M600 trigger input (M600ApciPort)
    bool triggerM600 = false;    // report the trigger input as each package reaches the inkjet
    bool plcPalletChange = true; // PLC notification 9 after the last package of a pallet
    QDate productionDate{2024, 1, 1};
    int firstQuarterHour = 24;   // 0..95
    int packagesPerQuarterHour = 4;
    bool longCodes = true;       // 18-digit codes with check number, else 16 digits

    // A direct-packing line instead: the simulated PLC reports jobs, packages and pallets
    // (see DirectLine) and the scanner stays idle. packagesInMachine are the packages
    // between the inkjet and the stacker; misreadRate, doneReport and the code options
    // do not apply.
    bool directPacking = false;
    bool secondStacker = false;  // direct packing: pallets alternate between two stackers
};

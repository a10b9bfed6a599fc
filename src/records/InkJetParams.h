#pragma once
// The inkjet marking parameters with this station's MachineRecord; handed by reference to
// the device components, so the layout is fixed (348 bytes, MachineRecord at offset 12).
#include <array>
#include <cstddef>
#include <cstdint>

// One row of the database's machine table (316 bytes).
struct MachineRecord {
    uint8_t reserved0[4] = {};     // filled by the database
    int32_t machineNumber = 0;     // station number; AppNr after loading the settings
    uint8_t reserved8[16] = {};    // filled by the database
    int32_t noStandardText = 0;    // non-zero: show no standard additional text
    char name[32] = {};            // station name
    char additionalText1[64] = {};
    char additionalText2[64] = {};
    char standardText1[64] = {};
    char standardText2[64] = {};

    static constexpr std::size_t kSize = 316;
    using Bytes = std::array<uint8_t, kSize>;
    Bytes encode() const;
    static MachineRecord decode(const uint8_t* bytes); // reads kSize bytes
};

struct InkJetParams {
    uint8_t port = 0;              // low byte of InkJetPort
    uint8_t padding1 = 0;
    int16_t PlateSpeed = 10;       // "Plate Speed"
    int32_t BarCodeWeight = 1;     // "BarCode Weight"
    int32_t BarCodeOption = 1;     // "BarCode Option"
    MachineRecord machine;         // this station's record
    int32_t SprayHead = 0;         // "Sprühkopf"
    int32_t TextDistance = 10;     // "Text Distance"
    int32_t BarCodeHeight = 100;   // "BarCode Height"
    int32_t BarCodeLength = 3;     // "BarCode Length"
    int32_t PrintDelay = 10;       // "Print Delay"

    static constexpr std::size_t kSize = 348;
    using Bytes = std::array<uint8_t, kSize>;
    Bytes encode() const;
};

static_assert(sizeof(MachineRecord) == 316);
static_assert(offsetof(MachineRecord, machineNumber) == 4);
static_assert(offsetof(MachineRecord, noStandardText) == 24);
static_assert(offsetof(MachineRecord, name) == 28);
static_assert(offsetof(MachineRecord, additionalText1) == 60);
static_assert(offsetof(MachineRecord, additionalText2) == 124);
static_assert(offsetof(MachineRecord, standardText1) == 188);
static_assert(offsetof(MachineRecord, standardText2) == 252);
static_assert(sizeof(InkJetParams) == 348);
static_assert(offsetof(InkJetParams, PlateSpeed) == 2);
static_assert(offsetof(InkJetParams, BarCodeWeight) == 4);
static_assert(offsetof(InkJetParams, BarCodeOption) == 8);
static_assert(offsetof(InkJetParams, machine) == 12);
static_assert(offsetof(InkJetParams, SprayHead) == 328);
static_assert(offsetof(InkJetParams, TextDistance) == 332);
static_assert(offsetof(InkJetParams, BarCodeHeight) == 336);
static_assert(offsetof(InkJetParams, BarCodeLength) == 340);
static_assert(offsetof(InkJetParams, PrintDelay) == 344);

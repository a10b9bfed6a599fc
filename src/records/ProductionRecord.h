#pragma once
// The data of one job, with the current package's BarcodeFields embedded. Fixed 980-byte
// layout shared with the database, M600 and label-printer components. Fields named
// reservedNNN (NNN = byte offset) belong to those components: the station only clears
// them in the constructor and copies them. The padding and the bytes marked "not cleared"
// are deliberately left untouched by the constructor, as the components expect.
#include "BarcodeFields.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct ProductionRecord {
    int32_t jobNumber;            // 0 = no job
    int32_t dbState;              // written by the database component
    int32_t reserved8[4];
    int32_t plateFormat2;         // second dimension of the plate format
    int32_t plateFormat1;         // first dimension of the plate format
    int32_t reserved32;
    int32_t completionDate;       // seconds since 1970 (local calendar values); see CompletionDateFits
    int32_t reserved40[4];        // further dates
    char reserved56[16];
    char reserved72[16];
    char processOrder[16];        // "Prozessauftrag"
    char articleNumber[32];
    char articleText[64];
    char reserved200[8];
    char reserved208[64];
    uint8_t reserved272[16];      // not cleared
    char reserved288[8];
    char ticketText1[32];
    char ticketText2[64];
    char columnTexts[5][32];
    char ovenMix[4];
    char connectionCode[32];
    char productionText[32];
    uint8_t reserved620[64];      // first byte 0
    char shelfLifeUnit;           // '2' months, anything else days
    char reserved685;             // 'R'
    uint8_t padding686[6];        // not cleared
    int32_t reserved692;
    int32_t platesPerPackage;
    int32_t packagesPerPallet;
    int32_t shelfLife;            // 0 = no expiry box on the ticket
    int32_t reserved708[5];
    int32_t reserved728;          // 1
    int32_t reserved732[9];
    int32_t reserved768;          // 1
    int32_t reserved772;
    uint8_t reserved776[12];      // 'W', rest 0
    int32_t supplementPlates;     // plate total of a supplementary ticket
    uint8_t reserved792[16];
    BarcodeFields barcode;        // the current package
    char reserved924[8];
    int16_t reserved932;
    uint8_t padding934[2];        // not cleared
    int32_t reserved936;
    char reserved940[4];
    int32_t reserved944[5];
    char reserved964[8];
    int32_t reserved972;          // also cleared at every pallet change
    int16_t reserved976;
    uint8_t padding978[2];        // not cleared

    ProductionRecord();

    // Completion date from "DD.MM.YY" or "DD.MM.YYYY", optionally followed by " HH:MM".
    // Returns 0 and leaves the field unchanged for texts shorter than 8 characters and for
    // dates outside the field's range (CompletionDateFits), else 1.
    int SetCompletionDate(const char* text);

    // completionDate is a signed 32-bit count of seconds: it holds 13.12.1901 20:45:52 to
    // 19.01.2038 03:14:07 UTC. A date outside is refused where it enters, never wrapped.
    static bool CompletionDateFits(long long secondsSince1970);
    static constexpr const char* kCompletionDateRange = "13.12.1901 bis 19.01.2038";

    static constexpr std::size_t kSize = 980;
    using Bytes = std::array<uint8_t, kSize>;
    Bytes encode() const;                    // explicit little-endian image
    static void decode(const uint8_t* bytes, ProductionRecord& into);  // reads kSize bytes
};

// Fields built from PLC data: quarter hour and an eight-digit number YYMMDDNN.
// A year of 00 takes currentYear modulo 100. codeKind becomes 4 and codeText is written.
void DecodeTimeCode(int quarterHour, int32_t number, int currentYear, BarcodeFields& into);

static_assert(sizeof(ProductionRecord) == 980);
static_assert(offsetof(ProductionRecord, jobNumber) == 0);
static_assert(offsetof(ProductionRecord, dbState) == 4);
static_assert(offsetof(ProductionRecord, plateFormat2) == 24);
static_assert(offsetof(ProductionRecord, plateFormat1) == 28);
static_assert(offsetof(ProductionRecord, completionDate) == 36);
static_assert(offsetof(ProductionRecord, processOrder) == 88);
static_assert(offsetof(ProductionRecord, articleNumber) == 104);
static_assert(offsetof(ProductionRecord, articleText) == 136);
static_assert(offsetof(ProductionRecord, reserved272) == 272);
static_assert(offsetof(ProductionRecord, ticketText1) == 296);
static_assert(offsetof(ProductionRecord, ticketText2) == 328);
static_assert(offsetof(ProductionRecord, columnTexts) == 392);
static_assert(offsetof(ProductionRecord, ovenMix) == 552);
static_assert(offsetof(ProductionRecord, connectionCode) == 556);
static_assert(offsetof(ProductionRecord, productionText) == 588);
static_assert(offsetof(ProductionRecord, reserved620) == 620);
static_assert(offsetof(ProductionRecord, shelfLifeUnit) == 684);
static_assert(offsetof(ProductionRecord, reserved685) == 685);
static_assert(offsetof(ProductionRecord, padding686) == 686);
static_assert(offsetof(ProductionRecord, reserved692) == 692);
static_assert(offsetof(ProductionRecord, platesPerPackage) == 696);
static_assert(offsetof(ProductionRecord, packagesPerPallet) == 700);
static_assert(offsetof(ProductionRecord, shelfLife) == 704);
static_assert(offsetof(ProductionRecord, reserved728) == 728);
static_assert(offsetof(ProductionRecord, reserved768) == 768);
static_assert(offsetof(ProductionRecord, reserved776) == 776);
static_assert(offsetof(ProductionRecord, supplementPlates) == 788);
static_assert(offsetof(ProductionRecord, barcode) == 808);
static_assert(offsetof(ProductionRecord, reserved924) == 924);
static_assert(offsetof(ProductionRecord, reserved932) == 932);
static_assert(offsetof(ProductionRecord, reserved936) == 936);
static_assert(offsetof(ProductionRecord, reserved944) == 944);
static_assert(offsetof(ProductionRecord, reserved964) == 964);
static_assert(offsetof(ProductionRecord, reserved972) == 972);
static_assert(offsetof(ProductionRecord, reserved976) == 976);
static_assert(offsetof(ProductionRecord, padding978) == 978);

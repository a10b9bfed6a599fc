// The PLC's register map: the byte layout a PLC programmer implements, the checks of
// every event slot and header, sequence numbers across the 16-bit wrap, and the PLC's
// side of the handshake.
#include "PlcMailbox.h"
#include "PlcOutbox.h"
#include "SimaticComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using N = SimaticNotification;
using M = PlcMailbox;

// The same enumerator-to-int cast as in the recorder, so events built here carry the codes the
// mailbox encodes.
int code(N n) { return static_cast<int>(n); }

// Fixes the exact register contents of one job slot, so the layout a PLC program must produce
// cannot change unnoticed. It also checks that slots start at register 32 and that the sequence
// number picks the slot modulo the slot count: sequence 16 with 16 slots lands in the first slot
// at 32, and 65535 lands in the last at 32 + 15 * 16.
TEST(PlcMailbox, SlotLayoutIsBigEndianWordsAndHighByteFirst)
{
    PlcEvent job = PlcEvent::newJob(41001, 40, 24030503);
    // Count and batch are set as well, so the expected slot shows the registers those fields
    // occupy.
    job.count = 70000;
    job.batch = QStringLiteral("AB12345678");
    const M::Slot s = M::encodeSlot(7, job);
    // Word 0 is the sequence number 7 passed to encodeSlot and word 2 the quarter hour 40; the
    // sixteen words fill exactly one slot of slot size 16.
    const M::Slot expected{7, 1, 40, 0x016E, 0xAD27, 0x0001, 0x1170, 0x0000, 0xA029,
                           0x4142, 0x3132, 0x3334, 0x3536, 0x3738, 0, 0};
    EXPECT_EQ(s, expected);
    EXPECT_EQ(M::slotAddress(7, 16), 32 + 7 * 16);
    EXPECT_EQ(M::slotAddress(16, 16), 32);
    EXPECT_EQ(M::slotAddress(65535, 16), 32 + 15 * 16);
}

TEST(PlcMailbox, EveryEventComesBackAsItWasWritten)
{
    // One event of each kind, with boundary values: count 32767 (the largest 16-bit value),
    // quarter hour 95, the largest 8-digit time code and the largest int32 stack count.
    const std::vector<PlcEvent> events = {
        PlcEvent::newJob(41001, 40, 24030503),
        PlcEvent::timed(code(N::PackagesDone), 95, 99999999, 32767),
        PlcEvent::timed(code(N::PackagesDone), 0, 24030503, 250),  // the station takes it as 1
        PlcEvent::timed(code(N::MarkData), 12, 0),                 // time code 0: the station ignores it
        PlcEvent::counted(code(N::PalletFull1), 30),
        PlcEvent::counted(code(N::PalletFull2), 0),
        PlcEvent::counted(code(N::StackCount1), 40000),            // a long count
        PlcEvent::counted(code(N::StackCount2), 2147483647),
        PlcEvent::plain(code(N::PackageMarked)),
        PlcEvent::plain(code(N::PalletChange)),
        PlcEvent::batchNumber(QStringLiteral("D240305001")),
        PlcEvent::batchNumber(QStringLiteral("abcXYZ0189")),
        PlcEvent::batchNumber(QString()),                           // none: a null reference
        PlcEvent::plain(code(N::TakePendingJob)),
        PlcEvent::plain(code(N::ApplyBatch)),
    };
    // Starting at 65530 makes the 15 events run past 65535, so encoding and decoding are checked
    // across the 16-bit sequence wrap.
    uint16_t seq = 65530;
    for (const PlcEvent& e : events) {
        const M::Slot slot = M::encodeSlot(seq, e);
        // decodeSlot is given the sequence number it must expect; the WrongSequence case below
        // shows that a mismatch is refused.
        const M::Decoded d = M::decodeSlot(slot.data(), seq);
        EXPECT_TRUE(d.ok()) << e.describe().toStdString() << ": " << d.error.toStdString();
        EXPECT_EQ(d.event, e) << e.describe().toStdString() << " came back as " << d.event.describe().toStdString();
        // In case PlcEvent's equality treats a null batch and an empty batch alike, as QString's
        // does, nullness is compared on its own.
        EXPECT_EQ(d.event.batch.isNull(), e.batch.isNull());
        ++seq;
    }
}

// One refused-slot case: the event is encoded, then optionally damaged by spoil, and the decoder's
// error must contain reason.
struct BadSlot {
    const char* name;
    PlcEvent event;
    std::function<void(M::Slot&)> spoil;  // applied after encoding
    const char* reason;
};

class PlcMailboxBadSlot : public ::testing::TestWithParam<BadSlot> {};

TEST_P(PlcMailboxBadSlot, IsRefusedWithItsReason)
{
    const BadSlot& c = GetParam();
    // Sequence 300 is both written and expected, so only the event itself or the spoiled registers
    // can cause the refusal.
    M::Slot slot = M::encodeSlot(300, c.event);
    if (c.spoil)
        c.spoil(slot);
    const M::Decoded d = M::decodeSlot(slot.data(), 300);
    ASSERT_FALSE(d.ok());
    // Every refusal text starts with the fixed prefix that names the sequence number, followed by
    // the reason.
    EXPECT_TRUE(d.error.startsWith(QStringLiteral("SPS-Ereignis Nr. 300 verworfen: "))) << d.error.toStdString();
    EXPECT_TRUE(d.error.contains(QString::fromUtf8(c.reason))) << d.error.toStdString();
}

// Plants ten raw bytes into the five batch registers, high byte first, bypassing the encoder so
// that bytes it would not produce can be tested; the array size 11 includes the literal's
// terminating NUL, and the uint8_t cast keeps bytes above 0x7F such as 0xC4 from being
// sign-extended into the high byte.
void setBatchBytes(M::Slot& s, const char (&bytes)[11])
{
    for (int i = 0; i < 5; ++i)
        s[static_cast<std::size_t>(M::SlotBatch + i)] =
            static_cast<uint16_t>((static_cast<uint8_t>(bytes[2 * i]) << 8) | static_cast<uint8_t>(bytes[2 * i + 1]));
}

// Covers the unknown codes 0 and 13, counts outside the 16-bit and 32-bit ranges, quarter hours
// outside 0 to 95, time codes that are negative or longer than 8 digits, job number 0, batch
// characters outside the allowed set, short batches, and a slot whose sequence register differs
// from the expected one. In the umlaut case the literal is split after \xC4 so that the hex escape
// does not swallow the F. In the gap case a NUL at index 4 makes the batch count as 4 characters.
// Each name becomes the test's name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlcMailboxBadSlot,
    ::testing::Values(
        BadSlot{"CodeZero", PlcEvent::plain(0), {}, "unbekannter Ereigniscode 0"},
        BadSlot{"CodeThirteen", PlcEvent::plain(13), {}, "unbekannter Ereigniscode 13"},
        BadSlot{"NegativePalletCount", PlcEvent::counted(code(N::PalletFull1), -1), {}, "Anzahl -1 ist negativ"},
        BadSlot{"ShortCountTooBig", PlcEvent::timed(code(N::PackagesDone), 3, 24030503, 32768), {},
                "Anzahl 32768 außerhalb 0 bis 32767"},
        BadSlot{"PalletTwoTooBig", PlcEvent::counted(code(N::PalletFull2), 40000), {}, "Anzahl 40000 außerhalb"},
        BadSlot{"NegativeStackCount", PlcEvent::counted(code(N::StackCount1), -5), {}, "Anzahl -5 ist negativ"},
        BadSlot{"QuarterHour96", PlcEvent::timed(code(N::MarkData), 96, 24030503), {}, "Viertelstunde 96 außerhalb 0 bis 95"},
        BadSlot{"QuarterHourNegative", PlcEvent::timed(code(N::PackagesDone), -1, 24030503, 1), {}, "Viertelstunde -1"},
        BadSlot{"NineDigitTimeCode", PlcEvent::timed(code(N::MarkData), 4, 124030503), {}, "Zeitcode 124030503 hat mehr als 8 Stellen"},
        BadSlot{"NegativeTimeCode", PlcEvent::newJob(41001, 4, -2), {}, "Zeitcode -2 ist negativ"},
        BadSlot{"JobZero", PlcEvent::newJob(0, 4, 24030503), {}, "Auftragsnummer 0 ist nicht gültig"},
        BadSlot{"BatchWithHash", PlcEvent::batchNumber(QStringLiteral("BAD#BATCH1")), {}, "unzulässigem Zeichen 0x23 an Stelle 4"},
        BadSlot{"BatchWithUmlaut", PlcEvent::batchNumber(QStringLiteral("ABCDEFGHI")),
                [](M::Slot& s) { setBatchBytes(s, "ABCD\xC4" "FGHIJ"); }, "unzulässigem Zeichen 0xc4"},
        BadSlot{"BatchWithBlank", PlcEvent::batchNumber(QStringLiteral("AB 1234567")), {}, "Zeichen 0x20"},
        BadSlot{"BatchTooShort", PlcEvent::batchNumber(QStringLiteral("D24030500")), {}, "Batchnummer hat 9 statt 10 Zeichen"},
        BadSlot{"BatchWithGap", PlcEvent::batchNumber(QStringLiteral("X")),
                [](M::Slot& s) { setBatchBytes(s, "ABCD\0FGHIJ"); }, "Batchnummer hat 4 statt 10 Zeichen"},
        BadSlot{"WrongSequence", PlcEvent::plain(code(N::PackageMarked)), [](M::Slot& s) { s[M::SlotSeq] = 284; },
                "Fach enthält Folgenummer 284"}),
    [](const ::testing::TestParamInfo<BadSlot>& info) { return std::string(info.param.name); });

// One header variant: change is applied to a header with writeSeq 20 and ackSeq 12, and an empty
// reason means checkHeader must accept the result.
struct HeaderCase {
    const char* name;
    std::function<void(M::Header&)> change;
    const char* reason;  // empty: usable
};

class PlcMailboxHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PlcMailboxHeader, IsCheckedBeforeAnyEventIsTaken)
{
    M::Header h;
    h.writeSeq = 20;
    h.ackSeq = 12;
    GetParam().change(h);
    // Round-trips the header through its register encoding first, so the check runs on what a
    // reader would decode and every field is shown to survive the encoding.
    const M::Header back = M::decodeHeader(M::encodeHeader(h).data());
    EXPECT_EQ(M::encodeHeader(back), M::encodeHeader(h));
    const QString why = M::checkHeader(back);
    // Testing the first character treats the empty reason string as usable.
    if (*GetParam().reason == 0)
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    else
        EXPECT_TRUE(why.contains(QString::fromUtf8(GetParam().reason))) << why.toStdString();
}

// The pending count is writeSeq minus ackSeq modulo 65536: 65530 to 4 gives 10, which is accepted,
// while 65533 to 14 gives 3 + 14 = 17, which is refused with the header's slot count. Slot counts
// must be powers of two within a limit: 8 passes, while 12, 0 and 128 are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlcMailboxHeader,
    ::testing::Values(
        HeaderCase{"Usable", [](M::Header&) {}, ""},
        HeaderCase{"PendingAcrossTheWrap", [](M::Header& h) { h.ackSeq = 65530; h.writeSeq = 4; }, ""},
        HeaderCase{"EightSlots", [](M::Header& h) { h.slotCount = 8; }, ""},
        HeaderCase{"OtherDevice", [](M::Header& h) { h.ident = 0x1234; }, "Kennung 0x1234"},
        HeaderCase{"OtherVersion", [](M::Header& h) { h.version = 2; }, "Version 2"},
        HeaderCase{"SlotsNotAPowerOfTwo", [](M::Header& h) { h.slotCount = 12; }, "12 Ereignisfächer"},
        HeaderCase{"NoSlots", [](M::Header& h) { h.slotCount = 0; }, "0 Ereignisfächer"},
        HeaderCase{"TooManySlots", [](M::Header& h) { h.slotCount = 128; }, "128 Ereignisfächer"},
        HeaderCase{"OtherSlotSize", [](M::Header& h) { h.slotSize = 12; }, "zu 12 Registern"},
        HeaderCase{"MorePendingThanSlots", [](M::Header& h) { h.ackSeq = 65533; h.writeSeq = 14; }, "17 offene Ereignisse"}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(PlcMailbox, SequenceNumbersWrapAt16Bits)
{
    // distance counts forward from the first argument to the second, modulo 65536, so 65535 to 1
    // is 2 steps.
    EXPECT_EQ(M::distance(65535, 1), 2);
    EXPECT_EQ(M::distance(5, 5), 0);
    // within(x, from, to) holds for the wrapped range 65534 through 5 with both ends included, and
    // fails just outside it, at 6 and at 65533.
    EXPECT_TRUE(M::within(2, 65534, 5));
    EXPECT_TRUE(M::within(65534, 65534, 5));
    EXPECT_TRUE(M::within(5, 65534, 5));
    EXPECT_FALSE(M::within(6, 65534, 5));
    EXPECT_FALSE(M::within(65533, 65534, 5));
    // join and split treat a 32-bit value as two 16-bit registers, high word first, so -2 in two's
    // complement is 0xFFFF and 0xFFFE.
    EXPECT_EQ(M::join(0xFFFF, 0xFFFE), -2);
    uint16_t high = 0;
    uint16_t low = 0;
    M::split(-2, high, low);
    EXPECT_EQ(high, 0xFFFF);
    EXPECT_EQ(low, 0xFFFE);
}

// The PLC's side: a full ring holds the line, the acknowledgement only moves forward over
// written events, commands are taken once, and stray writes of the station are undone.
TEST(PlcOutbox, RingAcknowledgementAndCommands)
{
    // A 16-slot outbox whose registers are mirrored in a plain vector sized by registerCount.
    PlcOutbox box(16);
    std::vector<uint16_t> registers(static_cast<std::size_t>(box.registerCount()));
    // Starting at 65530, sixteen pushes take the sequence numbers 65530 through 9, so writeSeq
    // wraps to 10.
    box.resetSequence(65530);
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(box.push(PlcEvent::counted(code(N::StackCount1), i)));
    // With nothing acknowledged yet, all 16 slots are pending, so a seventeenth push is refused.
    EXPECT_FALSE(box.push(PlcEvent::plain(code(N::PackageMarked))));
    EXPECT_EQ(box.writeSeq(), 10);
    box.render(registers.data());
    EXPECT_EQ(registers[M::slotAddress(10, 16) + M::SlotSeq], 10);

    // Mimics one write by the station: render the box's state, overwrite one register, then let
    // absorb take it in, which answers with a command only when a new one is offered.
    const auto stationWrites = [&](int address, uint16_t value) {
        box.render(registers.data());
        registers[static_cast<std::size_t>(address)] = value;
        return box.absorb(registers.data());
    };
    // Acknowledging up to 2 releases the eight events 65530 through 1, so eight slots become free;
    // no command was offered, so absorb gives nothing.
    EXPECT_FALSE(stationWrites(M::AckSeq, 2));
    EXPECT_EQ(box.ackSeq(), 2);
    EXPECT_EQ(box.freeSlots(), 8);
    stationWrites(M::AckSeq, 1);   // backwards
    stationWrites(M::AckSeq, 11);  // beyond the written events
    // Both stray acknowledgements were ignored, and ackSeq keeps its earlier value.
    EXPECT_EQ(box.ackSeq(), 2);
    // The station cannot move the write sequence; the next render writes 10 back.
    stationWrites(M::WriteSeq, 500);
    box.render(registers.data());
    EXPECT_EQ(registers[M::WriteSeq], 10);

    // Besides its slot, a job event sets the separate job quarter-hour and job time-code
    // registers.
    box.push(PlcEvent::newJob(41003, 50, 24030603));
    box.render(registers.data());
    EXPECT_EQ(registers[M::JobQuarterHour], 50);
    EXPECT_EQ(M::join(registers[M::JobTimeCodeHigh], registers[M::JobTimeCodeLow]), 24030603);

    // The command is offered as a station would offer it: code and argument first, the new
    // CommandSeq last.
    registers[M::CommandCode] = static_cast<uint16_t>(PlcCommand::SetPiecesPerPackage);
    M::split(50, registers[M::CommandArgHigh], registers[M::CommandArgLow]);
    registers[M::CommandSeq] = 1;
    const auto command = box.absorb(registers.data());
    ASSERT_TRUE(command);
    EXPECT_EQ(command->code, static_cast<uint16_t>(PlcCommand::SetPiecesPerPackage));
    EXPECT_EQ(command->argument, 50);
    // With CommandSeq unchanged, a second absorb yields no command.
    EXPECT_FALSE(box.absorb(registers.data()));  // the same command is not taken twice
    // finishCommand stores the result; the render then shows CommandAck equal to the command's
    // sequence 1 and the result as a signed 16-bit value, -1 here.
    box.finishCommand(-1);
    box.render(registers.data());
    EXPECT_EQ(registers[M::CommandAck], 1);
    EXPECT_EQ(static_cast<int16_t>(registers[M::CommandResult]), -1);
}

} // namespace

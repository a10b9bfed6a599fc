/*
 * Converts the PLC register map between raw 16-bit Modbus registers and typed values, and checks
 * what the PLC wrote. The header and slot encoders and decoders work over the Register and
 * SlotField offsets, and 32-bit values travel as high/low register pairs through join and split. A
 * reader decodes the header and runs checkHeader before using the ring, then decodes each slot
 * from the acknowledged sequence up to the written one at the address slotAddress gives. The
 * checks throw nothing: checkHeader and decodeSlot return each problem as a German message, and an
 * empty message means the input is accepted.
 */
#include "PlcMailbox.h"

#include "SimaticComponent.h"

namespace {

using N = SimaticNotification;

bool isAsciiAlnum(uint8_t c)
{
    // Only ASCII ranges count, so bytes 0x80 and above are rejected even where Latin-1 would give
    // a letter.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The quarter hour is checked before the time code, and only the first failure is reported.
QString checkTimeCode(int16_t quarterHour, int32_t timeCode)
{
    if (quarterHour < 0 || quarterHour >= PlcMailbox::kQuarterHours)
        return QStringLiteral("Viertelstunde %1 außerhalb 0 bis 95").arg(quarterHour);
    if (timeCode < 0)
        return QStringLiteral("Zeitcode %1 ist negativ").arg(timeCode);
    if (timeCode > PlcMailbox::kMaxTimeCode)
        return QStringLiteral("Zeitcode %1 hat mehr als 8 Stellen").arg(timeCode);
    return {};
}

// max is kMaxShortCount for counts limited to 16 bits, or INT32_MAX where only a negative value
// can fail.
QString checkCount(int32_t count, int32_t max)
{
    if (count < 0)
        return QStringLiteral("Anzahl %1 ist negativ").arg(count);
    if (count > max)
        return QStringLiteral("Anzahl %1 außerhalb 0 bis %2").arg(count).arg(max);
    return {};
}

// A batch of exactly ten ASCII letters or digits, or none at all (every byte zero).
QString decodeBatch(const uint16_t* registers, QString& batch)
{
    uint8_t bytes[PlcMailbox::kBatchLength];
    // High byte first: register 0x4142 gives byte 0x41 then 0x42, so five registers fill the ten
    // bytes.
    for (int i = 0; i < PlcMailbox::kBatchLength / 2; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(registers[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(registers[i] & 0xFF);
    }
    // length counts the bytes before the first zero, and trailing records any nonzero byte after
    // that zero, which marks a gap inside the text.
    int length = 0;
    while (length < PlcMailbox::kBatchLength && bytes[length] != 0)
        ++length;
    bool trailing = false;
    for (int i = length; i < PlcMailbox::kBatchLength; ++i)
        trailing = trailing || bytes[i] != 0;
    if (length == 0 && !trailing) {
        batch = QString();
        return {};
    }
    // Characters are checked before the length, so a short batch with a bad byte reports the byte.
    for (int i = 0; i < length; ++i) {
        if (!isAsciiAlnum(bytes[i]))
            return QStringLiteral("Batchnummer mit unzulässigem Zeichen 0x%1 an Stelle %2 (erlaubt: Ziffern und Buchstaben)")
                .arg(bytes[i], 2, 16, QLatin1Char('0'))
                .arg(i + 1);
    }
    // Example: eight valid characters followed by zeros fails with 8; on any error batch keeps the
    // value the caller passed.
    if (length != PlcMailbox::kBatchLength || trailing)
        return QStringLiteral("Batchnummer hat %1 statt 10 Zeichen").arg(length);
    batch = QString::fromLatin1(reinterpret_cast<const char*>(bytes), PlcMailbox::kBatchLength);
    return {};
}

void encodeBatch(const QString& batch, uint16_t* registers)
{
    // Nothing is validated here: text is cut to ten Latin-1 bytes and padded with zeros, so an
    // empty string encodes as the all-zero no-batch form.
    const QByteArray bytes = batch.toLatin1().left(PlcMailbox::kBatchLength);
    for (int i = 0; i < PlcMailbox::kBatchLength / 2; ++i) {
        const auto at = [&bytes](int n) { return n < bytes.size() ? static_cast<uint8_t>(bytes[n]) : uint8_t{0}; };
        registers[i] = static_cast<uint16_t>((at(2 * i) << 8) | at(2 * i + 1));
    }
}

} // namespace

// The unsigned bits are reinterpreted: high 0xFFFF with low 0xFFFE gives -2.
int32_t PlcMailbox::join(uint16_t high, uint16_t low)
{
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | low);
}

void PlcMailbox::split(int32_t value, uint16_t& high, uint16_t& low)
{
    const auto bits = static_cast<uint32_t>(value);
    high = static_cast<uint16_t>(bits >> 16);
    low = static_cast<uint16_t>(bits & 0xFFFF);
}

PlcMailbox::Header PlcMailbox::decodeHeader(const uint16_t* r)
{
    Header h;
    h.ident = r[Ident];
    h.version = r[Version];
    h.slotCount = r[SlotCount];
    h.slotSize = r[SlotSize];
    h.writeSeq = r[WriteSeq];
    h.ackSeq = r[AckSeq];
    h.jobQuarterHour = static_cast<int16_t>(r[JobQuarterHour]);
    h.jobTimeCode = join(r[JobTimeCodeHigh], r[JobTimeCodeLow]);
    h.commandSeq = r[CommandSeq];
    h.commandCode = r[CommandCode];
    h.commandArg = join(r[CommandArgHigh], r[CommandArgLow]);
    h.commandAck = r[CommandAck];
    h.commandResult = static_cast<int16_t>(r[CommandResult]);
    return h;
}

PlcMailbox::HeaderRegisters PlcMailbox::encodeHeader(const Header& h)
{
    // Zero-initialised, so the unused register 9 is always written as 0.
    HeaderRegisters r{};
    r[Ident] = h.ident;
    r[Version] = h.version;
    r[SlotCount] = h.slotCount;
    r[SlotSize] = h.slotSize;
    r[WriteSeq] = h.writeSeq;
    r[AckSeq] = h.ackSeq;
    r[JobQuarterHour] = static_cast<uint16_t>(h.jobQuarterHour);
    split(h.jobTimeCode, r[JobTimeCodeHigh], r[JobTimeCodeLow]);
    r[CommandSeq] = h.commandSeq;
    r[CommandCode] = h.commandCode;
    split(h.commandArg, r[CommandArgHigh], r[CommandArgLow]);
    r[CommandAck] = h.commandAck;
    r[CommandResult] = static_cast<uint16_t>(h.commandResult);
    return r;
}

QString PlcMailbox::checkHeader(const Header& h)
{
    if (h.ident != kIdent || h.version != kVersion)
        return QStringLiteral("SPS meldet Kennung 0x%1 Version %2, erwartet 0x%3 Version %4")
            .arg(h.ident, 4, 16, QLatin1Char('0'))
            .arg(h.version)
            .arg(kIdent, 4, 16, QLatin1Char('0'))
            .arg(kVersion);
    // A power of two keeps "sequence modulo slots" continuous across the 16-bit wrap.
    const bool powerOfTwo = h.slotCount != 0 && (h.slotCount & (h.slotCount - 1)) == 0;
    if (!powerOfTwo || h.slotCount > kMaxSlots || h.slotSize != kSlotRegisters)
        return QStringLiteral("SPS meldet %1 Ereignisfächer zu %2 Registern, erwartet 1 bis 64 (Zweierpotenz) zu 16")
            .arg(h.slotCount)
            .arg(h.slotSize);
    // Example: ackSeq 65530 and writeSeq 4 are 10 apart across the wrap; with 8 slots, more events
    // would be open than the ring holds.
    if (distance(h.ackSeq, h.writeSeq) > h.slotCount)
        return QStringLiteral("SPS meldet %1 offene Ereignisse bei nur %2 Fächern")
            .arg(distance(h.ackSeq, h.writeSeq))
            .arg(h.slotCount);
    return {};
}

int PlcMailbox::slotAddress(uint16_t seq, int slotCount)
{
    // Example: seq 18 in a 16-slot ring gives slot 2 at 32 + 2 * 16 = 64. slotCount must be
    // nonzero, which checkHeader requires.
    return kRingStart + (seq % slotCount) * kSlotRegisters;
}

PlcMailbox::Slot PlcMailbox::encodeSlot(uint16_t seq, const PlcEvent& e)
{
    Slot s{};
    // Every field is written whatever the code, and decodeSlot picks the ones the code uses;
    // PlcOutbox::pushSlot replaces this sequence number.
    s[SlotSeq] = seq;
    s[SlotCode] = static_cast<uint16_t>(e.code);
    s[SlotQuarterHour] = static_cast<uint16_t>(e.quarterHour);
    split(e.timeCode, s[SlotTimeCodeHigh], s[SlotTimeCodeLow]);
    split(e.count, s[SlotCountHigh], s[SlotCountLow]);
    split(e.jobNumber, s[SlotJobHigh], s[SlotJobLow]);
    encodeBatch(e.batch, &s[SlotBatch]);
    return s;
}

PlcMailbox::Decoded PlcMailbox::decodeSlot(const uint16_t* s, uint16_t expectedSeq)
{
    Decoded d;
    // Each failure returns the event with the error prefixed by the expected sequence number, so
    // the caller can still acknowledge the slot.
    const auto fail = [&](const QString& why) {
        d.error = QStringLiteral("SPS-Ereignis Nr. %1 verworfen: %2").arg(expectedSeq).arg(why);
        return d;
    };
    // A different sequence number means the slot holds another event, so nothing else is decoded.
    if (s[SlotSeq] != expectedSeq)
        return fail(QStringLiteral("Fach enthält Folgenummer %1").arg(s[SlotSeq]));

    PlcEvent& e = d.event;
    e.code = s[SlotCode];
    const auto qh = static_cast<int16_t>(s[SlotQuarterHour]);
    const int32_t timeCode = join(s[SlotTimeCodeHigh], s[SlotTimeCodeLow]);
    const int32_t count = join(s[SlotCountHigh], s[SlotCountLow]);
    QString why;
    switch (static_cast<N>(e.code)) {
    case N::NewJob:
        e.jobNumber = join(s[SlotJobHigh], s[SlotJobLow]);
        // The job number is checked first, then the time-code check that NewJob shares with
        // MarkData by falling through.
        if (e.jobNumber <= 0)
            return fail(QStringLiteral("Auftragsnummer %1 ist nicht gültig").arg(e.jobNumber));
        [[fallthrough]];
    case N::MarkData:
        why = checkTimeCode(qh, timeCode);
        e.quarterHour = qh;
        e.timeCode = timeCode;
        break;
    case N::PackagesDone:
        // The count is checked only if the time code passed.
        why = checkTimeCode(qh, timeCode);
        if (why.isEmpty())
            why = checkCount(count, kMaxShortCount);
        e.quarterHour = qh;
        e.timeCode = timeCode;
        e.count = count;
        break;
    case N::PalletFull1:
    case N::PalletFull2:
        why = checkCount(count, kMaxShortCount);
        e.count = count;
        break;
    case N::StackCount1:
    case N::StackCount2:
        why = checkCount(count, INT32_MAX);
        e.count = count;
        break;
    case N::BatchNumber:
        // An all-zero batch field gives an empty batch without error.
        why = decodeBatch(&s[SlotBatch], e.batch);
        break;
    // These codes carry no payload, so the other registers of the slot are ignored.
    case N::PackageMarked:
    case N::PalletChange:
    case N::TakePendingJob:
    case N::ApplyBatch:
        break;
    default:
        return fail(QStringLiteral("unbekannter Ereigniscode %1").arg(e.code));
    }
    if (!why.isEmpty())
        return fail(why);
    return d;
}

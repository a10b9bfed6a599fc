#include "PlcLinkWorker.h"

#include "JournalEvent.h"
#include "LogCategories.h"

#include <modbus.h>

#include <algorithm>
#include <array>

namespace {
constexpr int kMaxSlotsPerRead = 7;  // 112 registers; a Modbus read carries at most 125
}

PlcLinkWorker::PlcLinkWorker(const ModbusConfig& config, QObject* parent)
    : ModbusLink(config.plc, config, QStringLiteral("SPS"), QStringLiteral("Simatic"), lcPlc, parent)
{
}

void PlcLinkWorker::command(PlcCommand code, int32_t argument)
{
    const auto same = std::find_if(commands.begin(), commands.end(), [code](const Command& c) { return c.code == code; });
    if (same != commands.end())
        same->argument = argument;
    else
        commands.push_back({code, argument});
    if (!commandBusy)
        pollSoon();
}

void PlcLinkWorker::handled(uint16_t seq)
{
    // Only forward: a batch handled late must not take the acknowledgement back.
    if (!PlcMailbox::within(seq, handledSeq, delivered) || seq == handledSeq)
        return;
    handledSeq = seq;
    if (modbus_t* ctx = connection())
        writeAck(ctx);
}

void PlcLinkWorker::report(const QString& text)
{
    if (text == lastReport)
        return;  // a PLC stuck in one fault would repeat it at every reconnect
    lastReport = text;
    JournalEvent(lcPlc()).device(QStringLiteral("Simatic")).reason(text).warning(QStringLiteral("SPS nicht verwendbar"));
    emit protocolError(text);
}

bool PlcLinkWorker::readHeader(modbus_t* ctx, PlcMailbox::Header& header)
{
    std::array<uint16_t, PlcMailbox::kHeaderRegisters> r{};
    if (modbus_read_registers(ctx, 0, PlcMailbox::kHeaderRegisters, r.data()) != PlcMailbox::kHeaderRegisters)
        return failed("Lesen der SPS-Kopfregister");
    header = PlcMailbox::decodeHeader(r.data());
    if (const QString why = PlcMailbox::checkHeader(header); !why.isEmpty()) {
        report(why);
        return refused(why);
    }
    return true;
}

bool PlcLinkWorker::connected(modbus_t* ctx)
{
    PlcMailbox::Header h;
    if (!readHeader(ctx, h))
        return false;
    // What this process handed over is still ahead of the PLC's acknowledgement when only
    // the link was lost (or the acknowledgement with it): carry on from there. Anything
    // else (a first connect, a PLC that started its ring afresh) starts from the PLC's
    // acknowledgement.
    if (!positionKnown || !PlcMailbox::within(delivered, h.ackSeq, h.writeSeq)) {
        if (positionKnown)
            qCWarning(lcPlc) << "SPS-Ereignisring neu begonnen; weiter ab" << h.ackSeq;
        delivered = handledSeq = h.ackSeq;
        positionKnown = true;
    }
    if (!PlcMailbox::within(handledSeq, h.ackSeq, delivered))
        handledSeq = h.ackSeq;
    plcAck = h.ackSeq;
    // A command written just before the link broke may have arrived: then it is not sent twice.
    if (h.commandSeq == static_cast<uint16_t>(commandSeq + 1) && !commands.empty()
        && h.commandCode == static_cast<uint16_t>(commands.front().code)
        && h.commandArg == commands.front().argument)
        commands.pop_front();
    commandSeq = h.commandSeq;
    commandBusy = h.commandSeq != h.commandAck;
    return true;
}

bool PlcLinkWorker::poll(modbus_t* ctx)
{
    PlcMailbox::Header h;
    return readHeader(ctx, h) && process(ctx, h);
}

bool PlcLinkWorker::process(modbus_t* ctx, const PlcMailbox::Header& h)
{
    lastReport.clear();
    if (!jobCodeKnown || h.jobQuarterHour != jobQuarterHour || h.jobTimeCode != jobTimeCode) {
        jobCodeKnown = true;
        jobQuarterHour = h.jobQuarterHour;
        jobTimeCode = h.jobTimeCode;
        emit jobCodeRead(jobQuarterHour, jobTimeCode);
    }
    if (!PlcMailbox::within(delivered, h.ackSeq, h.writeSeq)) {
        // The PLC's ring went back while connected: follow it rather than wait for ever.
        qCWarning(lcPlc) << "SPS-Ereignisring neu begonnen; weiter ab" << h.ackSeq;
        delivered = handledSeq = h.ackSeq;
    }
    plcAck = h.ackSeq;
    if (!writeAck(ctx))
        return false;
    if (commandBusy && h.commandAck == commandSeq) {
        commandBusy = false;
        if (h.commandResult != 0)
            qCWarning(lcPlc) << "SPS meldet Ergebnis" << h.commandResult << "für Befehl" << h.commandCode;
    }
    if (!commandBusy && !commands.empty() && !sendCommand(ctx))
        return false;
    return readEvents(ctx, h);
}

bool PlcLinkWorker::writeAck(modbus_t* ctx)
{
    if (handledSeq == plcAck || !PlcMailbox::within(handledSeq, plcAck, delivered))
        return true;
    if (modbus_write_register(ctx, PlcMailbox::AckSeq, handledSeq) != 1)
        return failed("Schreiben der Quittung");
    plcAck = handledSeq;
    return true;
}

bool PlcLinkWorker::sendCommand(modbus_t* ctx)
{
    const Command& c = commands.front();
    const auto next = static_cast<uint16_t>(commandSeq + 1);
    std::array<uint16_t, 4> r{next, static_cast<uint16_t>(c.code), 0, 0};
    PlcMailbox::split(c.argument, r[2], r[3]);
    // One write: the PLC sees the new sequence number only together with its command.
    if (modbus_write_registers(ctx, PlcMailbox::CommandSeq, 4, r.data()) != 4)
        return failed("Schreiben eines SPS-Befehls");
    commandSeq = next;
    commandBusy = true;
    commands.pop_front();
    return true;
}

bool PlcLinkWorker::readEvents(modbus_t* ctx, const PlcMailbox::Header& h)
{
    const int pending = PlcMailbox::distance(delivered, h.writeSeq);
    if (pending == 0)
        return true;
    QList<PlcLinkItem> items;
    items.reserve(pending);
    std::array<uint16_t, kMaxSlotsPerRead * PlcMailbox::kSlotRegisters> r{};
    auto seq = static_cast<uint16_t>(delivered + 1);
    for (int left = pending; left > 0;) {
        const int index = seq % h.slotCount;
        const int run = std::min({left, h.slotCount - index, kMaxSlotsPerRead});
        const int registers = run * PlcMailbox::kSlotRegisters;
        if (modbus_read_registers(ctx, PlcMailbox::slotAddress(seq, h.slotCount), registers, r.data()) != registers)
            return failed("Lesen der SPS-Ereignisse");
        for (int i = 0; i < run; ++i, ++seq) {
            const PlcMailbox::Decoded d = PlcMailbox::decodeSlot(&r[static_cast<std::size_t>(i * PlcMailbox::kSlotRegisters)], seq);
            if (!d.ok())
                JournalEvent(lcPlc()).device(QStringLiteral("Simatic")).reason(d.error).warning(QStringLiteral("SPS-Ereignis verworfen"));
            items.push_back({seq, d.event, d.error});
        }
        left -= run;
    }
    delivered = h.writeSeq;
    emit eventsRead(items);
    return true;
}

/*
 * Keeps a list of coil writes and sends them in order on each write while connected and at the
 * start of each poll. Writes stay in the list across a dropped link, because flush removes a coil
 * only after it was written; pulse, and write with onlyWhileUp, refuse up front while down. Each
 * poll then reads both inputs, caches them, and emits inputsRead on a change and triggerRose on a
 * rising trigger edge.
 */
#include "ModbusIoWorker.h"

#include "LogCategories.h"

#include <QTimer>

#include <modbus.h>

#include <algorithm>
#include <array>
#include <cstdlib>

ModbusIoWorker::ModbusIoWorker(const ModbusConfig& c, const QString& component, QObject* parent)
    : ModbusLink(c.io, c, QStringLiteral("E/A-Modul"), component, lcDevice, parent), config(c)
{
}

void ModbusIoWorker::queue(int coil, bool value)
{
    // The newest value of a coil replaces one still waiting, and goes out after the others.
    pending.erase(std::remove_if(pending.begin(), pending.end(), [coil](const auto& p) { return p.first == coil; }),
                  pending.end());
    pending.emplace_back(coil, value);
}

void ModbusIoWorker::write(const Coils& coils, bool onlyWhileUp)
{
    // Nothing is queued for such a write, so it cannot go out later when the link returns.
    if (onlyWhileUp && !isUp()) {
        qCWarning(lcMachine) << "E/A-Modul getrennt: Einschalten verworfen";
        return;
    }
    for (const auto& [coil, value] : coils)
        queue(coil, value);
    // connection() is null while down; the values then stay in pending until the first poll after
    // reconnecting flushes them.
    if (modbus_t* ctx = connection())
        flush(ctx);
}

void ModbusIoWorker::pulse(int coil, int ms)
{
    if (!isUp()) {
        qCWarning(lcMachine) << "E/A-Modul getrennt: Druckauslösung verworfen";
        return;
    }
    queue(coil, true);
    if (modbus_t* ctx = connection(); ctx && !flush(ctx))
        return;  // the pulse never started; nothing to switch off
    // The off goes through write without onlyWhileUp, so it waits in pending if the link drops
    // during the pulse; std::max turns a zero or negative length into 1 ms.
    QTimer::singleShot(std::max(ms, 1), this, [this, coil] { write({{coil, false}}, false); });
}

bool ModbusIoWorker::flush(modbus_t* ctx)
{
    while (!pending.empty()) {
        const auto [coil, value] = pending.front();
        // modbus_write_bit returns the number of bits written, 1 on success; on failure the coil
        // stays at the front of pending for the next attempt and failed() drops the link.
        if (modbus_write_bit(ctx, coil, value ? 1 : 0) != 1)
            return failed("Schreiben eines Ausgangs");
        pending.erase(pending.begin());
    }
    return true;
}

bool ModbusIoWorker::readInput(modbus_t* ctx, int address, bool& value)
{
    uint8_t bit = 0;
    if (modbus_read_input_bits(ctx, address, 1, &bit) != 1)
        return failed("Lesen eines Eingangs");
    value = bit != 0;
    return true;
}

bool ModbusIoWorker::connected(modbus_t*)
{
    inputsKnown = false;  // edges while the link was down are lost; learn the inputs anew
    return true;
}

bool ModbusIoWorker::poll(modbus_t* ctx)
{
    // Pending coils go out first; a failed write ends the poll before any input is read.
    if (!flush(ctx))
        return false;
    bool nowRunning = false;
    bool nowTrigger = false;
    // Example: running input 0 and trigger input 1 give low 0 and span 2, one request for two
    // bits; inputs 0 and 100 give span 101 and two single reads.
    const int low = std::min(config.runningInput, config.triggerInput);
    const int span = std::abs(config.runningInput - config.triggerInput) + 1;
    if (span <= 64) {
        // Both inputs in one request when they lie close together.
        std::array<uint8_t, 64> bits{};
        if (modbus_read_input_bits(ctx, low, span, bits.data()) != span)
            return failed("Lesen der Eingänge");
        nowRunning = bits[static_cast<std::size_t>(config.runningInput - low)] != 0;
        nowTrigger = bits[static_cast<std::size_t>(config.triggerInput - low)] != 0;
    } else if (!readInput(ctx, config.runningInput, nowRunning) || !readInput(ctx, config.triggerInput, nowTrigger)) {
        return false;
    }
    // The first poll after a connect reports no edge even with the trigger on, because connected()
    // cleared inputsKnown.
    const bool rose = inputsKnown && nowTrigger && !trigger;
    const bool changed = !inputsKnown || nowRunning != running || nowTrigger != trigger;
    inputsKnown = true;
    running = nowRunning;
    trigger = nowTrigger;
    // inputsRead goes out on the first poll after each connect and then only on a change, so the
    // client's cached values are refreshed after a reconnect.
    if (changed)
        emit inputsRead(running, trigger);
    if (rose)
        emit triggerRose();
    return true;
}

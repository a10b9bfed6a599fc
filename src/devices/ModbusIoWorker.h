#pragma once
// The I/O module's side of the machine control, on the link's worker thread: writes coils
// in the order asked and polls the two discrete inputs (machine running, trigger). The
// first poll after each connect only learns the inputs; later polls report a rising edge
// of the trigger input. Coil writes that may come late (production off, held, trigger
// off) wait for the link; those that must not (production on, a trigger pulse) are
// dropped while it is down, so that a returning link never starts the machine or prints
// by surprise.
#include "ModbusLink.h"

#include <utility>
#include <vector>

class ModbusIoWorker final : public ModbusLink {
    Q_OBJECT
public:
    using Coils = std::vector<std::pair<int, bool>>;  // address, value

    // `component` names the role in the journal ("Relais", "Apci").
    ModbusIoWorker(const ModbusConfig& config, const QString& component, QObject* parent = nullptr);

    // Called on the worker's thread.
    void write(const Coils& coils, bool onlyWhileUp);
    // The coil on now and off after `ms` (the off is kept until it is written).
    void pulse(int coil, int ms);

signals:
    void inputsRead(bool running, bool trigger);
    void triggerRose();

protected:
    bool connected(modbus_t* ctx) override;
    bool poll(modbus_t* ctx) override;

private:
    void queue(int coil, bool value);
    bool flush(modbus_t* ctx);
    bool readInput(modbus_t* ctx, int address, bool& value);

    ModbusConfig config;
    Coils pending;
    bool inputsKnown = false;
    bool running = false;
    bool trigger = false;
};

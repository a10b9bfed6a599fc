#pragma once
// The machine control over an I/O module on Modbus TCP, shared by the relay card and the
// I/O board roles: coils for production released and machine held, a pulsed inkjet
// trigger coil, and the running and trigger inputs. The link runs on a worker thread
// (ModbusIoWorker); its reports reach the owner's thread queued. Production on is taken
// only while the link is up; production off and held are kept and written when it is
// back. The inputs keep their last known values while the link is down.
#include "ModbusConfig.h"

#include <QString>

#include <functional>
#include <memory>

class ModbusIoWorker;
class QObject;
class WorkerThread;

class ModbusIoClient {
public:
    struct Callbacks {
        std::function<void(int state, const QString& text)> linkState;
        std::function<void()> triggerRose;
    };

    // `context` receives the queued reports; it must outlive this object. `component` names
    // the role in the journal.
    ModbusIoClient(const ModbusConfig& config, const QString& component, QObject& context, Callbacks callbacks);
    ~ModbusIoClient();

    // Each returns whether the link was up: false means not written yet (off, held) or
    // not at all (on, trigger).
    bool start();
    bool stop();
    bool halt();
    bool setTrigger(bool on);

    bool running() const { return runningInput; }
    bool triggerInput() const { return triggerOn; }
    bool isUp() const { return state == 2; }
    const ModbusConfig& config() const { return cfg; }

private:
    ModbusConfig cfg;
    Callbacks callbacks;
    ModbusIoWorker* worker = nullptr;  // owned by thread
    std::unique_ptr<WorkerThread> thread;
    int state = 0;
    bool runningInput = false;
    bool triggerOn = false;
};

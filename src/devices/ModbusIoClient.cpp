/*
 * Connects a ModbusIoWorker on its own thread to the owner: the worker's link state, input values
 * and trigger edges come back queued onto the thread of `context` and are cached or passed to the
 * callbacks. Commands are posted to the worker thread as lambdas that capture the raw worker
 * pointer and their own coil lists. The returned link state is the cached one, updated only when
 * the queued report arrives.
 */
#include "ModbusIoClient.h"

#include "ModbusIoWorker.h"
#include "WorkerThread.h"

ModbusIoClient::ModbusIoClient(const ModbusConfig& config, const QString& component, QObject& context, Callbacks cbs)
    : cfg(config), callbacks(std::move(cbs))
{
    // Created without a parent; as the member's note says, the thread then owns it.
    worker = new ModbusIoWorker(cfg, component);
    QObject::connect(worker, &ModbusLink::linkStateChanged, &context, [this](int s, const QString& text) {
        state = s;
        if (callbacks.linkState)
            callbacks.linkState(s, text);
    }, Qt::QueuedConnection);
    QObject::connect(worker, &ModbusIoWorker::inputsRead, &context, [this](bool running, bool trigger) {
        runningInput = running;
        triggerOn = trigger;
    }, Qt::QueuedConnection);
    QObject::connect(worker, &ModbusIoWorker::triggerRose, &context, [this] {
        if (callbacks.triggerRose)
            callbacks.triggerRose();
    }, Qt::QueuedConnection);
    thread = std::make_unique<WorkerThread>(worker, QStringLiteral("tessano-io"));
    // Only the worker pointer is captured, so the posted call runs on the worker without reaching
    // back into the client.
    ModbusIoWorker* w = worker;
    thread->post([w] { w->start(); });
}

ModbusIoClient::~ModbusIoClient() = default;

bool ModbusIoClient::start()
{
    if (!isUp())
        return false;
    ModbusIoWorker* w = worker;
    // Halt goes off before run goes on, since the worker writes pending coils in order;
    // onlyWhileUp drops the whole pair if the worker finds the link down.
    const ModbusIoWorker::Coils coils{{cfg.haltCoil, false}, {cfg.runCoil, true}};
    thread->post([w, coils] { w->write(coils, true); });
    return true;
}

bool ModbusIoClient::stop()
{
    ModbusIoWorker* w = worker;
    const ModbusIoWorker::Coils coils{{cfg.runCoil, false}};
    thread->post([w, coils] { w->write(coils, false); });
    // The off write is posted whatever the link state; the result only tells whether it can go out
    // at once.
    return isUp();
}

bool ModbusIoClient::halt()
{
    ModbusIoWorker* w = worker;
    const ModbusIoWorker::Coils coils{{cfg.runCoil, false}, {cfg.haltCoil, true}};
    thread->post([w, coils] { w->write(coils, false); });
    return isUp();
}

bool ModbusIoClient::setTrigger(bool on)
{
    ModbusIoWorker* w = worker;
    const int coil = cfg.m600TriggerCoil;
    // Switching off is always posted and kept until written; switching on becomes a timed pulse,
    // refused here and again in the worker while the link is down.
    if (!on) {
        thread->post([w, coil] { w->write({{coil, false}}, false); });
        return isUp();
    }
    if (!isUp())
        return false;
    const int ms = cfg.triggerPulseMs;
    thread->post([w, coil, ms] { w->pulse(coil, ms); });
    return true;
}

/*
 * Implements the PLC component over Modbus TCP with a PlcLinkWorker on its own thread. Calls from
 * the station are posted to the worker as commands; the worker's link state, protocol errors, job
 * codes and event batches come back queued. Event batches go through take(), which delivers them
 * in order as notifications and then tells the worker the sequence number of the last item
 * handled. The job code is cached from NewJob events and, until the first such event, from the
 * worker's register reads.
 */
#include "ModbusSimatic.h"

#include "PlcLinkWorker.h"
#include "WorkerThread.h"

ModbusSimatic::ModbusSimatic(const ModbusConfig& c, QObject* parent) : SimaticComponent(parent), config(c)
{
    // The queued eventsRead connection carries a QList<PlcLinkItem> across threads, which needs
    // the type registered with the meta-type system.
    qRegisterMetaType<QList<PlcLinkItem>>();
    worker = new PlcLinkWorker(config);
    connect(worker, &ModbusLink::linkStateChanged, this, [this](int s, const QString& text) {
        state = s;
        emit LinkStateChanged(s, text);
    }, Qt::QueuedConnection);
    connect(worker, &PlcLinkWorker::eventsRead, this, &ModbusSimatic::take, Qt::QueuedConnection);
    connect(worker, &PlcLinkWorker::protocolError, this, &SimaticComponent::ProtocolError, Qt::QueuedConnection);
    connect(worker, &PlcLinkWorker::jobCodeRead, this, [this](int16_t quarterHour, int32_t timeCode) {
        // The registers may already hold a job whose announcement is still on its way.
        if (jobCodeFromEvent)
            return;
        jobCodeKnown = true;
        jobQuarterHour = quarterHour;
        jobTimeCode = timeCode;
    }, Qt::QueuedConnection);
    thread = std::make_unique<WorkerThread>(worker, QStringLiteral("tessano-plc"));
}

ModbusSimatic::~ModbusSimatic() = default;

// The worker is started only on the first call; later calls return 0 without reconnecting, and an
// empty PLC host gives 1 without starting anything. The argument is not used.
int16_t ModbusSimatic::OpenPlc(const std::array<int32_t, 2>*)
{
    if (config.plc.host.isEmpty())
        return 1;
    if (!started) {
        started = true;
        PlcLinkWorker* w = worker;
        thread->post([w] { w->start(); });
    }
    return 0;
}

void ModbusSimatic::send(int code, int32_t argument)
{
    PlcLinkWorker* w = worker;
    // The code is cast back to PlcCommand on the worker thread; callers pass PlcCommand values
    // converted to int.
    thread->post([w, code, argument] { w->command(static_cast<PlcCommand>(code), argument); });
}

void ModbusSimatic::SetScannerInput(int32_t flag)
{
    send(static_cast<int>(PlcCommand::SetScannerInput), flag);
}

// Returns 0 at once: the command is only queued, and its outcome is not known here.
int16_t ModbusSimatic::SetPiecesPerPackage(int16_t count)
{
    send(static_cast<int>(PlcCommand::SetPiecesPerPackage), count);
    return 0;
}

// Returns 1 while no job code has been read; the outputs are written either way.
int16_t ModbusSimatic::ReadJobCode(int16_t& quarterHour, int32_t& timeCode)
{
    quarterHour = jobQuarterHour;
    timeCode = jobTimeCode;
    return jobCodeKnown ? 0 : 1;
}

int16_t ModbusSimatic::SetApplicationMode(int16_t mode)
{
    send(static_cast<int>(PlcCommand::SetApplicationMode), mode);
    return 0;
}

int16_t ModbusSimatic::RequestJobData()
{
    send(static_cast<int>(PlcCommand::RequestJobData), 0);
    return 0;
}

QString ModbusSimatic::AboutBox() const
{
    return QStringLiteral("SPS-Anbindung über Modbus TCP\nTessano-Gerätekomponente\n%1:%2, Einheit %3")
        .arg(config.plc.host)
        .arg(config.plc.port)
        .arg(config.plc.unit);
}

void ModbusSimatic::take(const QList<PlcLinkItem>& items)
{
    backlog.insert(backlog.end(), items.begin(), items.end());
    // A handler that spins an event loop lets the next batch in here: it waits behind
    // the rest of this one, so the events keep their order.
    if (delivering)
        return;
    delivering = true;
    bool any = false;
    uint16_t last = 0;
    while (!backlog.empty()) {
        // The item leaves the backlog before it is emitted, so a nested take() started from a
        // handler does not deliver it again.
        const PlcLinkItem item = std::move(backlog.front());
        backlog.pop_front();
        any = true;
        last = item.seq;
        if (!item.error.isEmpty()) {
            emit ProtocolError(item.error);
            continue;
        }
        if (item.event.code == static_cast<int>(SimaticNotification::NewJob)) {
            // From now on register reads no longer overwrite the cache (see the jobCodeRead
            // handler).
            jobCodeKnown = jobCodeFromEvent = true;
            jobQuarterHour = item.event.quarterHour;
            jobTimeCode = item.event.timeCode;
        }
        item.event.emitOn(*this);
    }
    delivering = false;
    // One acknowledgement carries the last sequence number for the whole run, error items
    // included; an empty batch sends none.
    if (any) {
        PlcLinkWorker* w = worker;
        thread->post([w, last] { w->handled(last); });
    }
}

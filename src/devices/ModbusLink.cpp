/*
 * Drives one Modbus TCP connection on its thread: start creates a poll timer and a single-shot
 * retry timer and connects at once. A successful connect calls the subclass's connected(), marks
 * the link up, resets the retry pause and starts polling; each poll calls the subclass's poll()
 * unless one is already running. Every failure goes through drop(), which stops polling, frees the
 * context, reports the link down with the pause and arms the retry timer, doubling the next pause
 * up to the maximum. A state is emitted only when state or text differ from the last one.
 */
#include "ModbusLink.h"

#include "JournalEvent.h"

#include <QLoggingCategory>
#include <QTimer>

#include <modbus.h>

#include <algorithm>
#include <cerrno>

ModbusLink::ModbusLink(ModbusEndpoint ep, const ModbusConfig& t, QString name, QString componentName,
                       LogCategory category, QObject* parent)
    : QObject(parent), endpoint(std::move(ep)), timing(t), device(std::move(name)), component(std::move(componentName)),
      log(category)
{
    // Clamping keeps zero or negative settings from giving a zero period or pause, and keeps the
    // maximum pause at least the minimum.
    timing.pollMs = std::max(timing.pollMs, 1);
    timing.timeoutMs = std::max(timing.timeoutMs, 1);
    timing.reconnectMinMs = std::max(timing.reconnectMinMs, 1);
    timing.reconnectMaxMs = std::max(timing.reconnectMaxMs, timing.reconnectMinMs);
    retryMs = timing.reconnectMinMs;
}

ModbusLink::~ModbusLink()
{
    // drop() frees and nulls the context, so only a connection still open here is closed.
    if (ctx) {
        modbus_close(ctx);
        modbus_free(ctx);
    }
}

QString ModbusLink::seconds(int ms)
{
    // Example: 4000 gives "4 s"; 500 gives "0,5 s" and 1500 gives "1,5 s", with a decimal comma.
    if (ms % 1000 == 0)
        return QStringLiteral("%1 s").arg(ms / 1000);
    return QStringLiteral("%1 s").arg(QString::number(ms / 1000.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')));
}

void ModbusLink::start()
{
    // A second call returns at once, so the timers are created only once.
    if (pollTimer)
        return;
    pollTimer = new QTimer(this);
    pollTimer->setTimerType(Qt::PreciseTimer);
    pollTimer->setInterval(timing.pollMs);
    connect(pollTimer, &QTimer::timeout, this, &ModbusLink::pollNow);
    retryTimer = new QTimer(this);
    retryTimer->setSingleShot(true);
    connect(retryTimer, &QTimer::timeout, this, &ModbusLink::connectNow);
    connectNow();
}

void ModbusLink::setState(State next, const QString& text)
{
    if (next == state && text == stateText)
        return;
    state = next;
    stateText = text;
    emit linkStateChanged(state, text);
}

void ModbusLink::connectNow()
{
    const QString where = QStringLiteral("%1:%2").arg(endpoint.host).arg(endpoint.port);
    if (endpoint.host.isEmpty() || endpoint.port < 1 || endpoint.port > 65535) {
        setState(Down, QStringLiteral("%1: keine gültige Adresse eingestellt (%2)").arg(device, where));
        return;  // nothing to retry until the settings change
    }
    setState(Connecting, QStringLiteral("%1: verbinde mit %2").arg(device, where));
    const QByteArray host = endpoint.host.toUtf8();
    const QByteArray port = QByteArray::number(endpoint.port);
    // The port is passed as a service string, as modbus_new_tcp_pi expects.
    ctx = modbus_new_tcp_pi(host.constData(), port.constData());
    if (!ctx) {
        drop(QStringLiteral("kann keine Verbindung zu %1 anlegen").arg(where));
        return;
    }
    // The timeout is split into seconds and microseconds: 500 ms gives 0 s and 500000 µs, 1500 ms
    // gives 1 s and 500000 µs.
    modbus_set_response_timeout(ctx, static_cast<uint32_t>(timing.timeoutMs / 1000),
                                static_cast<uint32_t>((timing.timeoutMs % 1000) * 1000));
    modbus_set_slave(ctx, endpoint.unit);
    if (modbus_connect(ctx) == -1) {
        drop(QStringLiteral("keine Verbindung zu %1: %2").arg(where, QString::fromLocal8Bit(modbus_strerror(errno))));
        return;
    }
    if (!connected(ctx))
        return;  // dropped already
    // Only a completed connect resets the pause, so repeated failures keep doubling: with the
    // defaults 500, 1000, 2000, 4000, 8000 ms, then 8000 ms each time.
    retryMs = timing.reconnectMinMs;
    setState(Up, QStringLiteral("%1 verbunden").arg(device));
    JournalEvent(log()).device(component).info(QStringLiteral("%1 verbunden mit %2").arg(device, where));
    pollTimer->start();
    pollNow();  // what waited for the link goes now, not one period later
}

void ModbusLink::pollNow()
{
    // A poll that asks for another one while running leaves it to the timer.
    if (!ctx || state != Up || polling)
        return;
    // The flag stops a nested pollNow while poll() runs; the result is not used because a failed
    // poll has already called drop().
    polling = true;
    poll(ctx);
    polling = false;
}

void ModbusLink::pollSoon()
{
    // The extra poll is queued rather than run, and not queued at all while down or while a poll
    // runs; the next timer period then carries it.
    if (ctx && state == Up && !polling)
        QTimer::singleShot(0, this, &ModbusLink::pollNow);
}

bool ModbusLink::failed(const char* what)
{
    drop(QStringLiteral("%1 fehlgeschlagen: %2").arg(QString::fromUtf8(what), QString::fromLocal8Bit(modbus_strerror(errno))));
    return false;
}

bool ModbusLink::refused(const QString& why)
{
    drop(why);
    return false;
}

void ModbusLink::drop(const QString& why)
{
    if (pollTimer)
        pollTimer->stop();
    if (ctx) {
        modbus_close(ctx);
        modbus_free(ctx);
        ctx = nullptr;
    }
    JournalEvent(log()).device(component).reason(why).warning(
        QStringLiteral("%1 %2:%3 getrennt").arg(device, endpoint.host).arg(endpoint.port));
    // The pause shown is the one about to be waited; retryMs then doubles for the next failure.
    setState(Down, QStringLiteral("%1 getrennt – neuer Versuch in %2").arg(device, seconds(retryMs)));
    retryTimer->start(retryMs);
    retryMs = std::min(retryMs * 2, timing.reconnectMaxMs);
}

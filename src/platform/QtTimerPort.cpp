/*
 * Timer ids map to lazily created QTimers owned by this object, so they are deleted with it.
 */
#include "QtTimerPort.h"

#include <QTimer>

QtTimerPort::QtTimerPort(QObject* parent) : QObject(parent) {}

void QtTimerPort::start(int id, int ms)
{
    QTimer*& t = timers[id];
    if (!t) {
        t = new QTimer(this);
        // The handler is looked up at expiry, so setHandler() may come after start().
        connect(t, &QTimer::timeout, this, [this, id] {
            if (handler)
                handler(id);
        });
    }
    // Starting a running timer restarts it with the new interval.
    t->start(ms);
}

void QtTimerPort::stop(int id)
{
    if (QTimer* t = timers.value(id))
        t->stop();
}

bool QtTimerPort::isActive(int id) const
{
    const QTimer* t = timers.value(id);
    return t && t->isActive();
}

void QtTimerPort::after(int ms, std::function<void()> then)
{
    // With this object as context, the callback is dropped if the port is destroyed first.
    QTimer::singleShot(ms, this, std::move(then));
}

void QtTimerPort::setHandler(std::function<void(int)> onExpiry)
{
    handler = std::move(onExpiry);
}

/*
 * Runs a TimerPort on Qt timers, one QTimer per id, all firing through one handler.
 */
#pragma once
// TimerPort on QTimer, for the running station.
#include "TimerPort.h"

#include <QHash>
#include <QObject>

class QTimer;

class QtTimerPort final : public QObject, public TimerPort {
    Q_OBJECT
public:
    explicit QtTimerPort(QObject* parent = nullptr);
    void start(int id, int ms) override;
    void stop(int id) override;
    bool isActive(int id) const override;
    void after(int ms, std::function<void()> then) override;
    void setHandler(std::function<void(int id)> onExpiry) override;

private:
    // Each id keeps its timer once created; stop() leaves it in the hash.
    QHash<int, QTimer*> timers;
    std::function<void(int)> handler;
};

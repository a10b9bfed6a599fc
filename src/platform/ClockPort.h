#pragma once
// The time of day for logic; tests advance their own clock.
#include <QDateTime>

class ClockPort {
public:
    virtual ~ClockPort() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public ClockPort {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

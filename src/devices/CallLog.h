#pragma once
// The calls a simulated component received, oldest first. Bounded: a simulated line runs
// for hours, so only the newest kCapacity calls are kept.
#include "DeviceCall.h"

#include <QStringList>

#include <cstddef>
#include <deque>

class CallLog {
public:
    static constexpr std::size_t kCapacity = 4096;

    template <class Op>
    void add(Op op, const char* name, QVariantList args = {})
    {
        append(DeviceCall{static_cast<int>(op), QString::fromLatin1(name), std::move(args)});
    }

    const std::deque<DeviceCall>& calls() const { return entries; }
    QStringList texts() const;
    int count(const QString& name) const;
    void clear() { entries.clear(); }

private:
    void append(DeviceCall call);

    std::deque<DeviceCall> entries;
};

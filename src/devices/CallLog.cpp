/*
 * Keeps a bounded deque of device calls and answers queries over it.
 */
#include "CallLog.h"

#include <algorithm>

void CallLog::append(DeviceCall call)
{
    // At capacity the oldest entry goes first: the 4097th call evicts the first one.
    if (entries.size() == kCapacity)
        entries.pop_front();
    entries.push_back(std::move(call));
}

QStringList CallLog::texts() const
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(entries.size()));
    for (const DeviceCall& call : entries)
        out << call.text();
    return out;
}

// Matches names exactly and counts only the calls still kept.
int CallLog::count(const QString& name) const
{
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [&](const DeviceCall& c) { return c.name == name; }));
}

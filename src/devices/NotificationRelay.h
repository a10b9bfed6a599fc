#pragma once
// Connects every notification signal of a component interface on one object to the signal
// of the same signature on another. Matching by signature rather than by member pointer
// keeps it working for implementations from plugins, which carry their own copy of the
// interface's meta-object.
#include <QObject>

class NotificationRelay {
public:
    // Returns the number of signals connected. Auto connection: a sender on another
    // thread reaches `to` queued, on `to`'s thread.
    static int connect(const QObject& from, const QObject& to, const QMetaObject& iface);
};

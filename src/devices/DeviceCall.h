#pragma once
// One operation call on a simulated component, as the call log keeps it.
#include <QString>
#include <QVariantList>

struct DeviceCall {
    int number = 0;     // the operation's dispatch number
    QString name;       // the operation's name
    QVariantList args;  // arguments; records appear as the fields that matter

    // "Name(arg, arg)", for readable test expectations.
    QString text() const;
    bool operator==(const DeviceCall&) const = default;
};

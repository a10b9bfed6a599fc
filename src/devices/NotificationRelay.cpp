/*
 * Connects each signal the interface declares to the signal of the same signature on the other
 * object, looking both up by text on each object's own meta-object. A pair that either side lacks
 * is skipped, and the count returned says how many pairs were joined.
 */
#include "NotificationRelay.h"

#include <QMetaMethod>

int NotificationRelay::connect(const QObject& from, const QObject& to, const QMetaObject& iface)
{
    int connected = 0;
    // Starting at methodOffset skips the methods iface inherits, such as QObject's own signals.
    for (int i = iface.methodOffset(); i < iface.methodCount(); ++i) {
        const QMetaMethod method = iface.method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        const QByteArray signature = method.methodSignature();
        const int fromIndex = from.metaObject()->indexOfSignal(signature.constData());
        const int toIndex = to.metaObject()->indexOfSignal(signature.constData());
        if (fromIndex < 0 || toIndex < 0)
            continue;  // an older implementation without this notification
        if (QObject::connect(&from, from.metaObject()->method(fromIndex), &to,
                             to.metaObject()->method(toIndex), Qt::AutoConnection))
            ++connected;
    }
    return connected;
}

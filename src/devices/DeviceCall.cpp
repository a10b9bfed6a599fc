/*
 * Formats a recorded call as its name followed by its arguments' string forms in parentheses, for
 * example Send(abc, 3).
 */
#include "DeviceCall.h"

#include <QStringList>

QString DeviceCall::text() const
{
    QStringList parts;
    parts.reserve(args.size());
    for (const QVariant& arg : args)
        parts << arg.toString();
    return name + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

#pragma once
// The one pair of conversions between record texts (zero-terminated Latin-1 in fixed arrays)
// and QString, used at the user-interface, settings and database boundaries.
#include "FixedText.h"

#include <QString>

template <std::size_t N>
QString fromFixed(const char (&src)[N])
{
    return QString::fromLatin1(src, static_cast<qsizetype>(fixedtext::length(src)));
}

// Characters outside Latin-1 become '?'; the text is cut to N-1 bytes and terminated.
template <std::size_t N>
void toFixed(char (&dst)[N], const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    fixedtext::set(dst, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

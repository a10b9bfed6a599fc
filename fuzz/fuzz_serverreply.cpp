// Replies of the central server as the IP server window reads them: a code is two digits or
// none, and a database name taken from a reply always obeys the rule of database names.
#include "CServerConnect.h"

#include <QByteArrayView>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const std::optional<int> code = CServerConnect::replyCode(reply); code && (*code < 0 || *code > 99))
        std::abort();
    if (const std::optional<QString> name = CServerConnect::databaseNameOf(reply)) {
        static const QRegularExpression rule(QStringLiteral("\\A[A-Za-z0-9_]{1,31}\\z"));
        if (!rule.match(*name).hasMatch())
            std::abort();
    }
    const QByteArray line = CServerConnect::formatLine(static_cast<int>(size % 100), QString::fromLatin1(reply));
    // One line, whatever the payload held.
    if (line.count('\n') != 1 || !line.endsWith('\n') || line.size() > 3 + CServerConnect::kMaxPayload + 1)
        std::abort();
    return 0;
}

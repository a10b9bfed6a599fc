// Settings file reader: any input parses without crashing within its bounds, and what is
// written back reads as the same document.
#include "IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Replacement characters may triple invalid bytes when written back; stay under the cap.
    if (size > static_cast<std::size_t>(IniFile::kMaxFileBytes / 4))
        return 0;
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    IniFile first;
    if (!first.parse(input).isEmpty())
        std::abort();
    IniFile second;
    if (!second.parse(first.toBytes()).isEmpty() || !(second == first))
        std::abort();

    // A key set in an existing section and in a new one reads back the same.
    const QString value = QString::fromUtf8(input.first(std::min<qsizetype>(input.size(), 64)));
    const QString key = QStringLiteral("Fuzz Schlüssel");
    for (const QString& section : {first.sections().value(0), QStringLiteral("Neu")}) {
        if (second.setValue(section, key, value)) {
            IniFile third;
            if (!third.parse(second.toBytes()).isEmpty() || !(third == second))
                std::abort();
            if (third.value(section, key) != second.value(section, key))
                std::abort();
        }
    }
    return 0;
}

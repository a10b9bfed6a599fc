/*
 * Wraps a QLibrary loaded from a path, resolves its Print and about entry points, and forwards
 * calls only to those that were found. load always unloads first, so a reload or an empty path
 * leaves both pointers null. The static_asserts keep the pointer types identical to those declared
 * for the library.
 */
#include "SupplementLibrary.h"

#include "ProductionRecord.h"
#include "TessanoSupplement.h"

#include <QDir>

#include <cstring>
#include <type_traits>

static_assert(std::is_same_v<SupplementLibrary::PrintFn, SupplementPrintFn>);
static_assert(std::is_same_v<SupplementLibrary::AboutFn, SupplementAboutFn>);

SupplementLibrary::~SupplementLibrary()
{
    unload();
}

QString SupplementLibrary::fileIn(const QString& pluginDir)
{
    return QDir(pluginDir).filePath(QStringLiteral("libZusatzZettel.so"));
}

void SupplementLibrary::load(const QString& filePath)
{
    unload();
    if (filePath.isEmpty())
        return;
    library.setFileName(filePath);
    if (!library.load())
        return;
    // A missing symbol resolves to null, which hasPrint and hasAbout then report.
    printFn = reinterpret_cast<PrintFn>(library.resolve("Print"));
    aboutFn = reinterpret_cast<AboutFn>(library.resolve("about"));
}

void SupplementLibrary::unload()
{
    printFn = nullptr;
    aboutFn = nullptr;
    if (library.isLoaded())
        library.unload();
}

bool SupplementLibrary::Print(TicketSurface& surface, const ProductionRecord& record) const
{
    if (!printFn)
        return false;
    // The library gets the record's file image, never our memory layout.
    const ProductionRecord::Bytes bytes = record.encode();
    // Any nonzero return counts as drawn.
    return printFn(&surface, bytes.data(), bytes.size()) != 0;
}

QString SupplementLibrary::About() const
{
    if (!aboutFn)
        return {};
    const char* text = aboutFn();
    if (!text)
        return {};
    // A library's text is bounded here, whatever it returns.
    constexpr std::size_t kMaxAbout = 4096;
    // strnlen stops at the first NUL or after 4096 bytes, so text with no terminator in that range
    // is cut at 4096.
    return QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, kMaxAbout)));
}

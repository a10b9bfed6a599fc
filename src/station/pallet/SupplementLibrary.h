#pragma once
// The supplementary-ticket library, loaded with the main form and resolved by its entry-point
// names. A missing library or entry point is not reported: the commands that need it are
// disabled instead.
#include <QLibrary>
#include <QString>

#include <cstddef>

struct ProductionRecord;
class TicketSurface;

class SupplementLibrary {
public:
    // The entry points' types (declared for the library in TessanoSupplement.h).
    using PrintFn = int (*)(void* surface, const unsigned char* record, std::size_t recordSize);
    using AboutFn = const char* (*)();

    SupplementLibrary() = default;
    SupplementLibrary(const SupplementLibrary&) = delete;
    SupplementLibrary& operator=(const SupplementLibrary&) = delete;
    ~SupplementLibrary();

    // The library file in pluginDir: libZusatzZettel.so.
    static QString fileIn(const QString& pluginDir);

    // Loads the library and looks up Print and about; either may be missing.
    void load(const QString& filePath);
    void unload();
    bool isLoaded() const { return library.isLoaded(); }

    bool hasPrint() const { return printFn != nullptr; }
    bool hasAbout() const { return aboutFn != nullptr; }

    // Draws the ticket of `record` on the page; false when the entry point is missing or the
    // library drew nothing.
    bool Print(TicketSurface& surface, const ProductionRecord& record) const;
    // The library's version text; empty without the entry point.
    QString About() const;

private:
    QLibrary library;
    PrintFn printFn = nullptr;
    AboutFn aboutFn = nullptr;
};

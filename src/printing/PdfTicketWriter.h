#pragma once
// Writes pallet tickets as PDF files: A4, 5 mm margins like a printer's printable area, the
// ticket in 0.1 mm. Works headless (QGuiApplication on the offscreen platform is enough).
// For stations without a printer the tickets go into a folder, one file per ticket that is
// never overwritten.
#include <QDateTime>
#include <QString>

#include <functional>

class CPrintList;
class QIODevice;
struct ProductionRecord;
class TicketLayout;
class TicketSurface;

class PdfTicketWriter {
public:
    struct Result {
        bool ok = false;
        QString path;    // the file written
        QString error;   // German reason when !ok
    };

    // Draws one page on the surface; false when it had nothing to draw.
    using DrawPage = std::function<bool(TicketSurface& surface)>;

    explicit PdfTicketWriter(const TicketLayout& layout);

    // Renders the ticket into `device` (open for writing). False when the layout drew nothing.
    bool Render(QIODevice& device, const CPrintList& list, const ProductionRecord& record,
                const QDateTime& now) const;

    // Writes the ticket to `path`, replacing a file of that name only once the new one is
    // complete (temporary file, then rename).
    Result WriteFile(const QString& path, const CPrintList& list, const ProductionRecord& record,
                     const QDateTime& now) const;

    // Writes the ticket into `folder` under TicketFileName(); when that name is taken, "_2",
    // "_3", ... is added. An existing file is never replaced.
    Result WriteToFolder(const QString& folder, const CPrintList& list, const ProductionRecord& record,
                         const QDateTime& now) const;

    // "Palette_<8-digit pallet number>_<yyyyMMdd-HHmmss>.pdf", or "Vorschau_<yyyyMMdd-HHmmss>.pdf"
    // for a list without a pallet number.
    static QString TicketFileName(int palletCode, const QDateTime& now);

    // The same page set-up and file handling for any one-page document (a supplementary
    // ticket, or a page that a print job draws itself). `fileName` is the name wanted in
    // the folder; "_2", "_3", ... is added as above.
    // `title` is the document title the PDF carries.
    static bool RenderPage(QIODevice& device, const DrawPage& draw, const QString& title);
    static Result WritePageToFolder(const QString& folder, const QString& fileName, const DrawPage& draw,
                                    const QString& title);

    static inline const QString kTicketTitle = QStringLiteral("Stückliste Palette");

private:
    const TicketLayout& layout;
};

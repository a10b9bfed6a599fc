/*
 * Turns a pallet ticket, or any one-page drawing, into an A4 PDF and stores it either at a given
 * path or under a free name in a folder. Render and WriteToFolder wrap TicketLayout::Print in a
 * DrawPage. RenderPage sets up the writer and painter for every page. WriteFile and
 * WritePageToFolder put the bytes on disk so that no half-written file ever carries the final
 * name. A JournalOutcome in each write function logs the outcome. Every path needs a
 * QGuiApplication.
 */
#include "PdfTicketWriter.h"

#include "CPrintList.h"
#include "JournalEvent.h"
#include "LogCategories.h"
#include "ProductionRecord.h"
#include "QPainterSurface.h"
#include "TicketLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <unistd.h>

namespace {

// Every written or failed ticket file in the journal, whichever way the function returns.
class JournalOutcome {
public:
    // Keeps only a reference, so it has to be declared after the Result it watches; it is then
    // destroyed first, while that Result still exists.
    explicit JournalOutcome(const PdfTicketWriter::Result& r) : result(r) {}
    ~JournalOutcome()
    {
        if (result.ok)
            JournalEvent(lcPrint()).file(result.path).info(QStringLiteral("Zettel als PDF gespeichert"));
        else
            JournalEvent(lcPrint()).file(result.path).reason(result.error).warning(QStringLiteral("PDF-Zettel nicht gespeichert"));
    }
    JournalOutcome(const JournalOutcome&) = delete;
    JournalOutcome& operator=(const JournalOutcome&) = delete;

private:
    const PdfTicketWriter::Result& result;
};

constexpr int kResolution = 1200;   // dpi of the PDF's device space
constexpr double kMarginMm = 5.0;   // a laser printer's unprintable border
constexpr double kPenMm = 0.2;      // lines as a printer draws them, visible at any zoom
// Highest suffix tried: name, name_2, ... name_1000.
constexpr int kMaxSuffix = 1000;

// The cast fails for a plain QCoreApplication, so a console application is refused here instead of
// failing inside QPdfWriter or QPainter.
bool haveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

PdfTicketWriter::PdfTicketWriter(const TicketLayout& layout)
    : layout(layout)
{
}

bool PdfTicketWriter::Render(QIODevice& device, const CPrintList& list, const ProductionRecord& record,
                             const QDateTime& now) const
{
    // Print answers 1 only after drawing; it answers 0 for a null surface or record.
    return RenderPage(device, [&](TicketSurface& surface) { return layout.Print(&surface, list, &record, now) == 1; },
                      kTicketTitle);
}

bool PdfTicketWriter::RenderPage(QIODevice& device, const DrawPage& draw, const QString& title)
{
    if (!haveGui())
        return false;
    QPdfWriter writer(&device);
    writer.setCreator(QStringLiteral("Tessano"));
    writer.setTitle(title);
    writer.setResolution(kResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    QPainter painter;
    // Fails when the device cannot be written, for example when it was not opened for writing.
    if (!painter.begin(&writer))
        return false;
    // A printer surface's defaults: black pen of a width that shows at any zoom, white paper.
    QPen pen(Qt::black);
    // 0.2 mm at 1200 dpi gives 0.2 × 1200 / 25.4 ≈ 9.45 device units.
    pen.setWidthF(kPenMm * kResolution / 25.4);
    painter.setPen(pen);
    painter.setBackground(Qt::white);
    bool drawn = false;
    {
        // The inner scope ends the surface first, so its destructor restores the painter state
        // before painter.end() finishes the PDF.
        QPainterSurface surface(painter);
        drawn = draw(surface);
    }
    // end() is called even when nothing was drawn; both results must hold for true.
    return painter.end() && drawn;
}

PdfTicketWriter::Result PdfTicketWriter::WriteFile(const QString& path, const CPrintList& list,
                                                   const ProductionRecord& record, const QDateTime& now) const
{
    Result result;
    const JournalOutcome journal(result);
    // Set before any check, so every failure is journalled with the intended file.
    result.path = path;
    if (!haveGui()) {
        result.error = QStringLiteral("PDF-Ausgabe braucht eine grafische Anwendung");
        return result;
    }
    // QSaveFile writes into a temporary file; an existing file at path stays untouched until
    // commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("Kann %1 nicht schreiben: %2").arg(path, file.errorString());
        return result;
    }
    if (!Render(file, list, record, now)) {
        // Drops the partial output, so the old file at path remains as it was.
        file.cancelWriting();
        result.error = QStringLiteral("Palettenzettel konnte nicht erzeugt werden");
        return result;
    }
    if (!file.commit()) {
        result.error = QStringLiteral("Kann %1 nicht schreiben: %2").arg(path, file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

PdfTicketWriter::Result PdfTicketWriter::WriteToFolder(const QString& folder, const CPrintList& list,
                                                       const ProductionRecord& record, const QDateTime& now) const
{
    return WritePageToFolder(
        folder, TicketFileName(list.palletCode, now),
        [&](TicketSurface& surface) { return layout.Print(&surface, list, &record, now) == 1; }, kTicketTitle);
}

PdfTicketWriter::Result PdfTicketWriter::WritePageToFolder(const QString& folder, const QString& fileName,
                                                           const DrawPage& draw, const QString& title)
{
    Result result;
    const JournalOutcome journal(result);
    if (!haveGui()) {
        result.error = QStringLiteral("PDF-Ausgabe braucht eine grafische Anwendung");
        return result;
    }
    const QDir dir(folder);
    // Checked explicitly because an empty QDir path means the current directory.
    if (folder.isEmpty() || !dir.exists()) {
        result.error = QStringLiteral("PDF-Ordner %1 existiert nicht").arg(folder);
        return result;
    }
    // Only a name: the file stays in the folder whatever the caller passed.
    const QString name = QFileInfo(fileName).fileName();
    // A leading dot would make the ticket a hidden file, like the temporary files below.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) {
        result.error = QStringLiteral("Ungültiger Dateiname: %1").arg(fileName);
        return result;
    }
    // Hidden and ending in .part, so a half-written file is not taken for a ticket. It sits in the
    // target folder, so the rename below stays in that folder. Until setAutoRemove(false), every
    // return deletes it.
    QTemporaryFile file(dir.filePath(QStringLiteral(".Palettenzettel_XXXXXX.part")));
    if (!file.open()) {
        result.error = QStringLiteral("Kann in %1 nicht schreiben: %2").arg(folder, file.errorString());
        return result;
    }
    if (!RenderPage(file, draw, title)) {
        result.error = QStringLiteral("Palettenzettel konnte nicht erzeugt werden");
        return result;
    }
    // The data must be on disk before the file gets its final name.
    if (!file.flush() || ::fsync(file.handle()) != 0) {
        result.error = QStringLiteral("Kann in %1 nicht schreiben: %2").arg(folder, file.errorString());
        return result;
    }
    // Tickets are meant to be picked up by whoever runs the station, not kept private.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    file.close();
    // QFile::rename never replaces an existing file, so a name taken in the meantime
    // simply moves on to the next suffix.
    const QString base = QFileInfo(name).completeBaseName();
    for (int n = 1; n <= kMaxSuffix; ++n) {
        const QString candidate = dir.filePath(n == 1 ? name : QStringLiteral("%1_%2.pdf").arg(base).arg(n));
        if (QFileInfo::exists(candidate))
            continue;
        // On success the temporary file now carries the final name; switching off auto-remove
        // keeps it.
        if (file.rename(candidate)) {
            file.setAutoRemove(false);
            result.ok = true;
            result.path = candidate;
            return result;
        }
        // The name is still free, so the rename failed for another reason; if the name now exists,
        // another writer took it and the next suffix is tried.
        if (!QFileInfo::exists(candidate)) {
            result.error = QStringLiteral("Kann %1 nicht anlegen: %2").arg(candidate, file.errorString());
            return result;
        }
    }
    // All kMaxSuffix names were taken.
    result.error = QStringLiteral("Kein freier Dateiname in %1").arg(folder);
    return result;
}

QString PdfTicketWriter::TicketFileName(int palletCode, const QDateTime& now)
{
    // Only to the second, so two tickets for the same pallet within one second differ only by the
    // folder suffix.
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // 1234 gives "Palette_00001234_" followed by the stamp.
    if (palletCode > 0)
        return QString::asprintf("Palette_%08d_", palletCode) + stamp + QStringLiteral(".pdf");
    // A pallet waiting for the database: a real ticket on the pallet, not a preview.
    if (palletCode == TicketLayout::kProvisionalPallet)
        return QStringLiteral("Palette_vorlaeufig_") + stamp + QStringLiteral(".pdf");
    // Reached for 0 and for every other non-positive code except the provisional one.
    return QStringLiteral("Vorschau_") + stamp + QStringLiteral(".pdf");
}

#pragma once
// The one page of a pallet ticket ("Stückliste Palette"): marker line, pallet line, article,
// packaging data, the batch table and the block of process order, dates, stamps and the two
// right-hand barcode boxes. Drawn top to bottom with a cursor, in the positions, fonts and
// integer arithmetic the ticket has always had, so that printed tickets look as the people at
// the line know them.
#include "TicketFonts.h"
#include "TicketSettings.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

class CPrintList;
struct ProductionRecord;
class TicketSurface;

class TicketLayout {
public:
    explicit TicketLayout(TicketSettings settings = {});

    // Draws the ticket of `list` with the job data of `record`; `now` is the time of the packing
    // stamp. Changes neither list nor record. Returns 1 after drawing, 0 (nothing drawn) when
    // the surface or the record is missing.
    int Print(TicketSurface* surface, const CPrintList& list, const ProductionRecord* record,
              const QDateTime& now) const;

    // A pallet that waits for the database: its ticket says that the number follows, and the
    // final ticket with the number is printed when the database has taken it.
    static constexpr int kProvisionalPallet = -45;

    // The text of the pallet line for a palletCode (a pallet number, or one of 0, -42, -43,
    // -44, -45).
    static QString PalletText(int palletCode, uint32_t machineNumber, const QString& ticketTitle);

    // Month and year of the expiry date: from day.month.year on, `shelfLife` months when
    // `unit` is '2', otherwise days.
    struct Expiry {
        qint64 month = 0;
        qint64 year = 0;
    };
    static Expiry ExpiryOf(int day, int month, qint64 year, int shelfLife, char unit);

    const TicketSettings& settings() const { return config; }

private:
    TicketSettings config;
    TicketFonts fonts;
};

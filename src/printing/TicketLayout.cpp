/*
 * Holds the ticket settings and the derived fonts; Print hands one page to TicketPage together
 * with the surface, list and record.
 */
#include "TicketLayout.h"

#include "TicketPage.h"

#include <QDate>

TicketLayout::TicketLayout(TicketSettings settings)
    : config(std::move(settings))
    , fonts(TicketFonts::Derive())
{
}

QString TicketLayout::PalletText(int palletCode, uint32_t machineNumber, const QString& ticketTitle)
{
    // Codes with a special meaning give fixed texts; any other value is printed as a number.
    switch (palletCode) {
    case 0:
        return QStringLiteral("Vorschau");
    case kProvisionalPallet:
        return QStringLiteral("VORLÄUFIG - Palettennummer folgt");
    case -44:
        return QStringLiteral("gesperrten Artikel");
    case -43:
        return QString::asprintf("Verpackung M%02u", machineNumber);
    case -42:
        return ticketTitle;
    default:
        break;
    }
    // For example, 1234567 gives "01234567" and 123456789 gives "0123456789".
    QString text = QString::asprintf("%08d", palletCode);
    // Interleaved 2 of 5 takes pairs of digits.
    if (text.size() % 2 != 0)
        text.prepend(QLatin1Char('0'));
    return text;
}

TicketLayout::Expiry TicketLayout::ExpiryOf(int day, int month, qint64 year, int shelfLife, char unit)
{
    Expiry e;
    // Shelf life in months: for month 11 plus 14 months, m is 25, so y is raised by 2 and m
    // becomes 1. For month 10 plus 14, m is 24, which becomes 12 of year + 1.
    if (unit == '2') {
        qint64 m = static_cast<qint64>(month) + shelfLife;
        qint64 y = year;
        if (m > 12) {
            y += m / 12;
            m %= 12;
            if (m == 0) {
                m = 12;
                y -= 1;
            }
        }
        e.month = m;
        e.year = y;
        return e;
    }
    // Out-of-range day and month values roll over into the next month and year, as the
    // calendar functions of C do with them.
    if (year < -1000000 || year > 1000000 || month < -1000000 || month > 1000000)
        return e;  // no calendar date: 00 / 0000
    // For example, day 31 of month 2 starts from 1 February and adds 30 days, which lands on 3
    // March in a common year.
    const QDate start = QDate(static_cast<int>(year), 1, 1).addMonths(month - 1).addDays(static_cast<qint64>(day) - 1);
    const QDate end = start.addDays(shelfLife);
    if (end.isValid()) {
        e.month = end.month();
        e.year = end.year();
    }
    return e;
}

int TicketLayout::Print(TicketSurface* surface, const CPrintList& list, const ProductionRecord* record,
                        const QDateTime& now) const
{
    // A null surface or record gives 0, and nothing is drawn.
    if (!surface || !record)
        return 0;
    TicketPage(*surface, fonts, config, list, *record, now).Draw();
    return 1;
}

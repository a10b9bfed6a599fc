/*
 * Writes the station's connection code and name into a ticket's record before drawing, and its
 * code and mark into a list before hand-over.
 */
#include "TicketStation.h"

#include "CPrintList.h"
#include "Latin1.h"
#include "ProductionRecord.h"

char TicketStation::StationMark() const
{
    return AppNr >= 1 && AppNr <= 15 ? static_cast<char>('0' + AppNr) : 'W';
}

QString TicketStation::TicketTitle() const
{
    return stationName + QStringLiteral(" - ");
}

void TicketStation::StampRecord(ProductionRecord& record) const
{
    toFixed(record.connectionCode, connectionCode);
    // The name passes through a 17-byte buffer first, which bounds what reaches the record's batch
    // field.
    char name[17];
    toFixed(name, stationName);
    toFixed(record.barcode.batch, QString::fromLatin1(name));
}

void TicketStation::StampHandOver(CPrintList& list) const
{
    toFixed(list.connectionCode, connectionCode);
    list.stationMark = StationMark();
    list.handedOver = 1;
}

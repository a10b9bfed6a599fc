#pragma once
// What the print job stamps onto a pallet ticket's list and record from the station: its
// number, its name from the machine table and the connection code of the database user.
#include <QString>

class CPrintList;
struct ProductionRecord;

struct TicketStation {
    int AppNr = 1;
    QString stationName;      // MachineRecord station name
    QString connectionCode;   // the main form's connection code

    // '0' + AppNr for stations 1 to 15, otherwise 'W'.
    char StationMark() const;
    // The ticket title of a station that is not direct packing: its name followed by " - ".
    QString TicketTitle() const;
    // Before the page is drawn: the record's connection code, and the first 16 characters of
    // the station name in the batch field of the record's package.
    void StampRecord(ProductionRecord& record) const;
    // Before a list is handed to the database: connection code, station mark, handed over.
    void StampHandOver(CPrintList& list) const;
};

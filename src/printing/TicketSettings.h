#pragma once
// The settings the pallet ticket reads, handed to the layout by its caller so that the layout
// never reaches for the station's configuration itself. Named after their settings fields.
#include <QString>

class CSettings;

struct TicketSettings {
    QString TicketMarkLineText = QStringLiteral("Zettel bis hierher unter 2. Paket stecken");
    int TicketMarkLineY = 450;  // first line position, 0.1 mm below the top of the printable area
    int AppType = 0;            // 2, 3 and 4 print the stack ("Ableger") in the packing stamp

    static TicketSettings FromSettings(const CSettings& settings);
};

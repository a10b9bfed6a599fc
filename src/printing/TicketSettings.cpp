/*
 * Copies the mark-line text, its line position and the app type from the station settings into one
 * TicketSettings.
 */
#include "TicketSettings.h"

#include "CSettings.h"

TicketSettings TicketSettings::FromSettings(const CSettings& settings)
{
    TicketSettings t;
    t.TicketMarkLineText = QString::fromStdString(settings.TicketMarkLineText);
    t.TicketMarkLineY = settings.TicketMarkLineY;
    t.AppType = settings.AppType;
    return t;
}

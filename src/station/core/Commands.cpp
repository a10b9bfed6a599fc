/*
 * Holds the single static table of every command with its menu text, shortcut, menu and owner.
 * commandTable exposes it as a span for the widget that builds the actions, and findCommand scans
 * it for one id. menuTitle supplies the title of each menu, and the order of the rows within a
 * menu is the order of its entries.
 */
#include "Commands.h"

#include <array>

namespace {

using enum CommandId;
// Short aliases keep the rows narrow: V is carried out by the production form, A by the
// application shell.
constexpr CommandOwner V = CommandOwner::View;
constexpr CommandOwner A = CommandOwner::App;

// Rows with Menu::None have no text and are reached by their shortcut only. MaxMisreads has
// neither text nor shortcut, so only posting it reaches it.
constexpr std::array kCommands{
    // "&Datei"
    CommandInfo{Connect, "&Verbinden", "", Menu::File, V},
    CommandInfo{Logoff, "&Abmelden", "", Menu::File, V},
    CommandInfo{Print, "&Drucken...\tStrg+P", "Ctrl+P", Menu::File, V},
    CommandInfo{PrintDirect, "D&irekt Drucken \tF2", "F2", Menu::File, V},
    CommandInfo{PrintLastPage, "&Letzte Seite drucken\tF3", "F3", Menu::File, V},
    CommandInfo{PrintPreview, "Sei&tenansicht \tF5", "F5", Menu::File, V},
    CommandInfo{SupplementTicket, "Zusatzzettel\tF6", "F6", Menu::File, V},
    CommandInfo{PrintSetup, "Drucker&einrichtung...", "", Menu::File, A},
    CommandInfo{BarcodeToInkjet, "Barcode an InkJet", "", Menu::File, V},
    CommandInfo{Exit, "&Beenden \tAlt F4", "Alt+F4", Menu::File, A},
    // "&Ansicht"
    CommandInfo{StatusBar, "S&tatusleiste", "", Menu::View, A},
    CommandInfo{IpCommunication, "IP-Kommunikation", "", Menu::View, V},
    // "&Bearbeiten"
    CommandInfo{EnterBarcode, "&Barcode eingeben\tEinf", "Ins", Menu::Edit, V},
    CommandInfo{DeleteMarked, "Markierten löschen\tEntf", "Del", Menu::Edit, V},
    CommandInfo{DeleteLastPrinted, "Zuletzt bedruckten löschen\tF7", "F7", Menu::Edit, V},
    // "&Zusätze"
    CommandInfo{PalletChange, "P&alettenwechsel\tF4", "F4", Menu::Extras, V},
    CommandInfo{ToggleProduction, "&Produktion starten\tF8", "F8", Menu::Extras, V},
    CommandInfo{Configuration, "&Konfiguration\tStrg F2", "Ctrl+F2", Menu::Extras, V},
    CommandInfo{InkjetM600, "&M600", "", Menu::InkjetType, V},
    CommandInfo{InkjetLinx, "&Linx 6000", "", Menu::InkjetType, V},
    CommandInfo{InitInkjet, "&InkJet initialisieren\tF12", "F12", Menu::Extras, V},
    CommandInfo{ResetInkjetMessages, "InkJet-Meldungen &Rücksetzen", "", Menu::Extras, V},
    CommandInfo{DataToInkjet, "Daten an InkJet", "", Menu::Extras, V},
    CommandInfo{SimulatePrint, "Druck simulieren", "", Menu::Extras, V},
    CommandInfo{RequestPlcJob, "Auftragsdaten von Simatic &neu", "", Menu::Extras, V},
    // "&?"
    CommandInfo{About, "Inf&o über Tessano...", "", Menu::Help, A},
    CommandInfo{AboutSimatic, "Info über SimaticW", "", Menu::Help, V},
    CommandInfo{AboutSupplement, "ZusatzZettel Info", "", Menu::Help, V},
    CommandInfo{AboutPlcControl, "Simatic OCX Info", "", Menu::Help, V},
    CommandInfo{AboutM600Control, "M600 OCX Info", "", Menu::Help, V},
    CommandInfo{AboutScannerControl, "Scanners OCX Info", "", Menu::Help, V},
    CommandInfo{AboutDatabaseControl, "Datenbank OCX Info", "", Menu::Help, V},
    // Keys without a menu entry
    CommandInfo{AboutSimaticKey, "", "F11", Menu::None, V},
    CommandInfo{SupplementPreview, "", "Ctrl+F6", Menu::None, V},
    CommandInfo{M600Service, "", "Ctrl+F11", Menu::None, V},
    CommandInfo{DeviceAbout, "", "Shift+F11", Menu::None, V},
    CommandInfo{PackageDone, "", "Ctrl+Shift+F12", Menu::None, V},
    CommandInfo{SimulatePackage, "", "Ctrl+Alt+F12", Menu::None, V},
    CommandInfo{LoadState, "", "Ctrl+O", Menu::None, V},
    CommandInfo{NewDocument, "", "Ctrl+N", Menu::None, A},
    CommandInfo{SaveDocument, "", "Ctrl+S", Menu::None, A},
    CommandInfo{Help, "", "F1", Menu::None, A},
    // Posted by the barcode intake only
    CommandInfo{MaxMisreads, "", "", Menu::None, V},
};

} // namespace

std::span<const CommandInfo> commandTable()
{
    return kCommands;
}

const CommandInfo* findCommand(CommandId id)
{
    // A linear scan that returns the first match as a pointer into the static table, valid for the
    // whole program; each of the 43 ids has exactly one row.
    for (const CommandInfo& info : kCommands)
        if (info.id == id)
            return &info;
    return nullptr;
}

QString menuTitle(Menu menu)
{
    // Menu::None and any value outside the enum fall through to an empty title.
    switch (menu) {
    case Menu::File: return QStringLiteral("&Datei");
    case Menu::Edit: return QStringLiteral("&Bearbeiten");
    case Menu::View: return QStringLiteral("&Ansicht");
    case Menu::Extras: return QStringLiteral("&Zusätze");
    case Menu::InkjetType: return QStringLiteral("InkJet &Typ");
    case Menu::Help: return QStringLiteral("&?");
    case Menu::None: break;
    }
    return {};
}

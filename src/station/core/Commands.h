#pragma once
// Every command of the program: its id, default menu text, shortcut and menu. The form
// widget builds its QActions from this table; CTessanoView handles and updates them.
#include <QString>

#include <span>

enum class CommandId : int {
    Connect = 32771,             // "&Verbinden"
    Logoff = 32772,              // "&Abmelden"
    Configuration = 32774,       // "&Konfiguration"
    DeleteMarked = 32779,        // "Markierten löschen"
    PackageDone = 32780,         // Ctrl+Shift+F12, PLC and I/O-board events
    PrintLastPage = 32781,       // "&Letzte Seite drucken"
    PalletChange = 32782,        // "P&alettenwechsel"
    InitInkjet = 32783,          // "&InkJet initialisieren"
    ToggleProduction = 32784,    // "&Produktion starten" / "&Produktion anhalten"
    EnterBarcode = 32785,        // "&Barcode eingeben"
    DeleteLastPrinted = 32786,   // "Zuletzt bedruckten löschen"
    SimulatePackage = 32787,     // test key Ctrl+Alt+F12
    BarcodeToInkjet = 32788,     // "Barcode an InkJet"
    ResetInkjetMessages = 32789, // "InkJet-Meldungen &Rücksetzen"
    InkjetM600 = 32791,          // "&M600"
    InkjetLinx = 32792,          // "&Linx 6000"
    IpCommunication = 32793,     // "IP-Kommunikation"
    RequestPlcJob = 32794,       // "Auftragsdaten von Simatic &neu"
    AboutSimaticKey = 32795,     // F11
    M600Service = 32796,         // Ctrl+F11
    DeviceAbout = 32797,         // Shift+F11
    SupplementTicket = 32798,    // "Zusatzzettel"
    SupplementPreview = 32799,   // Ctrl+F6
    AboutSimatic = 32800,        // "Info über SimaticW"
    AboutSupplement = 32801,     // "ZusatzZettel Info"
    AboutPlcControl = 32802,     // "Simatic OCX Info"
    AboutM600Control = 32803,    // "M600 OCX Info"
    AboutScannerControl = 32804, // "Scanners OCX Info"
    AboutDatabaseControl = 32805,// "Datenbank OCX Info"
    DataToInkjet = 32806,        // "Daten an InkJet"
    SimulatePrint = 32807,       // "Druck simulieren"
    MaxMisreads = 104,           // misread limit exceeded (posted by the barcode intake)
    NewDocument = 57600,         // Ctrl+N
    LoadState = 57601,           // Ctrl+O: load the state file and rebuild the queue
    SaveDocument = 57603,        // Ctrl+S
    PrintSetup = 57606,          // "Drucker&einrichtung..."
    Print = 57607,               // "&Drucken..."
    PrintDirect = 57608,         // "D&irekt Drucken"
    PrintPreview = 57609,        // "Sei&tenansicht"
    About = 57664,               // "Inf&o über Tessano..."
    Exit = 57665,                // "&Beenden"
    Help = 57670,                // F1: the application's about box
    StatusBar = 59393,           // "S&tatusleiste"
};

enum class Menu {
    None,        // accelerator or internal command only
    File,        // "&Datei"
    Edit,        // "&Bearbeiten"
    View,        // "&Ansicht"
    Extras,      // "&Zusätze"
    InkjetType,  // "InkJet &Typ" inside "&Zusätze"
    Help,        // "&?"
};

// Who carries out the command: the production form, or the application shell (frame,
// about box, printer set-up, documents).
enum class CommandOwner { View, App };

struct CommandInfo {
    CommandId id;
    const char* text;      // UTF-8 menu text as shown; a '\t' separates the key hint
    const char* shortcut;  // QKeySequence text ("F8", "Ctrl+Shift+F12"); empty: none
    Menu menu;
    CommandOwner owner;
};

// All commands, in menu order within each menu.
std::span<const CommandInfo> commandTable();
// The entry for id; null for a number that is no command.
const CommandInfo* findCommand(CommandId id);
QString menuTitle(Menu menu);

// What an update asks of a command's menu entry and action.
struct CommandState {
    bool enabled = true;
    QString text;          // menu text, '\t' before the key hint
    bool checked = false;
    bool checkable = false;
    friend bool operator==(const CommandState&, const CommandState&) = default;
};

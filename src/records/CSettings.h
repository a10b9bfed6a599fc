#pragma once
// The station's configuration: switches, ports, passwords, paths, database names and
// ticket texts. Fields are named after their keys in the settings file; which section and
// key each one has, and its default, is in SettingsTable. Texts are UTF-8.
#include <array>
#include <map>
#include <string>
#include <string_view>

class CSettings {
public:
    CSettings(); // every stored field at its default (paths are filled in by the loader)

    // "Ports": COM port numbers 1..8, 0 = not configured.
    int EtiketPort{};
    int MS10Port{};
    int InkJetPort{};
    int ScannerPort{};
    int SimaticPort{};
    int M600ApciPort{}; // port 1..6 of the I/O board that drives the M600

    // "Flags"
    int UseCheckSum{};
    int UseUNR{};
    int AppNr{};
    int TessanoID{};
    int AppType{};    // see ::AppType
    int RelaisType{}; // see ::RelaisType
    int ZebraDrucker{};
    int Ableger2{};
    int SichtbarePakete{};
    int Korrekturdialog{};
    int Apci1500ForM600{};

    // "Words": the passwords hold what the store holds, an Argon2id hash string or a
    // legacy plain text (also a plain text just typed in); check them with StoredPassword.
    // An empty password means no prompt.
    std::string EmergencyPassword;
    std::string AdminPassword;
    std::string PalZettelTitel;

    // "Scanner"
    int MaxErrors{};
    int InputFromScanner{};

    // "Paths"
    std::string SavePath;

    // "Printers"
    int InkjetType{}; // see ::InkjetType
    int ZebraPrintCount{};
    int ZebraType{};
    int ZebraPrintPN{};
    std::string PZettelFusszeile;

    // "Network"
    std::string DefaultDB;
    std::string BackupDB;
    std::string RemoteIP;
    int UseIPTalk{};

    // "Serial": the device behind COM port n is SerialDevices[n-1].
    std::array<std::string, 8> SerialDevices;
    // "Components": the implementation bound for each device component, by component name.
    std::map<std::string, std::string, std::less<>> Components;
    // "Print": printer name (empty: the default printer) and the folder for PDF tickets.
    std::string Printer;
    std::string PdfFolder;

    // "Modbus": the PLC link and the I/O module over Modbus TCP (components "modbus").
    // Coil and input addresses are 0-based.
    std::string PlcHost;
    int PlcPort{};
    int PlcUnit{};
    int PollMs{};
    int TimeoutMs{};
    std::string IoHost;
    int IoPort{};
    int IoUnit{};
    int RunCoil{};
    int HaltCoil{};
    int M600TriggerCoil{};
    int RunningInput{};
    int TriggerInput{};

    // Not stored.
    std::string TicketMarkLineText = "Zettel bis hierher unter 2. Paket stecken";
    int TicketMarkLineY = 450;
    int BarcodeLength = 1; // index into barcodeLengthLabels(): starts at "18 stellig" every run

    // Device path of COM port `port` (1..8), empty when the port is not one of them.
    std::string serialDevice(int port) const;
    // Implementation named for `component` ("Scanner", "Database", ...), empty if none.
    std::string component(std::string_view name) const;

    // "Label": the network label printer ("zpl-tcp"), the printer's resolution, and the folder
    // where the simulated label printer puts a picture of each label (empty: none).
    std::string LabelTcpHost;
    int LabelTcpPort{};
    int LabelDpi{};
    std::string LabelPngFolder;
};

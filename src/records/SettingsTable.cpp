/*
 * Builds the settings table: one SettingsEntry per stored setting, binding a section and key of
 * the settings file, a name, a pointer to the field in CSettings or InkJetParams, and its default.
 * Small helpers fix the group and flags for each kind: Main entries for the station's own keys,
 * Platform entries that always carry OnlyWhenAbsent, and InkJet entries for the inkjet parameters.
 * applyDefault writes an entry's default through its pointer, so a table is usable only while both
 * records it was built from still live.
 */
#include "SettingsTable.h"

#include "CSettings.h"
#include "InkJetParams.h"

#include <string>

static_assert(sizeof(int) == sizeof(int32_t), "InkJetParams' 32-bit fields are bound as int");

namespace {
using Group = SettingsEntry::Group;
using E = SettingsEntry;

// saveAfter is passed through as the entry's last member; only AppNr and TessanoID set it.
SettingsEntry num(const char* section, const char* key, const char* name, int& field, int def,
                  unsigned flags = E::NoFlags, const char* saveAfter = nullptr)
{
    return {Group::Main, section, key, name, &field, def, "", flags, saveAfter};
}

SettingsEntry text(const char* section, const char* key, const char* name, std::string& field,
                   const char* def, unsigned flags = E::NoFlags)
{
    // Text entries carry 0 as their number default; applyDefault never reads it, because their
    // field holds a std::string*.
    return {Group::Main, section, key, name, &field, 0, def, flags, nullptr};
}

SettingsEntry platform(const char* section, const char* key, std::string& field, const char* def,
                       unsigned flags = E::NoFlags)
{
    // Platform entries get OnlyWhenAbsent on top of any flags passed, and use the key as the name
    // too.
    return {Group::Platform, section, key, key, &field, 0, def, flags | E::OnlyWhenAbsent, nullptr};
}

SettingsEntry platformNum(const char* section, const char* key, int& field, int def)
{
    return {Group::Platform, section, key, key, &field, def, "", E::OnlyWhenAbsent, nullptr};
}

// The field comes as SettingsEntry::Field, so both int* and the int16_t* of PlateSpeed fit; every
// inkjet entry lives in section "InkJet".
SettingsEntry ink(const char* key, const char* name, SettingsEntry::Field field, int def)
{
    return {Group::InkJet, "InkJet", key, name, field, def, "", E::NoFlags, nullptr};
}
} // namespace

void SettingsEntry::applyDefault() const
{
    // int* is tried first, then int16_t*; everything else is taken as std::string*, and std::get
    // throws std::bad_variant_access if the field holds neither.
    if (auto* i = std::get_if<int*>(&field))
        **i = intDefault;
    else if (auto* s = std::get_if<int16_t*>(&field))
        **s = static_cast<int16_t>(intDefault);
    else if (has(UnderStateHome) || has(UnderDataHome))
        std::get<std::string*>(field)->clear();
    else
        *std::get<std::string*>(field) = textDefault;
}

std::vector<SettingsEntry> settingsTable(CSettings& s, InkJetParams& ij)
{
    // TessanoID carries DefaultIsAppNr, but applyDefault does not test that flag, so its literal
    // default 1 is what it receives here.
    std::vector<SettingsEntry> t = {
        num("Ports", "EtiketPort", "EtiketPort", s.EtiketPort, 0),
        num("Ports", "MS10Port", "MS10Port", s.MS10Port, 0),
        num("Ports", "InkJetPort", "InkJetPort", s.InkJetPort, 0),
        num("Ports", "ScannerPort", "ScannerPort", s.ScannerPort, 0),
        num("Ports", "SimaticPort", "SimaticPort", s.SimaticPort, 0),
        num("Ports", "M600 APCI Port", "M600ApciPort", s.M600ApciPort, 1),

        num("Flags", "UseCheckSum", "UseCheckSum", s.UseCheckSum, 0),
        num("Flags", "UseUNR", "UseUNR", s.UseUNR, 0),
        num("Flags", "AppNr", "AppNr", s.AppNr, 1, E::NoFlags, "RelaisType"),
        num("Flags", "TessanoID", "TessanoID", s.TessanoID, 1, E::DefaultIsAppNr, "AppNr"),
        num("Flags", "AppType", "AppType", s.AppType, 0),
        num("Flags", "RelaisType", "RelaisType", s.RelaisType, 0),
        num("Flags", "ZebraDrucker", "ZebraDrucker", s.ZebraDrucker, 0),
        num("Flags", "Ableger2", "Ableger2", s.Ableger2, 1),
        num("Flags", "Sichtbare Pakete", "SichtbarePakete", s.SichtbarePakete, 5),
        num("Flags", "Korrekturdialog beim Drucken", "Korrekturdialog", s.Korrekturdialog, 1),
        num("Flags", "APCI1500 für M600", "Apci1500ForM600", s.Apci1500ForM600, 0),

        text("Words", "Emergency", "EmergencyPassword", s.EmergencyPassword, "Veraded", E::Password),
        text("Words", "Admin", "AdminPassword", s.AdminPassword, "Schaltmeister", E::Password),
        text("Words", "PalZettel-Titel", "PalZettelTitel", s.PalZettelTitel, "Direktverpackung M0916"),

        num("Scanner", "Max Errors", "MaxErrors", s.MaxErrors, 5),
        num("Scanner", "Input from scanner", "InputFromScanner", s.InputFromScanner, 1),

        text("Paths", "Save Path", "SavePath", s.SavePath, "Qorm/Tessano.tsn", E::UnderStateHome),

        num("Printers", "Inkjet Type", "InkjetType", s.InkjetType, 2),
        num("Printers", "Zebra PrintCount", "ZebraPrintCount", s.ZebraPrintCount, 99, E::OnlyWhenAbsent),
        num("Printers", "Zebra Type", "ZebraType", s.ZebraType, 2, E::OnlyWhenAbsent),
        num("Printers", "Zebra Print PN", "ZebraPrintPN", s.ZebraPrintPN, 0, E::OnlyWhenAbsent),
        text("Printers", "PZettel Fusszeile", "PZettelFusszeile", s.PZettelFusszeile,
             "Palettenzettel/Stücklisten bie Quickis werden in einer Kiste zwecks Auswertung gesammelt"),

        text("Network", "DefaultDB", "DefaultDB", s.DefaultDB, "BARCODE"),
        text("Network", "BackupDB", "BackupDB", s.BackupDB, "BARCODEDB"),
        text("Network", "RemoteIP", "RemoteIP", s.RemoteIP, "192.168.10.20"),
        num("Network", "Use IPTalk", "UseIPTalk", s.UseIPTalk, 0),
    };

    // COMn is bound to SerialDevices[n-1], the same mapping CSettings::serialDevice uses, e.g. key
    // COM3 to index 2.
    static constexpr const char* kSerialKeys[8] = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
    static constexpr const char* kSerialDevices[8] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3",
                                                      "/dev/ttyS4", "/dev/ttyS5", "/dev/ttyS6", "/dev/ttyS7"};
    for (std::size_t n = 0; n < 8; ++n)
        t.push_back(platform("Serial", kSerialKeys[n], s.SerialDevices[n], kSerialDevices[n]));

    // Components[component] inserts an empty entry for each name while binding it, so all these
    // keys exist in the map once the table is built, before any default is applied.
    for (const char* component : {"Scanner", "Simatic", "M600", "Zebra", "Relais", "Apci", "IPTalk"})
        t.push_back(platform("Components", component, s.Components[component], "sim"));
    // Database is bound on its own because its default differs from the other components'.
    t.push_back(platform("Components", "Database", s.Components["Database"], "sqlite"));

    t.push_back(platform("Print", "Printer", s.Printer, ""));
    t.push_back(platform("Print", "PdfFolder", s.PdfFolder, "Qorm/Tessano/Tickets", E::UnderDataHome));

    // These entries point into ij, not s; the CSettings constructor skips this group, so it never
    // applies these defaults.
    t.push_back(ink("BarCode Option", "BarCodeOption", &ij.BarCodeOption, 1));
    t.push_back(ink("BarCode Height", "BarCodeHeight", &ij.BarCodeHeight, 100));
    t.push_back(ink("BarCode Weight", "BarCodeWeight", &ij.BarCodeWeight, 1));
    t.push_back(ink("Text Distance", "TextDistance", &ij.TextDistance, 10));
    // PlateSpeed is the only int16_t field here, so this entry takes the int16_t* alternative and
    // its default is narrowed by applyDefault's cast.
    t.push_back(ink("Plate Speed", "PlateSpeed", &ij.PlateSpeed, 10));
    t.push_back(ink("Print Delay", "PrintDelay", &ij.PrintDelay, 10));
    t.push_back(ink("BarCode Length", "BarCodeLength", &ij.BarCodeLength, 3));
    t.push_back(ink("Sprühkopf", "SprayHead", &ij.SprayHead, 0));

    t.push_back(platform("Label", "TcpHost", s.LabelTcpHost, ""));
    // platformNum is the numeric form of platform: the empty text default is unused, and
    // OnlyWhenAbsent is always set.
    t.push_back(platformNum("Label", "TcpPort", s.LabelTcpPort, 9100));
    t.push_back(platformNum("Label", "Dpi", s.LabelDpi, 203));
    t.push_back(platform("Label", "PngFolder", s.LabelPngFolder, ""));

    // Kept by hand like "Serial" and "Components": the station writes only missing keys.
    const auto modbusText = [&t](const char* key, const char* name, std::string& field, const char* def) {
        // Unlike platform, these entries take a separate name, e.g. key "PLC Host" with name
        // PlcHost.
        t.push_back({Group::Platform, "Modbus", key, name, &field, 0, def, E::OnlyWhenAbsent, nullptr});
    };
    const auto modbusNum = [&t](const char* key, const char* name, int& field, int def) {
        t.push_back({Group::Platform, "Modbus", key, name, &field, def, "", E::OnlyWhenAbsent, nullptr});
    };
    modbusText("PLC Host", "PlcHost", s.PlcHost, "192.168.10.30");
    modbusNum("PLC Port", "PlcPort", s.PlcPort, 502);
    modbusNum("PLC Unit", "PlcUnit", s.PlcUnit, 1);
    modbusNum("Poll ms", "PollMs", s.PollMs, 20);
    modbusNum("Timeout ms", "TimeoutMs", s.TimeoutMs, 500);
    modbusText("IO Host", "IoHost", s.IoHost, "192.168.10.31");
    modbusNum("IO Port", "IoPort", s.IoPort, 502);
    modbusNum("IO Unit", "IoUnit", s.IoUnit, 1);
    // Each coil and input gets its own default address: coils 0, 1 and 2, inputs 0 and 1.
    modbusNum("Run Coil", "RunCoil", s.RunCoil, 0);
    modbusNum("Halt Coil", "HaltCoil", s.HaltCoil, 1);
    modbusNum("M600 Trigger Coil", "M600TriggerCoil", s.M600TriggerCoil, 2);
    modbusNum("Running Input", "RunningInput", s.RunningInput, 0);
    modbusNum("Trigger Input", "TriggerInput", s.TriggerInput, 1);
    // Each returned entry keeps pointers into s and ij, not copies of their values.
    return t;
}

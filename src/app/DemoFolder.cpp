#include "DemoFolder.h"

#include "DemoData.h"
#include "LinxMessages.h"
#include "SettingsIo.h"
#include "SettingsStore.h"
#include "SqliteDatabase.h"

#include <QDir>
#include <QFileInfo>

DemoFolder::DemoFolder(const QString& path)
    : root(QFileInfo(path.isEmpty() ? defaultPath() : path).absoluteFilePath())
{
}

QString DemoFolder::defaultPath()
{
    return dataHome() + QStringLiteral("/Qorm/Tessano/demo");
}

QString DemoFolder::databaseName()
{
    return QStringLiteral("BARCODE");
}

QString DemoFolder::settingsFile() const { return root + QStringLiteral("/Tessano.ini"); }
QString DemoFolder::stateFile() const { return root + QStringLiteral("/Tessano.tsn"); }
QString DemoFolder::ticketFolder() const { return root + QStringLiteral("/Tickets"); }
QString DemoFolder::labelFolder() const { return root + QStringLiteral("/Labels"); }
QString DemoFolder::databaseFolder() const { return root + QStringLiteral("/db"); }
QString DemoFolder::screenshotFile() const { return root + QStringLiteral("/station.png"); }
QString DemoFolder::codeClockFile() const { return root + QStringLiteral("/Codezeit.txt"); }

QString DemoFolder::prepareSettings(const CommandLine::Demo& demo) const
{
    const bool labels = demo.marking == CommandLine::DemoMarking::Label;
    const bool centralServer = demo.server;
    const bool direct = demo.line == CommandLine::DemoLineKind::Direct;
    for (const QString& folder : {root, ticketFolder(), databaseFolder()}) {
        if (!QDir().mkpath(folder))
            return QStringLiteral("Kann den Ordner '%1' nicht anlegen.").arg(folder);
    }
    SettingsStore store(settingsFile());
    if (QString error = store.reload(); !error.isEmpty())
        return error;
    // A plain scanner-fed packing machine with an M600 inkjet, or with a label printer and
    // no inkjet, whose machine runs through the I/O board; every device simulated, so the
    // line simulator can drive them.
    const auto number = [&store](const char* section, const char* key, int value) {
        store.writeInt(QString::fromUtf8(section), QString::fromUtf8(key), value);
    };
    const auto text = [&store](const char* section, const char* key, const QString& value) {
        store.writeText(QString::fromUtf8(section), QString::fromUtf8(key), value);
    };
    number("Ports", "ScannerPort", 1);
    number("Ports", "InkJetPort", labels ? 0 : 2);  // the simulated M600 initialises only on a port
    number("Ports", "MS10Port", 3);    // the hand scanner of "Barcode eingeben"
    number("Ports", "EtiketPort", labels ? 4 : 0);
    // Direct packing: the PLC announces the jobs and reports every package ("Inline").
    number("Flags", "AppType", direct ? 2 : 0);
    number("Ports", "SimaticPort", direct ? 1 : 0);
    number("Flags", "Ableger2", 0);
    number("Flags", "RelaisType", 2);
    number("Flags", "UseCheckSum", 1);
    number("Flags", "ZebraDrucker", labels ? 1 : 0);
    number("Scanner", "Input from scanner", direct ? 0 : 1);
    number("Printers", "Inkjet Type", labels ? 0 : 2);
    // One label per package; the store's default is a run of 99.
    if (labels)
        number("Printers", "Zebra PrintCount", 1);
    number("Network", "Use IPTalk", centralServer ? 1 : 0);
    text("Network", "DefaultDB", databaseName());
    if (centralServer)
        text("Network", "RemoteIP", QStringLiteral("127.0.0.1"));
    text("Paths", "Save Path", stateFile());
    text("Print", "Printer", QString());
    text("Print", "PdfFolder", ticketFolder());
    text("Label", "PngFolder", labelFolder());
    for (const char* component : {"Scanner", "Simatic", "M600", "Zebra", "Relais", "Apci", "IPTalk"})
        text("Components", component, QStringLiteral("sim"));
    if (centralServer)
        text("Components", "IPTalk", QStringLiteral("tcp"));
    text("Components", "Database", QStringLiteral("sqlite"));
    // The inkjet's message texts beside the settings, so that the demo starts without asking.
    const QString linxFile = LinxMessages::filePathIn(root);
    if (!QFileInfo::exists(linxFile) && !LinxMessages::WriteDefaultFile(linxFile))
        return QStringLiteral("Kann die Datei '%1' nicht anlegen.").arg(linxFile);
    return store.commit();
}

QString DemoFolder::prepareDatabase(const ClockPort& clock) const
{
    SqliteDatabase db(databaseFolder(), &clock);
    db.SetDatabaseName(databaseName());
    if (db.OpenDirect(true) != IDatabase::StatusConnected)
        return db.LastError();
    // Both steps leave a set-up database as it is; a run broken off halfway is completed.
    if (!db.InitSchema())
        return QStringLiteral("Tabellen konnten nicht angelegt werden: %1").arg(db.LastError());
    std::vector<int32_t> jobs;
    if (!db.ReadJobNumbers(1, jobs))
        return db.LastError();
    if (jobs.empty() && !DemoData::Fill(db, clock))
        return QStringLiteral("Demodaten konnten nicht geschrieben werden: %1").arg(db.LastError());
    return {};
}

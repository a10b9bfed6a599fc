#pragma once
// Everything the production controller is handed by the application object: the
// settings it reads and changes, the ports it talks through and what it needs to bind the
// device and database components. No singletons: the application builds this once.
#include "DeviceContext.h"
#include "ServerWindow.h"

#include <QString>

#include <functional>
#include <memory>

class CSettings;
struct InkJetParams;
class FormModel;
class OperatorUi;
class FramePort;
class TimerPort;
class ClockPort;
class CTessanoDoc;
class IDatabase;
class PrintPort;

struct StationContext {
    CSettings& settings;
    InkJetParams& inkJetParams;
    bool& emergencyMode;          // application-wide emergency mode ("NOTFALLMODUS")
    FormModel& form;
    OperatorUi& ui;
    FramePort* frame = nullptr;   // null: the form has no main frame
    TimerPort& timers;
    ClockPort& clock;
    CTessanoDoc& doc;
    // Component binding: the plugin folder and what implementations get when created
    // (its timers default to `timers`). The implementations come from section
    // "Components" of the settings.
    QString pluginDir;
    DeviceContext devices;
    // The database implementation named in the settings, or null (then unbound).
    std::function<std::unique_ptr<IDatabase>()> createDatabase;
    // Writes the main sections of the settings store (barcode source changed).
    std::function<void()> saveSettings;
    // Writes the main sections and the inkjet section (administrator form saved).
    std::function<void()> saveAllSettings;
    // Ends the program with the exit code (the database's status -2). Null: the event loop
    // is left with it.
    std::function<void(int code)> exitProgram = {};
    // The station's working folder, where the local article lists lie. Empty: the current
    // directory.
    QString workingDir = {};
    // The folder of the settings file, where the Linx message texts lie. Empty: the current
    // directory.
    QString configDir = {};
    // Creates the IP server window. Null, or a null window: it cannot be created, and the
    // database is connected without the server.
    ServerWindowFactory createServerWindow = {};
    // The printer, its dialog, the preview and the PDF folder. Null: nothing can be printed.
    PrintPort* printPort = nullptr;
};

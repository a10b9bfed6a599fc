#pragma once
// What the station was asked to do on its command line. Windows-style switches ("-RegServer",
// "/regserver", any letter case) are kept for the registration and server switches; a
// leading slash counts as a switch only for those names, so absolute paths stay file names.
#include <QString>
#include <QStringList>

#include <optional>

class CommandLine {
public:
    enum class Registration { None, Register, Unregister };
    // "--help" (or "-h", "-?") and "--version": answered on standard output before anything
    // of the station starts, not even the application object.
    enum class Info { None, Help, Version };

    static CommandLine parse(const QStringList& arguments);  // arguments[0] is the program

    // The process's exit codes, which the service unit and scripts rely on.
    enum ExitCode {
        ExitOk = 0,            // ended normally (window closed, asked to end, switch done)
        ExitFailure = 1,       // could not start or do what a switch asked
        ExitAlreadyRunning = 3 // another station runs for this user: nothing was started
    };

    Registration registration() const { return registrationSwitch; }
    Info info() const { return infoRequest; }
    static QString usageText();
    static QString versionText();
    // "Embedding" or "Automation": start without a window.
    bool embedded() const { return embeddedSwitch; }
    // A document to open instead of a new one (first plain argument).
    QString documentPath() const { return document; }
    // "--config FILE" or "--config=FILE"; empty when not given.
    QString configPath() const { return config; }
    // A problem with the arguments (for example "--config" without a file); empty when fine.
    QString error() const { return problem; }

    // "--demo": the station on its demo folder with the simulated line running.
    // How its packages are marked ("--demo-marking"): by the M600 inkjet, or on a station
    // without inkjet by labels of the label printer.
    enum class DemoMarking { Inkjet, Label };
    // Where its packages come from ("--demo-line"): a scanner-fed line, or a direct-packing
    // line whose PLC reports every package, stack and full pallet.
    enum class DemoLineKind { Scanner, Direct };
    struct Demo {
        bool enabled = false;
        QString folder;   // "--demo-dir DIR"; empty: the default demo folder
        int paceMs = 0;   // "--demo-pace MS" (1..60000); 0: the demo's own pace
        int pallets = -1; // "--demo-pallets N" (0 = without end, up to 10000); -1: default
        int seconds = 0;  // "--demo-seconds S" (1..86400): quit after S seconds; 0: run on
        bool server = false;  // "--demo-server": the database name comes from a central server on 127.0.0.1
        DemoMarking marking = DemoMarking::Inkjet;  // "--demo-marking inkjet|label"
        DemoLineKind line = DemoLineKind::Scanner;  // "--demo-line scanner|direct"
        // Aids of the crash test (scripts/crash-test.sh), nothing an operator uses:
        QString ackLog;          // "--demo-ack-log FILE": one line per package once it is on disk
        int crashAfterHandOver = 0;  // "--demo-crash-after-handover N": SIGKILL after the N-th
                                     // pallet the database took; 0: never
    };
    const Demo& demo() const { return demoRun; }

private:
    Registration registrationSwitch = Registration::None;
    Info infoRequest = Info::None;
    bool embeddedSwitch = false;
    QString document;
    QString config;
    QString problem;
    Demo demoRun;
};

#pragma once
// The folder of a demonstration run: its settings file (simulated devices on every port,
// the I/O board as relay, the M600 inkjet or the label printer, the embedded database),
// state file, ticket PDFs, label pictures, database files and the screenshot of the window.
// Preparing it writes the demo settings and creates and fills the demo database when it is
// missing.
#include "CommandLine.h"

#include <QString>

class ClockPort;

class DemoFolder {
public:
    // `path` empty: defaultPath().
    explicit DemoFolder(const QString& path);

    // $XDG_DATA_HOME/Qorm/Tessano/demo
    static QString defaultPath();
    // The database the demo settings name.
    static QString databaseName();

    QString path() const { return root; }
    QString settingsFile() const;
    QString stateFile() const;
    QString ticketFolder() const;
    QString labelFolder() const;  // pictures of the simulated label printer's labels
    QString databaseFolder() const;
    QString screenshotFile() const;
    // The first quarter hour the demo line has not printed into a code yet.
    QString codeClockFile() const;

    // Creates the folders and writes the demo's keys into the settings file for the demo the
    // command line asks for: how the station marks its packages, and whether it asks the
    // central server on 127.0.0.1 for its database over TCP. Other keys in the file stay.
    // Puts the Linx message texts beside it when they are missing. Returns the error text,
    // empty on success.
    QString prepareSettings(const CommandLine::Demo& demo = {}) const;
    // Creates the demo database with its tables, and its demo rows when it has no job yet.
    // Returns the error text, empty on success.
    QString prepareDatabase(const ClockPort& clock) const;

private:
    QString root;
};

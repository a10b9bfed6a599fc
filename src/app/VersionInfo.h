#pragma once
// The program's version data (product name, versions, legal notice, comments), fixed at
// build time from the project's version; the about box shows it.
#include <QString>

struct VersionInfo {
    QString productName;
    QString fileVersion;
    QString productVersion;
    QString legalCopyright;
    QString comments;

    static VersionInfo ofProgram();

    // "++++ <product> <file version> ++++"
    QString headline() const;
    // "Info about <product>, Version <product version with ", " as ".">"
    QString aboutTitle() const;
    // The comments with every "-" and "," on a line of its own.
    QString commentLines() const;
};

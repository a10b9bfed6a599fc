/*
 * Fills the program's version record from constants fixed at build time and formats it for display
 * as a banner line, an about-box title and the comments split into lines. The build must define
 * the version macro, or compilation stops.
 */
#include "VersionInfo.h"

#ifndef TESSANO_VERSION
#error "TESSANO_VERSION comes from the build"
#endif

VersionInfo VersionInfo::ofProgram()
{
    VersionInfo info;
    info.productName = QStringLiteral("Tessano");
    info.fileVersion = QStringLiteral(TESSANO_VERSION);
    info.productVersion = QStringLiteral(TESSANO_VERSION);
    info.legalCopyright = QStringLiteral("Copyright © Qorm");
    info.comments = QStringLiteral(
        "Stationssteuerung der Verpackungsmaschine,Barcodeerfassung und Prüfung,"
        "Kennzeichnung über InkJet oder Etikett,Palettenzettel,Anbindung der Produktionsdatenbank");
    return info;
}

QString VersionInfo::headline() const
{
    return QStringLiteral("++++ %1 %2 ++++").arg(productName, fileVersion);
}

QString VersionInfo::aboutTitle() const
{
    QString version = productVersion;
    // Turns a comma-separated version such as "1, 4, 2" into "1.4.2". A dotted version passes
    // through unchanged.
    version.replace(QLatin1String(", "), QLatin1String("."));
    return QStringLiteral("Info about %1, Version %2").arg(productName, version);
}

QString VersionInfo::commentLines() const
{
    QString lines = comments;
    // The comments in ofProgram use commas as line breaks, so "A,B" becomes two lines.
    lines.replace(QLatin1Char('-'), QLatin1Char('\n'));
    lines.replace(QLatin1Char(','), QLatin1Char('\n'));
    return lines;
}

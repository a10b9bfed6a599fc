#pragma once
// Makes the station known to the desktop: an application entry and the document type for
// ".tsn" files (shared MIME info), below the user's data folder. Removing takes away only
// the files it wrote.
#include <QString>

class DesktopRegistration {
public:
    static constexpr const char* kMimeType = "application/x-tessano";

    // dataHome: the user's data folder ($XDG_DATA_HOME); executable: absolute program path.
    DesktopRegistration(QString dataHome, QString executable);

    // Both return an empty text on success, else what went wrong.
    QString install() const;
    QString uninstall() const;

    QString desktopFilePath() const;
    QString mimeFilePath() const;
    QString iconFilePath() const;

    // The Exec line of the desktop entry; empty when the path cannot be written there.
    static QString execLine(const QString& executable);
    // The files' contents, shared with the package build: the desktop entry for
    // `executable` (empty when execLine() is), the MIME type, the icon as PNG.
    static QString desktopEntry(const QString& executable);
    static QByteArray mimeInfo();
    static QByteArray iconPng(int size);

private:
    void refreshCaches() const;

    QString dataHome;
    QString executable;
};

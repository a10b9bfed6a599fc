#pragma once
// The production document: the state file (and its backup) holding one stack list.
// Format: the version line "Tessano Version 1.0 \r\n", then the list block of CPrintList.
#include "CPrintList.h"

#include <QString>
#include <functional>

class CTessanoDoc {
public:
    static constexpr const char* kVersionLine = "Tessano Version 1.0 \r\n";

    // Receives the German message of a load or save failure.
    using ReportFn = std::function<void(const QString& message)>;

    explicit CTessanoDoc(ReportFn report = {});

    // Document title: "<text> -  EXT".
    void SetTitle(const QString& text);
    QString GetTitle() const { return title; }

    // The document's path changes only here: saving or loading a file does not change it.
    void SetPathName(const QString& path) { pathName = path; }
    QString GetPathName() const { return pathName; }

    // Backup path: every ".tsn" replaced by ".bak"; without ".tsn", ".bak" is appended.
    static QString BackupPath(const QString& savePath);

    // How reading a file went.
    enum class ReadResult {
        Loaded,      // the whole file is one list block after the version line
        Missing,     // no file there
        Unreadable,  // not a regular file, too large, or an I/O error
        Damaged,     // the content is not a list, or the list does not end where the file ends
    };

    // Writes the version line and the list block (only the version line when list is null).
    // Crash-safe: a sidecar in the same folder is flushed and swapped with the old file,
    // then the folder is flushed. On failure the old file stays and the German message is
    // reported, or handed to `error` when one is given.
    bool Save(const QString& path, CPrintList* list, QString* error = nullptr);
    // Reads a file written by Save; `list` changes only when Loaded. Reports nothing.
    ReadResult Read(const QString& path, CPrintList& list) const;
    // Read, reporting every failure but a missing file ("Fehler beim Öffnen des Dokuments.").
    bool Load(const QString& path, CPrintList& list);
    // Hands a message to the document's reporter.
    void Report(const QString& message) const;

    static QString OpenFailedText();

    // The file content in memory, for tools and tests.
    static std::string Encode(CPrintList& list);
    // Parses file content; returns the list's load result (data after the first line feed).
    static CPrintList::LoadResult Decode(const std::string& bytes, CPrintList& list,
                                         std::string* versionLine = nullptr);

private:
    ReportFn report;
    QString title;
    QString pathName;
};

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

    void SetPathName(const QString& path) { pathName = path; }
    QString GetPathName() const { return pathName; }

    // Backup path: every ".tsn" replaced by ".bak"; without ".tsn", ".bak" is appended.
    static QString BackupPath(const QString& savePath);

    // Writes the version line and the list block (only the version line when list is null).
    // Crash-safe: temporary file in the same folder, flushed, renamed over the old file, then
    // the folder flushed. Returns false and reports on failure; the old file stays.
    bool Save(const QString& path, CPrintList* list);
    // Reads a file written by Save. A missing file is silent (returns false, list unchanged).
    bool Load(const QString& path, CPrintList& list);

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

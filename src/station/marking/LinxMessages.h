#pragma once
// The texts of the Linx 6000 inkjet's 23 message bits, kept in the text file "DirivErr.txt"
// so that a station can word them itself. Entry i is the text of message bit i: bits 0-7 of
// the printer's first message byte are entries 0-7, of the second 8-15, bits 0-6 of the
// third 16-22. The file lies in the folder the station is given (beside the settings file),
// not in whatever directory the program happened to be started from.
#include <QString>

#include <array>

class OperatorUi;

class LinxMessages {
public:
    static constexpr int kCount = 23;
    // An entry holds at most this many characters; the rest of a longer line is cut off, so
    // a long line never spills into the next entry.
    static constexpr int kMaxLength = 99;
    static constexpr const char* kFileName = "DirivErr.txt";

    // folder: where the file lies; empty means the current directory.
    LinxMessages(OperatorUi& ui, QString folder);

    // Reads the file the first time it is called in a run; later calls do nothing. Missing
    // lines take their default texts. A file that cannot be opened is offered to be created
    // with the defaults; either way the table holds the defaults then.
    void Load();
    // Writes the 23 default texts, one per line (CR LF). False when the file cannot be
    // written; nothing is reported then.
    bool WriteFile() const;
    static bool WriteDefaultFile(const QString& path);
    // The file in `folder` (empty: the current directory).
    static QString filePathIn(const QString& folder);

    bool loaded() const { return isLoaded; }
    // The text of message bit `bit` (0..22); empty for any other bit.
    QString text(int bit) const;
    QString filePath() const;

    static const std::array<const char*, kCount>& defaultTexts();

private:
    void takeDefaults(int from);

    OperatorUi& ui;
    QString folder;
    std::array<QString, kCount> table;
    bool isLoaded = false;
};

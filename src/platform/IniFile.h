#pragma once
// An INI file read and written by us, so that sections and keys stay literal (blanks,
// umlauts and case as written, UTF-8) and a hand-edited file keeps its order, its comments
// and any keys we do not know. Lookups are exact and case-sensitive; of duplicate keys the
// last one wins. Lines we cannot read are kept as they are and otherwise ignored.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class IniFile {
public:
    // A settings file is a few kilobytes; these bound what a broken file can cost.
    static constexpr qsizetype kMaxFileBytes = 256 * 1024;
    static constexpr qsizetype kMaxLineChars = 4096; // longer lines are kept but not read

    // Replaces the content with `bytes`. Fails (content emptied) only when the input is
    // larger than kMaxFileBytes; returns the error text, empty on success.
    QString parse(QByteArrayView bytes);
    // Reads `path`; a missing file is an empty document. Returns the error text.
    QString load(const QString& path);
    // The document as UTF-8 text, one line per line, each ending in '\n'.
    QByteArray toBytes() const;
    // Writes atomically with mode 0600, creating the folder. Returns the error text.
    QString save(const QString& path) const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    bool contains(const QString& section, const QString& key) const { return value(section, key).has_value(); }
    // Sets the last occurrence of the key, or adds it at the end of its section (the
    // section is appended when missing). Values are one line: line breaks become blanks and
    // surrounding blanks are dropped, as reading would. Returns whether the document
    // changed; a key or section the file cannot hold (empty key, '=', line breaks, ...)
    // changes nothing.
    bool setValue(const QString& section, const QString& key, const QString& value);

    QStringList sections() const;                      // each once, in file order
    QStringList keys(const QString& section) const;    // each once, in file order

    bool operator==(const IniFile& other) const = default;

private:
    struct Line {
        enum class Kind { Other, Section, Entry } kind = Kind::Other;
        QString text;    // the line as read or written
        QString section; // Section: its name; Entry: the section it belongs to
        QString key;
        QString value;
        bool operator==(const Line&) const = default;
    };
    static Line readLine(const QString& text, const QString& currentSection);
    std::optional<std::size_t> find(const QString& section, const QString& key) const;

    std::vector<Line> lines;
};

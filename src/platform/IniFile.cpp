/*
 * Holds an INI file as a list of lines that keep their own text, so a load, some setValue calls
 * and a save give back every comment and untouched line as it was. parse splits the bytes into
 * lines, classifies each with readLine and carries the current section forward. toBytes joins the
 * stored texts, and save writes them through QSaveFile. Lookups scan from the end, so a key given
 * twice in a section reads as its later line. setValue rewrites an existing entry in place or
 * inserts a new one after the section's last entry.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {
bool isOneLine(const QString& s)
{
    return !s.contains(u'\n') && !s.contains(u'\r');
}

// A section name or key that reads back as itself once written.
bool validSection(const QString& s)
{
    // The 2 is for the brackets: the header line must itself fit kMaxLineChars. An empty name
    // passes and stands for the keys before any header.
    return isOneLine(s) && s == s.trimmed() && s.size() + 2 <= IniFile::kMaxLineChars;
}

bool validKey(const QString& k)
{
    // Each refused form would read back as something else: '=' would split the key, a leading '['
    // makes a header, ';' or '#' a comment, and a leading byte order mark on the first line would
    // be stripped by parse.
    return !k.isEmpty() && isOneLine(k) && k == k.trimmed() && !k.contains(u'=')
           && !k.startsWith(u'[') && !k.startsWith(u';') && !k.startsWith(u'#')
           && !k.startsWith(QChar(0xFEFF));
}
} // namespace

// Lines that are too long, blank, comments, or have no key stay Other: kept and written back,
// never read as settings.
IniFile::Line IniFile::readLine(const QString& text, const QString& currentSection)
{
    Line line;
    line.text = text;
    if (text.size() > kMaxLineChars)
        return line;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
        return line;
    if (t.startsWith(u'[')) {
        // Only a trimmed line ending in ']' is a header, so "[a] ; note" stays Other; "[ Net ]"
        // gives the section "Net".
        if (t.size() >= 2 && t.endsWith(u']')) {
            line.kind = Line::Kind::Section;
            line.section = t.sliced(1, t.size() - 2).trimmed();
        }
        return line;
    }
    // Only the first '=' splits: " host = a=b " gives the key "host" and the value "a=b". eq is -1
    // with no '=' and 0 with an empty key.
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return line; // no key: not a line we understand
    line.kind = Line::Kind::Entry;
    line.section = currentSection;
    line.key = t.first(eq).trimmed();
    line.value = t.sliced(eq + 1).trimmed();
    return line;
}

// The list is emptied first, so a file over the limit yields no settings at all rather than some
// of them.
QString IniFile::parse(QByteArrayView bytes)
{
    lines.clear();
    if (bytes.size() > kMaxFileBytes)
        return QStringLiteral("Die Datei ist größer als %1 Bytes.").arg(kMaxFileBytes);
    const QByteArrayView bom("\xEF\xBB\xBF", 3);
    // Every byte order mark at the very start is removed, however many there are.
    while (bytes.startsWith(bom))
        bytes = bytes.sliced(3);

    const QString text = QString::fromUtf8(bytes);
    QString section; // keys before the first header belong to the section ""
    // A final newline ends the loop without an empty line, so "a\n" becomes one line and toBytes
    // gives back the same bytes. A file without one gains it, and CRLF endings come back as LF.
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QString raw = text.sliced(start, end - start);
        while (raw.endsWith(u'\r'))
            raw.chop(1);
        Line line = readLine(raw, section);
        if (line.kind == Line::Kind::Section)
            section = line.section;
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return {};
}

QString IniFile::load(const QString& path)
{
    lines.clear();
    QFile file(path);
    // A missing file is no error and leaves no lines; the first save creates it.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Die Einstellungsdatei %1 kann nicht gelesen werden: %2").arg(path, file.errorString());
    // Read one byte more than allowed, so a device or a growing file cannot make us read on.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("Die Einstellungsdatei %1 kann nicht gelesen werden: %2").arg(path, file.errorString());
    // With at most kMaxFileBytes + 1 bytes read, parse's size check refuses any file over the
    // limit.
    const QString error = parse(bytes);
    if (!error.isEmpty())
        return QStringLiteral("Die Einstellungsdatei %1 kann nicht gelesen werden: %2").arg(path, error);
    return {};
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    for (const Line& line : lines) {
        out += line.text.toUtf8();
        out += '\n';
    }
    return out;
}

QString IniFile::save(const QString& path) const
{
    const auto fail = [&path](const QString& why) {
        return QStringLiteral("Die Einstellungsdatei %1 kann nicht geschrieben werden: %2").arg(path, why);
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(folder));

    // QSaveFile writes elsewhere and replaces the file only at commit, so every failing step
    // leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // Passwords live in here: owner only, whatever the old file or the umask allowed.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return fail(file.errorString());
    }
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return {};
}

std::optional<std::size_t> IniFile::find(const QString& section, const QString& key) const
{
    // From the end: of two matching lines, the later one is found, read and rewritten.
    for (std::size_t i = lines.size(); i-- > 0;) {
        const Line& l = lines[i];
        if (l.kind == Line::Kind::Entry && l.key == key && l.section == section)
            return i;
    }
    return std::nullopt;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    if (const auto i = find(section, key))
        return lines[*i].value;
    return std::nullopt;
}

// Returns whether the lines changed: false for a section or key that would not read back, a line
// over kMaxLineChars, or a value already stored.
bool IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    if (!validSection(section) || !validKey(key))
        return false;
    QString v = value;
    // Line breaks become spaces and the ends are trimmed, as readLine would trim them, so the
    // stored value is what a reload yields.
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    v = v.trimmed();
    // The check counts the '=' between key and value, because readLine ignores any longer line.
    if (key.size() + 1 + v.size() > kMaxLineChars)
        return false;

    Line entry;
    entry.kind = Line::Kind::Entry;
    entry.text = key + u'=' + v;
    entry.section = section;
    entry.key = key;
    entry.value = v;

    if (const auto i = find(section, key)) {
        if (lines[*i].value == v)
            return false; // keep the line as the administrator wrote it
        lines[*i] = std::move(entry);
        return true;
    }

    // New keys go after the last key of the section's last occurrence.
    std::optional<std::size_t> header;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Line::Kind::Section && lines[i].section == section)
            header = i;
    // With "[A]", "x=1", "; note", "[B]", a new key of A goes right after "x=1", before the
    // comment; under a header with no entries it goes right after the header.
    if (header || section.isEmpty()) {
        const std::size_t start = header ? *header + 1 : 0;
        std::size_t at = start;
        for (std::size_t j = start; j < lines.size() && lines[j].kind != Line::Kind::Section; ++j)
            if (lines[j].kind == Line::Kind::Entry)
                at = j + 1;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
        return true;
    }

    if (!lines.empty() && !lines.back().text.trimmed().isEmpty())
        lines.push_back(Line{}); // a blank line between sections, for the reader
    // Only a named section gets here, since "" is placed at the start when it has no header.
    Line head;
    head.kind = Line::Kind::Section;
    head.text = u'[' + section + u']';
    head.section = section;
    lines.push_back(std::move(head));
    lines.push_back(std::move(entry));
    return true;
}

// Names in order of first appearance, each once even when its header repeats; "" is listed when
// entries come before the first header.
QStringList IniFile::sections() const
{
    QStringList out;
    QSet<QString> seen;
    for (const Line& l : lines)
        if (l.kind != Line::Kind::Other && !seen.contains(l.section)) {
            seen.insert(l.section);
            out.append(l.section);
        }
    return out;
}

// Keys in order of first appearance; a key given twice is listed once.
QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    QSet<QString> seen;
    for (const Line& l : lines)
        if (l.kind == Line::Kind::Entry && l.section == section && !seen.contains(l.key)) {
            seen.insert(l.key);
            out.append(l.key);
        }
    return out;
}

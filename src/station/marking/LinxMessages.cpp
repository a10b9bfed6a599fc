/*
 * Keeps the texts of 23 inkjet message bits, filled once per run from a text file in the station's
 * folder and completed with built-in defaults. Load reads one line per entry through readLine,
 * which strips line ends and drops the tail of an overlong line so that each file line maps to
 * exactly one entry. Each line then goes through decode, which accepts UTF-8 and falls back to
 * Latin-1. Entries past the last line read take their defaults. WriteDefaultFile writes through
 * QSaveFile, so the file on disk is replaced only when commit succeeds.
 */
#include "LinxMessages.h"

#include "OperatorUi.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace {

// The index is the message bit, and WriteDefaultFile writes the entries in this order, so line i
// of a fresh file holds the text of bit i.
constexpr std::array<const char*, LinxMessages::kCount> kDefaults = {
    "00 TOF Justierungsfehler",
    "01 Strahl nicht richtig abgeschlaltet",
    "02 Produktionsgeschwindigkeit",
    "03 Tinte leer",
    "04 Lösungsmittel leer",
    "05 Print go / Remote data",
    "06 Service ist fällig",
    "07 Druckerdeckel ist offen",
    "08 Druckkopf nicht eingepaßt",
    "09 Neuer Druckkopf eingepaßt",
    "10 Kalibrierungbereich fehlerhaft",
    "11 Unbekannter Fehler",
    "12 Druck zu niedrig",
    "13 Modulationsfehler",
    "14 Übergeschwindigkeit bei variablen Daten",
    "15 Standard Sprache",
    "16 Speicherfehler",
    "17 Speicher korrupt",
    "18 Keine Nachricht im Speicher",
    "19 TOF Bereichsunterschreitung",
    "20 TOF Berechsüberschreitung",
    "21 Ungültiger Tastaturtreiber",
    "22 Speichermedium korrupt",
};

// More than any entry can keep, however the text is encoded; the rest of the line is
// skipped unread.
constexpr qint64 kLineChunk = 4096;

// One line without its line end, or nothing at the end of the file.
std::optional<QByteArray> readLine(QFile& file)
{
    if (file.atEnd())
        return std::nullopt;
    // Only this first chunk of at most 4096 bytes is returned; Load then cuts it to 99 characters.
    QByteArray line = file.readLine(kLineChunk);
    bool complete = line.endsWith('\n');
    // The rest of a line longer than one chunk is read and thrown away, up to its newline or the
    // end of the file, so the next call starts on the next line.
    while (!complete && !file.atEnd()) {
        const QByteArray rest = file.readLine(kLineChunk);
        if (rest.isEmpty())
            break;
        complete = rest.endsWith('\n');
    }
    // Both LF and CR are stripped, so the CR LF lines written by WriteDefaultFile give texts
    // without a trailing CR.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The file is written as UTF-8; one carried over from an older station is ANSI.
QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // A single invalid UTF-8 sequence makes the whole line Latin-1; a line is never decoded partly
    // one way and partly the other.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

LinxMessages::LinxMessages(OperatorUi& operatorUi, QString dir) : ui(operatorUi), folder(std::move(dir)) {}

const std::array<const char*, LinxMessages::kCount>& LinxMessages::defaultTexts()
{
    return kDefaults;
}

QString LinxMessages::filePathIn(const QString& folder)
{
    const QString name = QString::fromLatin1(kFileName);
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QString LinxMessages::filePath() const
{
    return filePathIn(folder);
}

QString LinxMessages::text(int bit) const
{
    if (bit < 0 || bit >= kCount)
        return {};
    return table[static_cast<std::size_t>(bit)];
}

void LinxMessages::takeDefaults(int from)
{
    for (int i = from; i < kCount; ++i)
        table[static_cast<std::size_t>(i)] = QString::fromUtf8(kDefaults[static_cast<std::size_t>(i)]);
}

void LinxMessages::Load()
{
    if (isLoaded)
        return;
    // The flag is set before the file is opened, so a failed open and the question to the operator
    // also happen only once per run.
    isLoaded = true;

    QFile file(filePath());
    if (file.open(QIODevice::ReadOnly)) {
        int i = 0;
        for (; i < kCount; ++i) {
            const std::optional<QByteArray> line = readLine(file);
            if (!line)
                break;
            table[static_cast<std::size_t>(i)] = decode(*line).left(kMaxLength);
        }
        // i is the number of lines read; for example, a file of 20 lines leaves entries 20 to 22
        // with their defaults.
        takeDefaults(i);
        return;
    }

    const int answer = ui.messageBox(
        QStringLiteral("Fehler beim initilisieren der Inkjetmeldungen\nSoll die Datei neu erzeugt werden"),
        QStringLiteral("Datei: %1 nicht gefunden").arg(QString::fromLatin1(kFileName)),
        msgbox::Question | msgbox::YesNo);
    // The table takes the defaults even if the operator says no or the write fails; WriteFile's
    // result is not checked.
    if (answer == msgbox::IdYes)
        WriteFile();
    takeDefaults(0);
}

bool LinxMessages::WriteFile() const
{
    return WriteDefaultFile(filePath());
}

bool LinxMessages::WriteDefaultFile(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const char* text : kDefaults) {
        file.write(text);
        file.write("\r\n");
    }
    return file.commit();
}

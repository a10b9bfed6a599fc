#include "ArticleLists.h"

#include "FixedText.h"
#include "OperatorUi.h"

#include <QDir>
#include <QFile>

#include <string>
#include <string_view>

namespace {

// Columns counted from 1; columns beyond the end of the line give an empty text.
std::string_view columns(std::string_view line, std::size_t first, std::size_t count)
{
    if (line.size() < first)
        return {};
    return line.substr(first - 1, count);
}

// atoi on the first five columns: leading blanks, an optional sign, then digits up to the
// first other character; no digits give 0. Five columns cannot overflow.
int32_t leadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

ArticleMasterRecord parseMaster(std::string_view line)
{
    ArticleMasterRecord r;
    r.articleNumber = leadingNumber(columns(line, 1, 5));
    fixedtext::set(r.shortText, columns(line, 25, 15));
    fixedtext::set(r.longText, columns(line, 42, 31));
    return r;
}

ArticleVariantRecord parseVariant(std::string_view line)
{
    ArticleVariantRecord r;
    fixedtext::set(r.code, columns(line, 1, 3));
    // The record holds 31 characters; the rest of a longer text is cut.
    fixedtext::set(r.text, columns(line, 6, sizeof r.text - 1));
    return r;
}

} // namespace

ArticleLists::ArticleLists(OperatorUi& operatorUi, QString dir) : ui(operatorUi), folder(std::move(dir)) {}

int ArticleLists::LoadArticleMaster()
{
    return load(kMasterFile, masterList, parseMaster);
}

int ArticleLists::LoadVariants()
{
    return load(kVariantFile, variantList, parseVariant);
}

template <class Record, class Parse>
int ArticleLists::load(const char* fileName, std::vector<Record>& list, Parse parse)
{
    ui.waitCursor(true);
    list.clear();
    const QString name = QString::fromLatin1(fileName);
    QFile file(folder.isEmpty() ? name : QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ui.waitCursor(false);
        ui.messageBox(QStringLiteral("Konnte die Datei: %1 nicht öffnen!").arg(name),
                      QStringLiteral("Initialisierungsfehler"), msgbox::Stop);
        return 0;
    }

    int linesRead = 0;
    std::string piece;
    piece.reserve(kMaxPiece);
    const auto takePiece = [&] {
        ++linesRead;
        if (static_cast<int>(piece.size()) >= kMinLine) {
            std::string_view line(piece);
            if (!line.empty() && line.back() == '\n')
                line.remove_suffix(1);
            list.push_back(parse(line));
        }
        piece.clear();
    };

    // Read as a text file of the station's origin: CR LF ends a line like LF alone; a line
    // longer than a piece goes on in the next piece, which counts as a line of its own.
    char c = 0;
    while (static_cast<int>(list.size()) < kMaxRecords && file.getChar(&c)) {
        if (c == '\r') {
            char next = 0;
            if (file.peek(&next, 1) == 1 && next == '\n')
                continue;
        }
        piece.push_back(c);
        if (c == '\n' || static_cast<int>(piece.size()) == kMaxPiece)
            takePiece();
    }
    if (!piece.empty())
        takePiece();
    ui.waitCursor(false);
    return linesRead;
}

#pragma once
// The local copies of the article master ("ARTSTAM.LST") and of the article variants
// ("ARTVAR.LST"), read when the station enters emergency mode and has to pack without the
// database. Both files are plain ANSI text with fixed columns.
#include <QString>

#include <cstdint>
#include <vector>

class OperatorUi;

struct ArticleMasterRecord {
    int32_t articleNumber = 0;  // columns 1-5
    char shortText[16] = {};    // columns 25-39
    char longText[32] = {};     // columns 42-72
};

struct ArticleVariantRecord {
    char code[4] = {};          // columns 1-3
    char text[32] = {};         // column 6 to the end of the line, cut to 31 characters
};

class ArticleLists {
public:
    static constexpr const char* kMasterFile = "ARTSTAM.LST";
    static constexpr const char* kVariantFile = "ARTVAR.LST";
    // fgets-sized pieces: a longer line is read as several lines.
    static constexpr int kMaxPiece = 119;
    // Pieces of this length or shorter (line feed included) carry no record.
    static constexpr int kMinLine = 11;
    // A damaged or foreign file must not take the station's memory: reading stops here.
    static constexpr int kMaxRecords = 1'000'000;

    // folder: where the files lie; empty means the current directory.
    ArticleLists(OperatorUi& ui, QString folder = {});

    // Each empties its list and reads its file. Result: the number of lines read
    // (accepted or not); 0 when the file cannot be opened, after the operator was told.
    // At most kMaxRecords records are taken; the rest of the file is not read.
    int LoadArticleMaster();
    int LoadVariants();

    const std::vector<ArticleMasterRecord>& articles() const { return masterList; }
    const std::vector<ArticleVariantRecord>& variants() const { return variantList; }

private:
    template <class Record, class Parse>
    int load(const char* fileName, std::vector<Record>& list, Parse parse);

    OperatorUi& ui;
    QString folder;
    std::vector<ArticleMasterRecord> masterList;
    std::vector<ArticleVariantRecord> variantList;
};

#pragma once
// Where the columns, rules and boxes of the pallet ticket lie, in 0.1 mm from the top-left of
// the printable area. Everything that depends on the page size is worked out once, before the
// first block is drawn; the fixed distances are the ticket's own and never change.

struct TicketGeometry {
    static constexpr int kLeftMargin = 200;
    static constexpr int kGap = 30;
    static constexpr int kLineSpacing = 5;
    static constexpr int kModuleWidth = 50;      // barcode width per character
    static constexpr int kWideModuleWidth = 75;  // pallet number and batches: 1.5 modules a character
    static constexpr int kBarcodeHeight = 180;   // head and article; the table and boxes shrink it
    static constexpr int kLongArticleNumber = 16;  // longer numbers take the narrow big font

    int width = 0;
    int height = 0;
    int firstLine = 0;       // the title's line; the marker line and its note sit above it
    int centreLeft = 0;      // just left of the middle: right column of the packaging data
    int centreRight = 0;     // just right of the middle: "Material:" and the article text
    int valueColumn = 0;     // pallet number, process order, dates and the packing stamp
    int quarterColumn = 0;   // centre of the quarter-hour column of the batch table
    int quantityColumn = 0;  // centre of the quantity column
    int totalColumn = 0;     // centre of the total column and of the two right-hand boxes
    int articleShift = 0;    // a long article number moves further left
    int barcodeLeft = 0;     // left edge of the article and batch barcodes
    int textRight = 0;       // long texts are narrowed to end here
    int ruleLeft = 0;        // ends of the rules across the batch table
    int ruleRight = 0;
    int bottomBoxLeft = 0;   // the box of process order, dates and stamps
    int bottomBoxTop = 0;
    int bottomBoxRight = 0;
    int bottomBoxBottom = 0;
    int sideBoxLeft = 0;     // the expiry and quarter-hour boxes at the bottom right
    int sideBoxTop = 0;
    int sideBoxRight = 0;

    static TicketGeometry Of(int width, int height, int firstLine, int articleNumberLength);
};

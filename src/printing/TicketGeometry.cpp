/*
 * Works out every page-dependent column and box position from the printable size.
 */
#include "TicketGeometry.h"

TicketGeometry TicketGeometry::Of(int width, int height, int firstLine, int articleNumberLength)
{
    TicketGeometry g;
    g.width = width;
    g.height = height;
    g.firstLine = firstLine;
    // For a width of 2000: centreLeft 970, centreRight 1030, valueColumn 485, quarterColumn 910,
    // quantityColumn 1250, totalColumn 1690.
    g.centreLeft = width / 2 - 30;
    g.centreRight = width / 2 + 30;
    g.valueColumn = g.centreLeft / 2;
    g.quarterColumn = g.centreLeft - 2 * kGap;
    g.quantityColumn = 5 * width / 8;
    g.totalColumn = 7 * width / 8 - 60;
    g.articleShift = articleNumberLength > kLongArticleNumber ? 40 : 30;
    g.barcodeLeft = kLeftMargin - 2 * kGap;
    g.textRight = width - kGap;
    g.ruleLeft = kLeftMargin - kGap;
    g.ruleRight = width - kLeftMargin + kGap;
    g.bottomBoxLeft = kLeftMargin - kGap;
    // Both box edges are measured up from the bottom edge of the page.
    g.bottomBoxTop = height - 495;
    g.bottomBoxRight = g.quantityColumn + 2 * kGap;
    g.bottomBoxBottom = height - 75;
    g.sideBoxLeft = g.totalColumn - 5 * kGap;
    g.sideBoxTop = height - 500;
    g.sideBoxRight = g.totalColumn + 5 * kGap;
    return g;
}

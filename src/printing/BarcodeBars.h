#pragma once
// The bar pattern of a linear barcode, encoded by libzint, in modules (narrowest bar = 1).
// The surfaces scale it into the rectangle they are given; the quiet zones are part of the
// pattern, so a scanner finds them however the rectangle is sized.
#include "TicketSurface.h"

#include <QByteArray>
#include <QString>
#include <vector>

struct BarcodeBars {
    struct Bar {
        double x = 0;      // left edge in modules, from the left end of the pattern
        double width = 0;  // in modules
    };

    bool ok = false;
    QString error;         // libzint's reason when !ok
    double width = 0;      // whole pattern in modules, quiet zones included
    std::vector<Bar> bars;

    // Code25 is interleaved 2 of 5 and takes only an even number of digits; Code23 is Code 128.
    static BarcodeBars Encode(BarcodeSymbology symbology, const QByteArray& data);
};

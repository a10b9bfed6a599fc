#include "BarcodeBars.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace {
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

bool evenDigits(const QByteArray& data)
{
    if (data.size() % 2 != 0)
        return false;
    for (char c : data)
        if (c < '0' || c > '9')
            return false;
    return true;
}
} // namespace

BarcodeBars BarcodeBars::Encode(BarcodeSymbology symbology, const QByteArray& data)
{
    BarcodeBars out;
    if (data.isEmpty()) {
        out.error = QStringLiteral("no data");
        return out;
    }
    // libzint would pad an odd digit count itself; the ticket pads its texts, so anything
    // else reaching here is a caller's mistake and is refused rather than silently changed.
    if (symbology == BarcodeSymbology::Code25 && !evenDigits(data)) {
        out.error = QStringLiteral("interleaved 2 of 5 needs an even number of digits");
        return out;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        out.error = QStringLiteral("out of memory");
        return out;
    }
    symbol->symbology = symbology == BarcodeSymbology::Code25 ? BARCODE_C25INTER : BARCODE_CODE128;
    symbol->input_mode = DATA_MODE;  // record texts are Latin-1 bytes
    symbol->show_hrt = 0;            // the ticket prints its own text
    symbol->output_options = BARCODE_QUIET_ZONES;
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                   static_cast<int>(data.size()));
    if (rc >= ZINT_ERROR) {
        out.error = QString::fromLatin1(symbol->errtxt);
        return out;
    }
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0) {
        out.error = QString::fromLatin1(symbol->errtxt);
        return out;
    }
    const zint_vector* v = symbol->vector;
    double first = v->width;
    double last = 0;
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->width <= 0)
            continue;
        first = std::min<double>(first, r->x);
        last = std::max<double>(last, r->x + r->width);
        out.bars.push_back({r->x, r->width});
    }
    // Linear symbols begin and end with a bar, so the bars span exactly symbol->width modules.
    if (out.bars.empty() || symbol->width <= 0 || last <= first) {
        out.bars.clear();
        out.error = QStringLiteral("no bars");
        return out;
    }
    const double perModule = (last - first) / symbol->width;
    out.width = v->width / perModule;
    for (Bar& bar : out.bars) {
        bar.x /= perModule;
        bar.width /= perModule;
    }
    out.ok = true;
    return out;
}

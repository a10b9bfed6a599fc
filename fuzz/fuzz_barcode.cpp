// Barcode text: decoding never reads past the terminator, and what decodes encodes back.
#include "BarcodeCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* in = text.c_str();
    BarcodeFields fields{};
    const int result = String2Struct(in, fields);
    if (result == BarcodeNotACode) {
        if (fields.jobNumber != 0)
            std::abort();
        return 0;
    }
    // A decoded text is 16 or 18 digits; its first 16 come back unchanged, all 18 when the
    // check number was right.
    char out[sizeof fields.codeText];
    Struct2String(out, fields);
    if (std::strlen(out) != std::strlen(in) || std::memcmp(out, in, 16) != 0)
        std::abort();
    const bool checkRight = fields.codeKind == 1 || fields.extraNumber == BarcodeCheckNumberOf(in);
    if (checkRight != (std::strcmp(out, in) == 0))
        std::abort();
    BarcodeFields again{};
    if (String2Struct(out, again) != (result == BarcodeRange ? BarcodeRange : BarcodeOk))
        std::abort();
    return 0;
}

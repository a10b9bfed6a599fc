/*
 * Builds, encodes and decodes the 980-byte job record, sets its completion date from a typed date
 * text, and fills barcode fields from a PLC time code. encode and decode walk the members in
 * exactly the layout order, so any change to one must be mirrored in the other and in the header's
 * offset asserts. The embedded BarcodeFields goes through its own codec at offset 808.
 */
#include "ProductionRecord.h"

#include "BarcodeCodec.h"
#include "ByteReader.h"
#include "ByteWriter.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

// reserved272, the paddings and all but the first byte of reserved620 are left as the
// storage held them: the components rely on exactly this initialisation.
ProductionRecord::ProductionRecord()
    : jobNumber(0), dbState(0), reserved8{}, plateFormat2(0), plateFormat1(0), reserved32(0),
      completionDate(0), reserved40{}, reserved56{}, reserved72{}, processOrder{},
      articleNumber{}, articleText{}, reserved200{}, reserved208{}, reserved288{},
      ticketText1{}, ticketText2{}, columnTexts{}, ovenMix{}, connectionCode{},
      productionText{}, shelfLifeUnit('D'), reserved685('R'), reserved692(0),
      platesPerPackage(0), packagesPerPallet(0), shelfLife(0), reserved708{}, reserved728(1),
      reserved732{}, reserved768(1), reserved772(0), reserved776{'W'}, supplementPlates(0),
      reserved792{}, barcode{}, reserved924{}, reserved932(0), reserved936(0), reserved940{},
      reserved944{}, reserved964{}, reserved972(0), reserved976(0)
{
    reserved620[0] = 0;
}

namespace {

// atoi over `width` characters at `at`, as the date fields have always been read.
int numberAt(const char* text, std::size_t at, std::size_t width)
{
    // The temporary string holds exactly width bytes, so text must have at least at + width
    // characters; atoi reads only the leading digits and yields 0 when there are none.
    return std::atoi(std::string(text + at, width).c_str());
}

} // namespace

int ProductionRecord::SetCompletionDate(const char* text)
{
    // A null text counts as length 0 and is refused like any text shorter than "DD.MM.YY".
    const std::size_t len = text ? std::strlen(text) : 0;
    if (len < 8)
        return 0;

    std::tm tm{};
    tm.tm_mday = numberAt(text, 0, 2);
    tm.tm_mon = numberAt(text, 3, 2) - 1;
    // Four digits are read only when the text reaches index 9 and index 8 is not a space;
    // "05.03.2024" has '2' at index 8 and gives 2024, while "05.03.24" gives 2000 + 24.
    const bool fourDigitYear = len >= 10 && text[8] != ' ';
    tm.tm_year = (fourDigitYear ? numberAt(text, 6, 4) : 2000 + numberAt(text, 6, 2)) - 1900;
    // Hour and minute stay 0 below 16 characters; "05.03.2024 13:30" reads hour 13 at index 11 and
    // minute 30 at index 14.
    if (len >= 16) {
        const std::size_t hourAt = fourDigitYear ? 11 : 9;
        tm.tm_hour = numberAt(text, hourAt, 2);
        tm.tm_min = numberAt(text, hourAt + 3, 2);
    }
    // -1 lets mktime decide whether daylight saving applies; mktime also normalises out-of-range
    // values such as day 32 into the next month instead of refusing them.
    tm.tm_isdst = -1;
    const std::time_t secs = std::mktime(&tm);
    // "01.01.40" is 2040: past the field's end it would wrap into 1904.
    if (!CompletionDateFits(secs))
        return 0;
    // The cast cannot truncate because CompletionDateFits has just checked the int32 range.
    completionDate = static_cast<int32_t>(secs);
    return 1;
}

bool ProductionRecord::CompletionDateFits(long long secondsSince1970)
{
    // Comparing as long long tests a wider time_t before any narrowing; both limits are inclusive.
    return secondsSince1970 >= std::numeric_limits<int32_t>::min()
           && secondsSince1970 <= std::numeric_limits<int32_t>::max();
}

ProductionRecord::Bytes ProductionRecord::encode() const
{
    // The image starts zeroed and each write advances in sequence, so the offsets match the
    // header's asserts only while this order matches the member order.
    Bytes image{};
    ByteWriter w(image);
    w.i32(jobNumber);
    w.i32(dbState);
    w.i32s(reserved8);
    w.i32(plateFormat2);
    w.i32(plateFormat1);
    w.i32(reserved32);
    w.i32(completionDate);
    w.i32s(reserved40);
    w.array(reserved56);
    w.array(reserved72);
    w.array(processOrder);
    w.array(articleNumber);
    w.array(articleText);
    w.array(reserved200);
    w.array(reserved208);
    w.array(reserved272);
    w.array(reserved288);
    w.array(ticketText1);
    w.array(ticketText2);
    // The five column texts are written back to back, 32 bytes each, from offset 392.
    for (const auto& t : columnTexts)
        w.array(t);
    w.array(ovenMix);
    w.array(connectionCode);
    w.array(productionText);
    w.array(reserved620);
    w.u8(static_cast<uint8_t>(shelfLifeUnit));
    w.u8(static_cast<uint8_t>(reserved685));
    // The padding bytes are copied as the record holds them, not zeroed.
    w.array(padding686);
    w.i32(reserved692);
    w.i32(platesPerPackage);
    w.i32(packagesPerPallet);
    w.i32(shelfLife);
    w.i32s(reserved708);
    w.i32(reserved728);
    w.i32s(reserved732);
    w.i32(reserved768);
    w.i32(reserved772);
    w.array(reserved776);
    w.i32(supplementPlates);
    w.array(reserved792);
    // The barcode image is produced by its own encoder and copied in whole.
    const BarcodeFields::Bytes b = barcode.encode();
    w.bytes(b.data(), b.size());
    w.array(reserved924);
    w.i16(reserved932);
    w.array(padding934);
    w.i32(reserved936);
    w.array(reserved940);
    w.i32s(reserved944);
    w.array(reserved964);
    w.i32(reserved972);
    w.i16(reserved976);
    w.array(padding978);
    return image;
}

void ProductionRecord::decode(const uint8_t* bytes, ProductionRecord& into)
{
    // bytes must hold 980 readable bytes; every member of into is overwritten, paddings included.
    ByteReader r(bytes, kSize);
    into.jobNumber = r.i32();
    into.dbState = r.i32();
    r.i32s(into.reserved8);
    into.plateFormat2 = r.i32();
    into.plateFormat1 = r.i32();
    into.reserved32 = r.i32();
    into.completionDate = r.i32();
    r.i32s(into.reserved40);
    r.array(into.reserved56);
    r.array(into.reserved72);
    r.array(into.processOrder);
    r.array(into.articleNumber);
    r.array(into.articleText);
    r.array(into.reserved200);
    r.array(into.reserved208);
    r.array(into.reserved272);
    r.array(into.reserved288);
    r.array(into.ticketText1);
    r.array(into.ticketText2);
    for (auto& t : into.columnTexts)
        r.array(t);
    r.array(into.ovenMix);
    r.array(into.connectionCode);
    r.array(into.productionText);
    r.array(into.reserved620);
    into.shelfLifeUnit = static_cast<char>(r.u8());
    into.reserved685 = static_cast<char>(r.u8());
    r.array(into.padding686);
    into.reserved692 = r.i32();
    into.platesPerPackage = r.i32();
    into.packagesPerPallet = r.i32();
    into.shelfLife = r.i32();
    r.i32s(into.reserved708);
    into.reserved728 = r.i32();
    r.i32s(into.reserved732);
    into.reserved768 = r.i32();
    into.reserved772 = r.i32();
    r.array(into.reserved776);
    into.supplementPlates = r.i32();
    r.array(into.reserved792);
    into.barcode = BarcodeFields::decode(r.take(BarcodeFields::kSize));
    r.array(into.reserved924);
    into.reserved932 = r.i16();
    r.array(into.padding934);
    into.reserved936 = r.i32();
    r.array(into.reserved940);
    r.i32s(into.reserved944);
    r.array(into.reserved964);
    into.reserved972 = r.i32();
    into.reserved976 = r.i16();
    r.array(into.padding978);
}

void DecodeTimeCode(int quarterHour, int32_t number, int currentYear, BarcodeFields& into)
{
    // The PLC number is read as eight digits YYMMDDNN; only its low eight digits count.
    const uint32_t digits = static_cast<uint32_t>(number) % 100000000u;
    // For 24030507 this gives year 24, month 3, day 5 and machineNo 7. A negative number is
    // reinterpreted as unsigned before the modulo, so its digits differ from its decimal text.
    const int year = static_cast<int>(digits / 1000000);
    // A zero year, as in 00030507, takes the two low digits of currentYear, e.g. 25 for 2025.
    into.year = year != 0 ? year : currentYear % 100;
    into.month = static_cast<int>(digits / 10000 % 100);
    into.day = static_cast<int>(digits / 100 % 100);
    into.machineNo = static_cast<int>(digits % 100);
    into.quarterHour = quarterHour;
    into.codeKind = 4;
    // Struct2String is called only after every field it is given has been set.
    Struct2String(into.codeText, into);
}

/*
 * Turns a BarcodeFields into its fixed 116-byte little-endian image and back. Both directions
 * write and read the fields in declaration order, so each lands at the offset the header asserts;
 * encode and decode must change together.
 */
#include "BarcodeFields.h"

#include "ByteReader.h"
#include "ByteWriter.h"

BarcodeFields::Bytes BarcodeFields::encode() const
{
    Bytes image{};
    ByteWriter w(image);
    w.i32(quarterHour);
    w.i32(year);
    w.i32(month);
    w.i32(day);
    w.i32(machineNo);
    w.i32(codeDigit);
    w.i32(codeKind);
    w.i32(extraNumber);
    w.i32(jobNumber);
    w.i32(sequenceNo);
    // checkSumUsed takes one byte at offset 40, so batch and codeText follow with no padding.
    w.u8(static_cast<uint8_t>(checkSumUsed));
    w.array(batch);
    w.array(codeText);
    w.i32(packageCount);
    w.i32(done);
    return image;
}

BarcodeFields BarcodeFields::decode(const uint8_t* bytes)
{
    BarcodeFields f;
    ByteReader r(bytes, kSize);
    f.quarterHour = r.i32();
    f.year = r.i32();
    f.month = r.i32();
    f.day = r.i32();
    f.machineNo = r.i32();
    f.codeDigit = r.i32();
    f.codeKind = r.i32();
    f.extraNumber = r.i32();
    f.jobNumber = r.i32();
    f.sequenceNo = r.i32();
    f.checkSumUsed = static_cast<char>(r.u8());
    r.array(f.batch);
    r.array(f.codeText);
    f.packageCount = r.i32();
    f.done = r.i32();
    return f;
}

/*
 * Encodes the inkjet parameters and the machine row into fixed byte images, field by field in
 * declaration order, and decodes a machine row back. The embedded MachineRecord is encoded on its
 * own and then copied whole into the parameter image, so its 316 bytes land at offset 12.
 */
#include "InkJetParams.h"

#include "ByteReader.h"
#include "ByteWriter.h"

MachineRecord::Bytes MachineRecord::encode() const
{
    Bytes image{};
    ByteWriter w(image);
    w.array(reserved0);
    w.i32(machineNumber);
    w.array(reserved8);
    w.i32(noStandardText);
    w.array(name);
    w.array(additionalText1);
    w.array(additionalText2);
    w.array(standardText1);
    w.array(standardText2);
    return image;
}

MachineRecord MachineRecord::decode(const uint8_t* bytes)
{
    MachineRecord m;
    // The reader is given kSize as its length, so bytes must point at 316 readable bytes.
    ByteReader r(bytes, kSize);
    r.array(m.reserved0);
    m.machineNumber = r.i32();
    r.array(m.reserved8);
    m.noStandardText = r.i32();
    r.array(m.name);
    r.array(m.additionalText1);
    r.array(m.additionalText2);
    r.array(m.standardText1);
    r.array(m.standardText2);
    return m;
}

InkJetParams::Bytes InkJetParams::encode() const
{
    Bytes image{};
    ByteWriter w(image);
    w.u8(port);
    w.u8(padding1);
    w.i16(PlateSpeed);
    w.i32(BarCodeWeight);
    w.i32(BarCodeOption);
    const MachineRecord::Bytes m = machine.encode();
    w.bytes(m.data(), m.size());
    w.i32(SprayHead);
    w.i32(TextDistance);
    w.i32(BarCodeHeight);
    w.i32(BarCodeLength);
    w.i32(PrintDelay);
    return image;
}

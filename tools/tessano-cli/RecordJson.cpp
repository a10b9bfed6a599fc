/*
 * Converts barcode records and print lists into QJsonObject for the command-line output.
 * barcodeToJson maps each field of a BarcodeFields to a named member, and printListToJson writes
 * the list's header fields and nests one such object per entry under "entries". Fixed character
 * arrays go through fromFixed and the hand-over key through Latin-1.
 */
#include "RecordJson.h"

#include "Latin1.h"

#include <QJsonArray>

QJsonObject barcodeToJson(const BarcodeFields& f)
{
    // checkSumUsed is a char; casting through unsigned char gives 0 to 255, so a byte above 127
    // does not turn into a negative number.
    return QJsonObject{
        {QStringLiteral("quarterHour"), f.quarterHour},
        {QStringLiteral("year"), f.year},
        {QStringLiteral("month"), f.month},
        {QStringLiteral("day"), f.day},
        {QStringLiteral("machineNo"), f.machineNo},
        {QStringLiteral("codeDigit"), f.codeDigit},
        {QStringLiteral("codeKind"), f.codeKind},
        {QStringLiteral("extraNumber"), f.extraNumber},
        {QStringLiteral("jobNumber"), f.jobNumber},
        {QStringLiteral("sequenceNo"), f.sequenceNo},
        {QStringLiteral("checkSumUsed"), int(static_cast<unsigned char>(f.checkSumUsed))},
        {QStringLiteral("batch"), fromFixed(f.batch)},
        {QStringLiteral("codeText"), fromFixed(f.codeText)},
        {QStringLiteral("packageCount"), f.packageCount},
        {QStringLiteral("done"), f.done},
    };
}

QJsonObject printListToJson(const CPrintList& list)
{
    // Entries keep the order of list.entries; an empty list gives an empty array.
    QJsonArray entries;
    for (const BarcodeFields& e : list.entries)
        entries.append(barcodeToJson(e));
    // The numeric header fields are cast to qint64 so that each one converts to a QJsonValue
    // unambiguously, whatever its own integer type.
    return QJsonObject{
        {QStringLiteral("lastSequenceNo"), list.lastSequenceNo},
        {QStringLiteral("stackIndex"), list.stackIndex},
        {QStringLiteral("palletCode"), list.palletCode},
        {QStringLiteral("entryCount"), list.entryCount},
        {QStringLiteral("platesPerPackage"), list.platesPerPackage},
        {QStringLiteral("packagesPerPallet"), list.packagesPerPallet},
        {QStringLiteral("format1"), qint64(list.format1)},
        {QStringLiteral("format2"), qint64(list.format2)},
        {QStringLiteral("jobNumber"), qint64(list.jobNumber)},
        {QStringLiteral("machineNumber"), qint64(list.machineNumber)},
        {QStringLiteral("articleNumber"), fromFixed(list.articleNumber)},
        {QStringLiteral("articleText"), fromFixed(list.articleText)},
        {QStringLiteral("connectionCode"), fromFixed(list.connectionCode)},
        {QStringLiteral("handOverKey"), QString::fromLatin1(list.handOverKey().c_str())},
        {QStringLiteral("entries"), entries},
    };
}

#pragma once
// JSON views of the records, with the records' own field names, for tessano-cli.
#include "BarcodeFields.h"
#include "CPrintList.h"

#include <QJsonObject>

QJsonObject barcodeToJson(const BarcodeFields& fields);
QJsonObject printListToJson(const CPrintList& list);

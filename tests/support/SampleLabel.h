#pragma once
// The package whose label the label tests draw: a station with all its texts and a job of
// 5 March 2024, quarter hour 40, with umlauts. A test changes what its case is about.
#include "InkJetParams.h"
#include "Latin1.h"
#include "ProductionRecord.h"

#include <QString>

struct SampleLabel {
    MachineRecord machine;
    ProductionRecord record;

    explicit SampleLabel(const char* code = "240305400314100256")
    {
        toFixed(machine.name, QStringLiteral("Verpackung Süd 3"));
        toFixed(machine.additionalText1, QStringLiteral("Hergestellt in Weißenburg"));
        toFixed(machine.additionalText2, QStringLiteral("Zusatz zwei"));
        toFixed(machine.standardText1, QStringLiteral("Vor Nässe schützen"));
        toFixed(machine.standardText2, QStringLiteral("Nicht stürzen"));
        record.jobNumber = 41002;
        toFixed(record.articleNumber, QStringLiteral("TP-0300-1030"));
        toFixed(record.articleText, QStringLiteral("Thermoplatte CTP 0,30 mm Größe"));
        toFixed(record.processOrder, QStringLiteral("PA-7001232"));
        BarcodeFields& b = record.barcode;
        b.day = 5;
        b.month = 3;
        b.year = 24;
        b.quarterHour = 40;
        b.jobNumber = 41002;
        toFixed(b.batch, QStringLiteral("C240305A12"));
        toFixed(b.codeText, QString::fromLatin1(code));
    }
};

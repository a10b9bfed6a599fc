/*
 * Writes a fixed demonstration data set through SqlDatabase's upsert and batch calls: four
 * stations, five articles, ten jobs that refer to articles by index, 48 batches and up to three
 * users. All writes happen inside one db.Transaction body, which returns false at the first
 * refused write. The counts reach the caller only when the whole fill succeeded. Dates come from
 * the supplied clock, so completion dates and batch codes follow the day the fill runs.
 */
#include "DemoData.h"

#include "ClockPort.h"
#include "FixedText.h"
#include "Latin1.h"
#include "SqlDatabase.h"

#include <QDateTime>

namespace {

struct Station {
    int number;
    const char* name;
    int noStandardText;
    const char* additional1;
    const char* additional2;
};

// Station numbers 1 to 4; only the third has the no-standard-text flag set.
const Station kStations[] = {
    {1, "Tessano 1", 0, "", ""},
    {2, "Tessano 2", 0, "Sonderauftrag: Zwischenlagen prüfen", "Palette doppelt umreifen"},
    {3, "Halbautomat 3", 1, "", ""},
    {4, "Direktverpackung 4", 0, "Kunde verlangt Kantenschutz", ""},
};

struct Article {
    const char* number;
    const char* text;
    int format1;
    int format2;
    int platesPerPackage;
    int packagesPerPallet;
    int shelfLife;
    char unit;  // record form: '2' months, 'D' days
};

// Formats, packing figures and shelf life are copied into both the article rows and every job that
// refers to the article. Unit '2' with 24 means 24 months, and 'D' with 180 means 180 days.
const Article kArticles[] = {
    {"TP-0300-1030", "Thermoplatte CTP 0,30 mm 1030 x 790", 1030, 790, 50, 30, 24, '2'},
    {"VP-0300-0745", "Violettplatte CTP 0,30 mm 745 x 605", 745, 605, 100, 40, 18, '2'},
    {"PF-0240-0510", "Prozessfreie Thermoplatte 0,24 mm 510 x 400", 510, 400, 100, 60, 12, '2'},
    {"AP-0300-1160", "Analoge Positivplatte 0,30 mm 1160 x 940", 1160, 940, 50, 24, 24, '2'},
    {"ZP-0200-0459", "Zeitungsplatte Violett 0,20 mm 459 x 650", 459, 650, 100, 50, 180, 'D'},
};

struct Job {
    int number;
    int article;          // index into kArticles
    const char* text;     // empty: the article's text
    const char* order;
    const char* customer;
    const char* note;
    const char* ovenMix;
    int days;             // completion: today + days, 14:00
};

// Job numbers 41001 to 41010, two per article, with article indices 0 to 4, so every index stays
// inside kArticles.
const Job kJobs[] = {
    {41001, 0, "", "PA-7001231", "Druckerei Meyer GmbH", "", "A12", 1},
    {41002, 0, "Thermoplatte CTP 0,30 mm 1030 x 790 gummiert", "PA-7001232", "Offsetdruck Huber KG", "Gummiert", "A12", 1},
    {41003, 1, "", "PA-7001240", "Mediendruck Süd", "", "B07", 2},
    {41004, 1, "", "PA-7001241", "Zeitungsdruck Nordwest", "Eilauftrag", "B07", 2},
    {41005, 2, "", "PA-7001255", "Etikettendruck Schäfer", "", "C03", 3},
    {41006, 2, "", "PA-7001256", "Druckhaus Weißenburg", "", "C03", 3},
    {41007, 3, "", "PA-7001260", "Verpackungsdruck Lohmann", "Kantenschutz", "D21", 4},
    {41008, 3, "", "PA-7001261", "Druckerei Fröhlich & Söhne", "", "D21", 5},
    {41009, 4, "", "PA-7001270", "Rheinische Zeitungsdruckerei", "", "E01", 1},
    {41010, 4, "", "PA-7001271", "Tageblatt Druckzentrum", "Nachtproduktion", "E01", 2},
};

struct User {
    const char* login;  // nullptr: the current login
    const char* code;
    bool configure;
};

// The entry without a login takes the code and configure right for whoever runs the fill; it is
// skipped when that login is empty.
const User kUsers[] = {
    {nullptr, "17", true},
    {"schichtleiter", "05", true},
    {"bediener", "21", false},
};

// The tables hold UTF-8 literals with umlauts, so every text goes through fromUtf8 before toFixed.
QString utf8(const char* s) { return QString::fromUtf8(s); }

} // namespace

bool DemoData::Fill(SqlDatabase& db, const ClockPort& clock, Counts* counts)
{
    Counts c;
    // Read once, so every completion date and batch of one run shares the same day.
    const QDateTime now = clock.now();
    const QDate today = now.date();
    const QString login = db.CurrentLogin();
    // Each loop returns false at the first refused write, which ends the body; the rows counted up
    // to that point are not reported.
    const bool ok = db.Transaction([&] {
        for (const Station& s : kStations) {
            MachineRecord m;
            m.machineNumber = s.number;
            m.noStandardText = s.noStandardText;
            toFixed(m.name, utf8(s.name));
            toFixed(m.additionalText1, utf8(s.additional1));
            toFixed(m.additionalText2, utf8(s.additional2));
            toFixed(m.standardText1, utf8("Vor Nässe schützen"));
            toFixed(m.standardText2, utf8("Nicht stürzen, nicht werfen"));
            if (!db.UpsertStation(m))
                return false;
            ++c.stations;
        }
        for (const Article& a : kArticles) {
            ProductionRecord r;
            toFixed(r.articleNumber, utf8(a.number));
            toFixed(r.articleText, utf8(a.text));
            r.plateFormat1 = a.format1;
            r.plateFormat2 = a.format2;
            r.platesPerPackage = a.platesPerPackage;
            r.packagesPerPallet = a.packagesPerPallet;
            r.shelfLife = a.shelfLife;
            r.shelfLifeUnit = a.unit;
            if (!db.UpsertArticle(r))
                return false;
            ++c.articles;
        }
        for (const Job& j : kJobs) {
            const Article& a = kArticles[j.article];
            ProductionRecord r;
            r.jobNumber = j.number;
            toFixed(r.processOrder, utf8(j.order));
            toFixed(r.articleNumber, utf8(a.number));
            // The job text is copied even when empty; only 41002 carries its own.
            toFixed(r.articleText, utf8(j.text));
            r.plateFormat1 = a.format1;
            r.plateFormat2 = a.format2;
            // Completion is today plus the job's days, at 14:00 local time, in seconds since the
            // epoch narrowed to 32 bits. A job with days 2 completes the day after tomorrow at
            // 14:00.
            r.completionDate = static_cast<int32_t>(
                QDateTime(today.addDays(j.days), QTime(14, 0)).toSecsSinceEpoch());
            toFixed(r.ticketText1, utf8("Kunde: ") + utf8(j.customer));
            toFixed(r.ticketText2, utf8(j.note));
            toFixed(r.columnTexts[0], utf8("Linie 3"));
            toFixed(r.columnTexts[1], utf8("Körnung: ECG"));
            toFixed(r.columnTexts[2], utf8("Beschichtung: L2"));
            toFixed(r.columnTexts[3], utf8("Einbrennen: nein"));
            toFixed(r.columnTexts[4], utf8("Prüfer: QS 4"));
            toFixed(r.ovenMix, utf8(j.ovenMix));
            toFixed(r.productionText, utf8("Frühschicht"));
            r.shelfLife = a.shelfLife;
            r.shelfLifeUnit = a.unit;
            r.platesPerPackage = a.platesPerPackage;
            r.packagesPerPallet = a.packagesPerPallet;
            if (!db.UpsertJob(r))
                return false;
            ++c.jobs;
        }
        // The early shift (06:00 to 10:00) of the first three jobs has its batches already.
        for (int j = 0; j < 3; ++j) {
            // Quarter-hour indices 24 to 39 cover 06:00 to 09:45, sixteen per job for the first
            // three jobs, giving 48 batches.
            for (int quarter = 24; quarter < 40; ++quarter) {
                BarcodeFields f;
                f.jobNumber = kJobs[j].number;
                f.year = today.year() % 100;
                f.month = today.month();
                f.day = today.day();
                f.quarterHour = quarter;
                f.machineNo = 3;
                f.codeDigit = 1;
                f.codeKind = 1;
                // The batch is "C", then the two-digit year, month and day, then a three-digit
                // sequence j * 16 + quarter - 23. Job 0 at quarter 24 gives 001 and job 2 at
                // quarter 39 gives 048, so a day's 48 batches never collide, and each batch is 10
                // characters.
                const QString batch = QStringLiteral("C%1%2%3%4")
                                          .arg(f.year, 2, 10, QLatin1Char('0'))
                                          .arg(f.month, 2, 10, QLatin1Char('0'))
                                          .arg(f.day, 2, 10, QLatin1Char('0'))
                                          .arg(j * 16 + quarter - 23, 3, 10, QLatin1Char('0'));
                toFixed(f.batch, batch);
                // A 16-digit code made of year, month, day, quarter, machine number 03, code digit
                // 1 and the five-digit job number; quarter 24 of job 41001 ends in 2403141001.
                const QString code = QStringLiteral("%1%2%3%4%5%6%7")
                                         .arg(f.year, 2, 10, QLatin1Char('0'))
                                         .arg(f.month, 2, 10, QLatin1Char('0'))
                                         .arg(f.day, 2, 10, QLatin1Char('0'))
                                         .arg(f.quarterHour, 2, 10, QLatin1Char('0'))
                                         .arg(f.machineNo, 2, 10, QLatin1Char('0'))
                                         .arg(f.codeDigit)
                                         .arg(f.jobNumber, 5, 10, QLatin1Char('0'));
                toFixed(f.codeText, code);
                // CreateBatch answers 0 when stored; both 1 (refused) and -1 abort the fill.
                if (db.CreateBatch(f) != 0)
                    return false;
                ++c.batches;
            }
        }
        for (const User& u : kUsers) {
            // A null login stands for the one returned by CurrentLogin, which was read before the
            // transaction.
            const QString name = u.login ? utf8(u.login) : login;
            if (name.isEmpty())
                continue;
            if (!db.UpsertUser(name, utf8(u.code), u.configure))
                return false;
            ++c.users;
        }
        return true;
    });
    // counts is optional; on failure the caller's counts stay as they were.
    if (ok && counts)
        *counts = c;
    return ok;
}

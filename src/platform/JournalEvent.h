#pragma once
// One event of the shift's journal: a text in one of the station's logging categories with
// structured fields that the journal can be searched by (journalctl JOB=41003, or
// "tessano-cli journal --job 41003"). Under systemd the fields go to the journal as they
// are; on a terminal they follow the text as KEY=value.
//
//   JournalEvent(lcPallet()).pallet(list.palletCode).job(list.jobNumber).count(n)
//       .info(QStringLiteral("Palette an die Datenbank übergeben"));
//   JournalEvent(lcIntake()).packageCode(code).reason(QStringLiteral("Prüfziffer falsch"))
//       .warning(QStringLiteral("Paket abgewiesen"));
//   JournalEvent(lcDevice()).device(QStringLiteral("Scanner")).reason(why)
//       .warning(QStringLiteral("Verbindung verloren"));
//
// The fields are a fixed set, so no event can carry a key like PASSWORD; never put a
// password, a password hash or a connection secret into a text or a field. A hash string
// that slips through is blanked by the journal all the same.
// A category that is switched off costs one check and nothing is formatted.
#include <QLoggingCategory>
#include <QString>

#include <utility>
#include <vector>

enum class JournalField {
    PackageCode, // PACKAGE_CODE: the package's barcode text
    Job,         // JOB: job number
    Pallet,      // PALLET: pallet number from the database
    Batch,       // BATCH: batch number
    Device,      // DEVICE: component name ("Scanner", "Simatic", "M600" ...)
    Reason,      // REASON: why something failed or was refused
    Count,       // COUNT: packages, entries, keys ... that the text speaks of
    Setting,     // SETTING: "Section/Key" of a setting
    Station,     // STATION: station number or name
    Printer,     // PRINTER: printer or queue name
    File,        // FILE: a file the event wrote or read
};

// The journal's field name of `field` (upper case, as journald wants it).
const char* journalFieldName(JournalField field);

using JournalFields = std::vector<std::pair<JournalField, QString>>;

// Where an event was logged. The compiler fills it in at the caller, like the standard
// library's source location, which the line PC's clang cannot build yet.
struct JournalWhere {
    const char* file = nullptr;
    int line = 0;
    const char* function = nullptr;

    static constexpr JournalWhere here(const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                                       const char* function = __builtin_FUNCTION())
    {
        return JournalWhere{file, line, function};
    }
};

class JournalEvent {
public:
    explicit JournalEvent(const QLoggingCategory& category);

    JournalEvent& field(JournalField field, const QString& value);
    JournalEvent& packageCode(const QString& code) { return field(JournalField::PackageCode, code); }
    JournalEvent& job(qint64 number) { return field(JournalField::Job, QString::number(number)); }
    JournalEvent& pallet(qint64 number) { return field(JournalField::Pallet, QString::number(number)); }
    JournalEvent& batch(const QString& batch) { return field(JournalField::Batch, batch); }
    JournalEvent& device(const QString& name) { return field(JournalField::Device, name); }
    JournalEvent& reason(const QString& why) { return field(JournalField::Reason, why); }
    JournalEvent& count(qint64 n) { return field(JournalField::Count, QString::number(n)); }
    JournalEvent& setting(const QString& sectionAndKey) { return field(JournalField::Setting, sectionAndKey); }
    JournalEvent& station(const QString& station) { return field(JournalField::Station, station); }
    JournalEvent& printer(const QString& name) { return field(JournalField::Printer, name); }
    JournalEvent& file(const QString& path) { return field(JournalField::File, path); }

    void debug(const QString& text, JournalWhere where = JournalWhere::here()) const;
    void info(const QString& text, JournalWhere where = JournalWhere::here()) const;
    void warning(const QString& text, JournalWhere where = JournalWhere::here()) const;
    void critical(const QString& text, JournalWhere where = JournalWhere::here()) const;

    // The fields of the event being logged on this thread, for the message handler; empty
    // for a plain qCInfo() and outside an event.
    static const JournalFields& pending();

private:
    void emitAs(QtMsgType type, const QString& text, const JournalWhere& where) const;

    const QLoggingCategory& category;
    JournalFields fields;
};

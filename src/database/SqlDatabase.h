#pragma once
// The database operations written once over a minimal statement runner; SQLite and
// PostgreSQL supply the connection. Also the administration used by tessano-cli and the
// tests (schema, demo data, imports, pallet listing), which need a direct, blocking open.
#include "IDatabase.h"
#include "Schema.h"
#include "SqlTypes.h"

#include <functional>
#include <memory>
#include <vector>

class ClockPort;
class SystemClock;

class SqlDatabase : public IDatabase {
public:
    ~SqlDatabase() override;

    // A database name is a name, never a path or connection text.
    static bool IsValidName(const QString& name);

    void SetStatusHandler(StatusFn fn) override { statusFn = std::move(fn); }
    void SetDatabaseName(const QString& name) override { dbName = name; }
    bool IsConnected() override { return sessionAlive(); }
    bool GetConnectionCode(char* buf, std::size_t bufSize) override;
    bool MayConfigure() override;
    long ReadStationRecord(MachineRecord& record) override;
    bool ReloadStationTexts(MachineRecord& record) override;
    short GetStationCount() override;
    short ReadStationTable(MachineRecord* entries, short count) override;
    short ReadJob(ProductionRecord& record) override;
    short FindJob(ProductionRecord& record) override;
    long FillArticle(ProductionRecord& record) override;
    short ReadBatch(BarcodeFields& fields) override;
    short CreateBatch(BarcodeFields& fields) override;
    short StorePrintList(CPrintList& list) override;
    QString LastError() const override { return lastError; }

    QString DatabaseName() const { return dbName; }

    // --- Administration: blocking, no notification. ---
    // Opens the named database; with create, makes it first when missing. Does not require
    // the schema. Returns a status (0 = open).
    virtual long OpenDirect(bool create) = 0;
    // Creates missing tables and seed rows and brings an older schema up; safe on a set-up
    // database.
    bool InitSchema();
    // Brings a database of an older schema version up to Schema::kVersion (OpenSession does
    // it on its own). True when the database is at that version now.
    bool UpgradeSchema();
    // Runs body in one write transaction: committed when it returns true, else rolled back.
    bool Transaction(const std::function<bool()>& body);
    // Insert or replace master data. A job or article row takes the fields the station
    // reads from a ProductionRecord (articles: number, text, formats, packing, shelf life).
    bool UpsertJob(const ProductionRecord& job);
    bool UpsertArticle(const ProductionRecord& article);
    bool UpsertStation(const MachineRecord& station);
    bool UpsertUser(const QString& login, const QString& connectionCode, bool mayConfigure);
    // The data fields of a job row (everything but the job number).
    enum class JobField {
        ProcessOrder, ArticleNumber, ArticleText, PlateFormat1, PlateFormat2, CompletionDate,
        TicketText1, TicketText2, ColumnText1, ColumnText2, ColumnText3, ColumnText4,
        ColumnText5, OvenMix, ProductionText, ShelfLife, ShelfLifeUnit, PlatesPerPackage,
        PackagesPerPallet,
    };
    static constexpr int kJobFieldCount = 19;
    // Writes only the named fields of the job: a stored job keeps its other fields, a new
    // one gets the table's defaults for them.
    bool WriteJobFields(const ProductionRecord& job, const std::vector<JobField>& fields);
    bool JobExists(int32_t jobNumber, bool& exists);
    // Every stored pallet with its entries, in pallet-number order, with its storing time.
    using PalletFn = std::function<void(const CPrintList& pallet, const QString& storedAt)>;
    bool ReadPallets(const PalletFn& each);
    // The job numbers of the jobs table in ascending order, at most `limit` of them.
    bool ReadJobNumbers(int limit, std::vector<int32_t>& numbers);
    // The login the users table is looked up with.
    virtual QString CurrentLogin() = 0;

protected:
    explicit SqlDatabase(const ClockPort* clock);

    // One statement with $1..$n parameters; rows go to result when given. On failure sets
    // lastError and, when the connection itself is gone, ends the session.
    virtual bool exec(const char* sql, const SqlParams& params, SqlResult* result) = 0;
    virtual const char* beginWriteSql() const = 0;
    virtual Schema::Dialect dialect() const = 0;
    // True while a session is open and not known to be lost (may end a lost one).
    virtual bool sessionAlive() = 0;
    virtual void closeSession() = 0;

    // After the connection is up: schema check and login lookup. Returns a status.
    long establishSession();
    void forgetLogin();
    void reportStatus(long status);
    void setError(const QString& text) { lastError = text; }

    QString dbName;
    QString lastError;
    // Set by exec on failure: StatusBusy, StatusCorrupt or StatusFailed.
    long failureKind = StatusFailed;

private:
    bool readJobRow(ProductionRecord& record, bool& found);
    // Inside a write transaction: the version row is held while the upgrade runs, so two
    // stations opening an old database at once upgrade it once.
    bool upgradeInTransaction();
    // The pallet stored under a hand-over key: found tells whether there is one.
    bool storedPalletOf(const SqlValue& key, int32_t& number, bool& found);
    bool nextPalletNumber(int32_t& number);
    QString nowText() const;

    StatusFn statusFn;
    QString connectionCode;
    bool mayConfigure = false;
    const ClockPort* clock;
    std::unique_ptr<SystemClock> ownClock;
};

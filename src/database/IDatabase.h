#pragma once
// The production database as the station sees it: the operations of the database component
// with their dispatch numbers, and notification 1 (the outcome of OpenSession). Records are
// filled in place. Every operation has one failure value that the station already treats
// as "no data"; an implementation returns it whenever it has no working session.
#include "CPrintList.h"
#include "InkJetParams.h"
#include "ProductionRecord.h"

#include <QString>

#include <cstddef>
#include <functional>

class IDatabase {
public:
    enum Operation : int {
        OpOpenSession = 3,
        OpFillArticle = 4,
        OpIsConnected = 7,
        OpGetConnectionCode = 11,
        OpMayConfigure = 13,
        OpFindJob = 23,
        OpReadStationRecord = 24,
        OpReloadStationTexts = 25,
        OpSetDatabaseName = 30,
        OpGetStationCount = 31,
        OpReadStationTable = 32,
        OpReadJob = 36,
        OpReadBatch = 37,
        OpStorePrintList = 38,
        OpCreateBatch = 39,
    };
    enum Notification : int { NotifyStatus = 1 };

    // Values of notification 1. 0 and -2 carry the station's meaning; every other value is
    // "connection failed" to the station and tells an administrator why.
    enum Status : long {
        StatusConnected = 0,
        StatusFailed = -1,          // server unreachable, login refused, other error
        StatusLoginCancelled = -2,  // never sent by our back-ends: they have no login dialog
        StatusBadName = -3,         // database name not [A-Za-z0-9_]{1,31}
        StatusNoDatabase = -4,      // no database of that name
        StatusNoSchema = -5,        // database not set up by "tessano-cli db init"
        StatusBusy = -6,            // locked by another program
        StatusCorrupt = -7,         // file is not a database or damaged
        StatusNotBound = -8,        // proxy without implementation
        StatusTimeout = -9,         // no answer within the connect timeout
    };

    // Failure values (also the proxy's answer while no implementation is bound).
    static constexpr short kShortFailure = -1;
    static constexpr long kLongFailure = -1;
    // FindJob: bit 15 set. The station shows the value in "Fehler: %d".
    static constexpr short kFindJobNotFound = -100;

    using StatusFn = std::function<void(long status)>;

    virtual ~IDatabase() = default;

    // Receives notification 1. May be called from within OpenSession; the proxy queues it.
    virtual void SetStatusHandler(StatusFn fn) = 0;

    virtual void SetDatabaseName(const QString& name) = 0;                    // 30
    // Closes any session and starts a new one for the name set last. Mode 1 marks the
    // station's first connection of the run, 0 a reconnection; both log in the same way
    // (no dialog). Returns 0 when started; the outcome arrives as notification 1.
    virtual long OpenSession(long mode) = 0;                                  // 3
    virtual bool IsConnected() = 0;                                           // 7
    // Copies the logged-in user's connection code, zero-terminated, truncated to
    // bufSize - 1 bytes. False without a session or without room for the terminator.
    virtual bool GetConnectionCode(char* buf, std::size_t bufSize) = 0;       // 11
    virtual bool MayConfigure() = 0;                                          // 13
    // Fills the whole record of machineNumber. 1 filled, 0 unknown or failure.
    virtual long ReadStationRecord(MachineRecord& record) = 0;                // 24
    // Refreshes only the no-standard-text flag and the four texts. True when found.
    virtual bool ReloadStationTexts(MachineRecord& record) = 0;               // 25
    // Entries of the station table (capped at 32767); -1 on failure.
    virtual short GetStationCount() = 0;                                      // 31
    // Fills at most count entries in station-number order; returns how many, -1 on failure.
    virtual short ReadStationTable(MachineRecord* entries, short count) = 0;  // 32
    // jobNumber set: 1 found and filled (dbState 1), 0 unknown or failure (dbState 0).
    virtual short ReadJob(ProductionRecord& record) = 0;                      // 36
    // As ReadJob, but 1 found, kFindJobNotFound unknown, -1 failure.
    virtual short FindJob(ProductionRecord& record) = 0;                      // 23
    // Fills an empty article number (and its text and unset packing figures) from the
    // job's article. 1 filled, 0 nothing to fill, -1 failure.
    virtual long FillArticle(ProductionRecord& record) = 0;                   // 4
    // Sets batch to the one stored for the package, empty when none: 1 found, 0 none, -1 failure.
    virtual short ReadBatch(BarcodeFields& fields) = 0;                       // 37
    // Stores the 10-character batch for the package: 0 stored, 1 refused, -1 failure.
    virtual short CreateBatch(BarcodeFields& fields) = 0;                     // 39
    // Stores the pallet and all its entries in one transaction and sets palletCode to the
    // next pallet number: 0 stored, -1 failure (palletCode unchanged). A list with a
    // hand-over id (CPrintList::setHandOverId) is stored at most once: when its id is
    // stored already, nothing is written and palletCode becomes the stored pallet's
    // number (result 0), also when two sessions hand it over at the same moment.
    virtual short StorePrintList(CPrintList& list) = 0;                       // 38
    virtual QString AboutText() const = 0;
    // Why the last operation or connection failed (German), for tools and logs.
    virtual QString LastError() const = 0;
};

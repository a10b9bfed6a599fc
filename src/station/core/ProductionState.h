#pragma once
// The production state of the station: the records, the three stack lists with the two
// references into them, the counters, texts and flags of the main form. Owned by
// CTessanoView; the areas of the production logic work on it.
#include "CPrintList.h"
#include "InkJetParams.h"
#include "ProductionRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class ProductionState {
public:
    explicit ProductionState(int maxErrors);
    ProductionState(const ProductionState&) = delete;
    ProductionState& operator=(const ProductionState&) = delete;

    // Records and lists
    ProductionRecord currentRecord;  // the package being processed now
    ProductionRecord jobRecord;      // what the inkjet prints
    ProductionRecord reprintRecord;  // working copy while the last pallet is reprinted
    CPrintList stackList1;           // "Ablage 1"
    CPrintList stackList2;           // "Ablage 2"
    CPrintList lastPrintedList;      // copy taken when a pallet is archived
    CPrintList* intakeList;          // receives new packages, shown in the queue
    CPrintList* printList;           // the list whose ticket prints next
    int ablageIndex = 0;

    // Counters and texts shown in the form
    QString barcodeText;
    int printedCount = 0;
    int misreadCount = 0;
    unsigned maxMisreads;            // "Max:", 1..9
    QString batchNumber;
    bool batchTyped = false;
    QString connectionCode;
    QString dbName;
    QString titleText;
    QString backupPath;
    QString clockText;

    // Flags
    bool plcMode = false;
    long pendingJob = 0;             // announced by the PLC, not yet in production; 0 none
    QString pendingBatch;            // announced by the PLC, not yet applied; empty none
    int32_t plcSecondValue = 0;      // second OpenPlc value; only the administrator form sets it
    bool sendJobToInkjet = true;
    bool resendLayout = true;
    bool stockReceipt = false;
    bool archiving = false;
    bool supplementPrint = false;
    bool restoring = false;
    bool handEntryOpen = false;
    bool initializing = true;
    bool supplementInfo = false;
    bool inkjetPresent = false;
    bool labelPrinterPresent = false;
    bool labelPortOpen = false;
    int dbConnectMode = 1;           // OpenSession argument: 1 until the first connection
    short scannerMode = 3;           // OpenScanner mode of the line scanner
    bool serverWindowCreated = false;
    bool serverWindowShown = false;
    bool inkjetInitialised = false;  // the M600 initialisation has completed
    // The inkjet's status block: the M600 keeps its last state and message code in the
    // first two fields; all are cleared when the inkjet is not an M600.
    std::array<int32_t, 8> inkjetStatus{};

    // The database's machine table, kept for the whole run.
    std::vector<MachineRecord> machineTable;
};

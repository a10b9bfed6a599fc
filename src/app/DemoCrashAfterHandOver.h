#pragma once
// For the crash test only ("--demo-crash-after-handover N"): the database component of the
// demo, unchanged, except that the station kills itself with SIGKILL right after the N-th
// pallet the database has taken. That is the moment a crash hurts most: the database holds
// the pallet, while the state file still holds it as the running stack (or the outbox still
// holds it as waiting). Built only by the demo when the option is given.
#include "IDatabase.h"

#include <memory>

class DemoCrashAfterHandOver final : public IDatabase {
public:
    // `left`: pallets still to be taken before the kill, shared by every database component
    // the run creates.
    DemoCrashAfterHandOver(std::unique_ptr<IDatabase> database, std::shared_ptr<int> left);

    void SetStatusHandler(StatusFn fn) override;
    void SetDatabaseName(const QString& name) override;
    long OpenSession(long mode) override;
    bool IsConnected() override;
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
    QString AboutText() const override;
    QString LastError() const override;

private:
    std::unique_ptr<IDatabase> db;
    std::shared_ptr<int> left;
};

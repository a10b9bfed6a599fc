/*
 * Wraps another IDatabase and forwards every call to it unchanged. Only StorePrintList() also
 * counts down the shared counter after a store whose low word is zero, and raises SIGKILL when the
 * counter reaches zero. Because the counter is shared, stores through any wrapper the run creates
 * draw from the same count.
 */
#include "DemoCrashAfterHandOver.h"

#include <csignal>

DemoCrashAfterHandOver::DemoCrashAfterHandOver(std::unique_ptr<IDatabase> database, std::shared_ptr<int> l)
    : db(std::move(database)), left(std::move(l))
{
}

void DemoCrashAfterHandOver::SetStatusHandler(StatusFn fn) { db->SetStatusHandler(std::move(fn)); }
void DemoCrashAfterHandOver::SetDatabaseName(const QString& name) { db->SetDatabaseName(name); }
long DemoCrashAfterHandOver::OpenSession(long mode) { return db->OpenSession(mode); }
bool DemoCrashAfterHandOver::IsConnected() { return db->IsConnected(); }
bool DemoCrashAfterHandOver::GetConnectionCode(char* buf, std::size_t bufSize)
{
    return db->GetConnectionCode(buf, bufSize);
}
bool DemoCrashAfterHandOver::MayConfigure() { return db->MayConfigure(); }
long DemoCrashAfterHandOver::ReadStationRecord(MachineRecord& record) { return db->ReadStationRecord(record); }
bool DemoCrashAfterHandOver::ReloadStationTexts(MachineRecord& record) { return db->ReloadStationTexts(record); }
short DemoCrashAfterHandOver::GetStationCount() { return db->GetStationCount(); }
short DemoCrashAfterHandOver::ReadStationTable(MachineRecord* entries, short count)
{
    return db->ReadStationTable(entries, count);
}
short DemoCrashAfterHandOver::ReadJob(ProductionRecord& record) { return db->ReadJob(record); }
short DemoCrashAfterHandOver::FindJob(ProductionRecord& record) { return db->FindJob(record); }
long DemoCrashAfterHandOver::FillArticle(ProductionRecord& record) { return db->FillArticle(record); }
short DemoCrashAfterHandOver::ReadBatch(BarcodeFields& fields) { return db->ReadBatch(fields); }
short DemoCrashAfterHandOver::CreateBatch(BarcodeFields& fields) { return db->CreateBatch(fields); }
QString DemoCrashAfterHandOver::AboutText() const { return db->AboutText(); }
QString DemoCrashAfterHandOver::LastError() const { return db->LastError(); }

short DemoCrashAfterHandOver::StorePrintList(CPrintList& list)
{
    const short result = db->StorePrintList(list);
    // Only the low word counts, as for the station.
    if ((static_cast<unsigned>(result) & 0xFFFFu) == 0 && --*left == 0)
        std::raise(SIGKILL);
    return result;
}

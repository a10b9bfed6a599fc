/*
 * Forwards every database call to the bound implementation and returns that operation's failure
 * value when none is bound. Status notifications pass through post, which queues each one on this
 * object. Each status is tagged with the binding generation that was current when the handler was
 * installed, so statuses from an implementation that Bind has replaced are dropped at delivery.
 */
#include "CDB_OBJs.h"

#include <QMetaObject>

CDB_OBJs::CDB_OBJs(QObject* parent) : QObject(parent) {}

CDB_OBJs::~CDB_OBJs() = default;

void CDB_OBJs::Bind(std::unique_ptr<IDatabase> implementation)
{
    // The generation is incremented even when binding nullptr, so a status queued by the previous
    // implementation no longer matches. For example, bound as generation 1 and rebound as 2 before
    // delivery, the queued status from 1 is dropped.
    ++binding;
    impl = std::move(implementation);
    if (impl) {
        const unsigned mine = binding;
        impl->SetStatusHandler([this, mine](long status) { post(status, mine); });
    }
}

void CDB_OBJs::post(long status, unsigned from)
{
    // Queued with this object as context: dropped if the proxy is gone before delivery.
    QMetaObject::invokeMethod(
        this,
        [this, status, from] {
            // Compared at delivery, not at posting, because a rebind can happen between the two.
            if (from == binding)
                emit databaseStatus(status);
        },
        Qt::QueuedConnection);
}

void CDB_OBJs::SetDatabaseName(const QString& name)
{
    if (impl)
        impl->SetDatabaseName(name);
}

long CDB_OBJs::OpenSession(long mode)
{
    if (!impl) {
        // Posted with the current generation, so it arrives like a real outcome, after this call
        // has returned.
        post(IDatabase::StatusNotBound, binding);
        return IDatabase::kLongFailure;
    }
    return impl->OpenSession(mode);
}

bool CDB_OBJs::IsConnected()
{
    return impl && impl->IsConnected();
}

bool CDB_OBJs::GetConnectionCode(char* buf, std::size_t bufSize)
{
    if (!impl) {
        // Leaves an empty string when there is room for the terminator; bufSize 0 writes nothing.
        if (buf && bufSize > 0)
            buf[0] = 0;
        return false;
    }
    return impl->GetConnectionCode(buf, bufSize);
}

bool CDB_OBJs::MayConfigure()
{
    return impl && impl->MayConfigure();
}

long CDB_OBJs::ReadStationRecord(MachineRecord& record)
{
    // 0 is the interface's unknown-or-failure answer for this operation, as it is for ReadJob.
    return impl ? impl->ReadStationRecord(record) : 0;
}

bool CDB_OBJs::ReloadStationTexts(MachineRecord& record)
{
    return impl && impl->ReloadStationTexts(record);
}

short CDB_OBJs::GetStationCount()
{
    return impl ? impl->GetStationCount() : IDatabase::kShortFailure;
}

short CDB_OBJs::ReadStationTable(MachineRecord* entries, short count)
{
    return impl ? impl->ReadStationTable(entries, count) : IDatabase::kShortFailure;
}

short CDB_OBJs::ReadJob(ProductionRecord& record)
{
    return impl ? impl->ReadJob(record) : 0;
}

short CDB_OBJs::FindJob(ProductionRecord& record)
{
    return impl ? impl->FindJob(record) : IDatabase::kShortFailure;
}

long CDB_OBJs::FillArticle(ProductionRecord& record)
{
    return impl ? impl->FillArticle(record) : IDatabase::kLongFailure;
}

short CDB_OBJs::ReadBatch(BarcodeFields& fields)
{
    return impl ? impl->ReadBatch(fields) : IDatabase::kShortFailure;
}

short CDB_OBJs::CreateBatch(BarcodeFields& fields)
{
    return impl ? impl->CreateBatch(fields) : IDatabase::kShortFailure;
}

short CDB_OBJs::StorePrintList(CPrintList& list)
{
    return impl ? impl->StorePrintList(list) : IDatabase::kShortFailure;
}

QString CDB_OBJs::AboutText() const
{
    return impl ? impl->AboutText() : QString();
}

QString CDB_OBJs::LastError() const
{
    return impl ? impl->LastError() : QStringLiteral("Keine Datenbankkomponente eingebunden.");
}

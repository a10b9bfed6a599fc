#pragma once
// The station's handle on the database component: holds the bound implementation or none,
// checks for it before every call (none: each operation's failure value), and hands
// notification 1 on as databaseStatus, always queued on this object's thread, so that the
// outcome of OpenSession arrives after OpenSession has returned.
#include "IDatabase.h"

#include <QObject>

#include <memory>

class CDB_OBJs final : public QObject {
    Q_OBJECT
public:
    explicit CDB_OBJs(QObject* parent = nullptr);
    ~CDB_OBJs() override;

    // Replaces the implementation (nullptr: none). Statuses of a replaced one are dropped.
    void Bind(std::unique_ptr<IDatabase> implementation);
    bool IsBound() const { return impl != nullptr; }

    void SetDatabaseName(const QString& name);
    // Without an implementation the outcome is StatusNotBound, so the station still goes on
    // to emergency mode as after any failed connection.
    long OpenSession(long mode);
    bool IsConnected();
    bool GetConnectionCode(char* buf, std::size_t bufSize);
    bool MayConfigure();
    long ReadStationRecord(MachineRecord& record);
    bool ReloadStationTexts(MachineRecord& record);
    short GetStationCount();
    short ReadStationTable(MachineRecord* entries, short count);
    short ReadJob(ProductionRecord& record);
    short FindJob(ProductionRecord& record);
    long FillArticle(ProductionRecord& record);
    short ReadBatch(BarcodeFields& fields);
    short CreateBatch(BarcodeFields& fields);
    short StorePrintList(CPrintList& list);
    QString AboutText() const;
    QString LastError() const;

signals:
    void databaseStatus(long status);

private:
    void post(long status, unsigned binding);

    std::unique_ptr<IDatabase> impl;
    unsigned binding = 0;  // generation of the bound implementation
};

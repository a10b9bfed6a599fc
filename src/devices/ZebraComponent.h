#pragma once
// The label printer component. Its one notification, PortFailure, tells the station in German
// why labels do not reach the printer (port gone, printer not reachable or not taking data, a
// label given up); the station keeps running either way.
#include "ComponentFactory.h"
#include "InkJetParams.h"
#include "ProductionRecord.h"

#include <QObject>
#include <QString>

#include <cstdint>

enum class ZebraOp { OpenPort = 1, ClosePort = 3, PalletChange = 5, PrintLabel = 7 };

class ZebraComponent : public QObject {
    Q_OBJECT
public:
    explicit ZebraComponent(QObject* parent = nullptr) : QObject(parent) {}

    // 0 means the port is open. The station always passes 9600, 1, 8.
    virtual int16_t OpenPort(const int32_t& port, int16_t baudRate, int16_t stopBits, int16_t dataBits) = 0;
    virtual int16_t PrintLabel(const MachineRecord& machine, const ProductionRecord& record,
                               int16_t count, int16_t typeCode) = 0;
    virtual void ClosePort() = 0;
    virtual int16_t PalletChange() = 0;
    virtual QString AboutBox() const = 0;

signals:
    void PortFailure(const QString& text);
};

using ZebraFactory = ComponentFactory<ZebraComponent>;
Q_DECLARE_INTERFACE(ZebraFactory, "org.qorm.Tessano.ZebraComponent/1.0")

/*
 * The abstract interface of the M600 inkjet component: the station calls numbered operations that
 * each return an int16_t status, and the implementation reports back through signals. The two
 * enums give the numeric codes; each operation code has a pure virtual method of the same name,
 * and each notification code a signal of the same name. Implementations are made through
 * M600Factory, which is declared as a Qt interface under the given identifier so that a plugin can
 * provide it.
 */
#pragma once
// The M600 inkjet component.
#include "ComponentFactory.h"
#include "InkJetParams.h"
#include "ProductionRecord.h"

#include <QObject>
#include <QString>

#include <cstdint>

// Codes of the operations, one per pure virtual method of the same name; the numbers are explicit
// and leave gaps.
enum class M600Op {
    OpenInkjet = 3,
    SetPrintDelay = 14,
    ResetMessages = 16,
    ServiceFunction = 17,
    LabelSettings = 18,
    InitSettings = 19,
    InterfaceSettings = 20,
    SetPiecesPerPackage = 24,
    SendPrintData = 25,
    PrintTrigger = 28,
};

// Codes of the notifications, one per signal of the same name, numbered 1 to 6 in declaration
// order.
enum class M600Notification {
    Notification1 = 1,
    InitProgress = 2,
    StatusChanged = 3,
    PrinterState = 4,
    PrinterError = 5,
    DelayChanged = 6,
};

class M600Component : public QObject {
    Q_OBJECT
public:
    explicit M600Component(QObject* parent = nullptr) : QObject(parent) {}

    // 0: the port opened and initialisation runs (progress follows as InitProgress).
    virtual int16_t OpenInkjet(const MachineRecord& machine) = 0;
    virtual int16_t SetPiecesPerPackage(int16_t count) = 0;
    // Reads the record in place; 0 means sent.
    virtual int16_t SendPrintData(const ProductionRecord& record) = 0;
    virtual int16_t SetPrintDelay(int32_t delay) = 0;
    virtual int16_t ResetMessages(int32_t reserved) = 0;
    virtual int16_t PrintTrigger() = 0;
    virtual int16_t LabelSettings(int32_t reserved) = 0;
    virtual int16_t InitSettings(int32_t reserved) = 0;
    virtual int16_t InterfaceSettings(int32_t reserved) = 0;
    virtual int16_t ServiceFunction(int32_t reserved) = 0;
    virtual QString AboutBox() const = 0;

signals:
    void Notification1();
    void InitProgress(int32_t code);  // 100 waiting, 101 done, 102 failed, -4 port error
    void StatusChanged(int16_t state);
    void PrinterState(int16_t state);
    void PrinterError(int32_t code);
    void DelayChanged(int32_t delay);
};

using M600Factory = ComponentFactory<M600Component>;
// qobject_cast on a plugin instance finds the factory by this identifier string.
Q_DECLARE_INTERFACE(M600Factory, "org.qorm.Tessano.M600Component/1.0")

#pragma once
// The PLC link component: jobs, packages and pallet events of the line's PLC.
#include "ComponentFactory.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

enum class SimaticOp {
    SetApplicationMode = 1,
    RequestJobData = 2,
    OpenPlc = 3,
    SetPiecesPerPackage = 6,
    SetScannerInput = 8,
    ReadJobCode = 10,
};

enum class SimaticNotification {
    NewJob = 1,
    PackagesDone = 2,
    MarkData = 3,
    PalletFull1 = 4,
    PalletFull2 = 5,
    StackCount1 = 6,
    StackCount2 = 7,
    PackageMarked = 8,
    PalletChange = 9,
    BatchNumber = 10,
    TakePendingJob = 11,
    ApplyBatch = 12,
};

class SimaticComponent : public QObject {
    Q_OBJECT
public:
    explicit SimaticComponent(QObject* parent = nullptr) : QObject(parent) {}

    // `ports`: SimaticPort and the second PLC value, or null when SimaticPort is 0.
    virtual int16_t OpenPlc(const std::array<int32_t, 2>* ports) = 0;
    virtual void SetScannerInput(int32_t flag) = 0;
    virtual int16_t SetPiecesPerPackage(int16_t count) = 0;
    // Fills the quarter hour and the eight-digit number YYMMDDNN in place.
    virtual int16_t ReadJobCode(int16_t& quarterHour, int32_t& timeCode) = 0;
    virtual int16_t SetApplicationMode(int16_t mode) = 0;
    // Asks the PLC to send the current job data again: it answers with its current job's
    // batch number (notification 10) and the job (notification 1). Returns at once.
    virtual int16_t RequestJobData() = 0;
    virtual QString AboutBox() const = 0;

signals:
    void NewJob(int32_t jobNumber);
    void PackagesDone(int16_t quarterHour, int32_t timeCode, int16_t count);
    void MarkData(int16_t quarterHour, int32_t timeCode);
    void PalletFull1(int16_t count);
    void PalletFull2(int16_t count);
    void StackCount1(int32_t count);
    void StackCount2(int32_t count);
    void PackageMarked();
    void PalletChange();
    void BatchNumber(const QString& batch);  // a null text stands for a null reference
    void TakePendingJob();
    void ApplyBatch();

    // The state of the link to the PLC for the status bar: 0 down, 1 connecting, 2 up,
    // with its German text. Links that cannot fail never send it.
    void LinkStateChanged(int state, const QString& text);
    // The PLC sent something malformed (German text); the entry was not taken.
    void ProtocolError(const QString& text);
};

using SimaticFactory = ComponentFactory<SimaticComponent>;
Q_DECLARE_INTERFACE(SimaticFactory, "org.qorm.Tessano.SimaticComponent/1.1")

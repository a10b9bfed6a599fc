#pragma once
// The digital I/O board: machine start/stop like the relay card, plus the inkjet trigger
// input and output.
#include "ComponentFactory.h"

#include <QObject>
#include <QString>

#include <cstdint>

enum class ApciOp { Stop = 1, Halt = 2, ReadChannel = 3, Start = 8, SetChannel = 11 };
enum class ApciNotification { ChannelChanged = 1 };

class ApciComponent : public QObject {
    Q_OBJECT
public:
    explicit ApciComponent(QObject* parent = nullptr) : QObject(parent) {}

    // Channel 1 is true while production runs.
    virtual bool ReadChannel(int16_t channel) = 0;
    virtual int16_t Start() = 0;
    virtual bool Stop() = 0;
    virtual bool Halt() = 0;
    virtual void SetChannel(int16_t channel, int16_t value) = 0;
    virtual QString AboutBox() const = 0;

signals:
    void ChannelChanged(int16_t channel, int16_t value);
    // The state of the link to the device for the status bar: 0 down, 1 connecting, 2 up,
    // with its German text. Devices that cannot lose their link never send it.
    void LinkStateChanged(int state, const QString& text);
};

using ApciFactory = ComponentFactory<ApciComponent>;
Q_DECLARE_INTERFACE(ApciFactory, "org.qorm.Tessano.ApciComponent/1.0")

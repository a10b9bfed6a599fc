#pragma once
// The relay card that starts, stops and holds the packing machine. Its only notification
// is the state of its link, for cards reached over the network.
#include "ComponentFactory.h"

#include <QObject>
#include <QString>

enum class RelaisOp { Stop = 1, Halt = 2, Start = 3, IsRunning = 4 };

class RelaisComponent : public QObject {
    Q_OBJECT
public:
    explicit RelaisComponent(QObject* parent = nullptr) : QObject(parent) {}

    virtual bool IsRunning() = 0;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual bool Halt() = 0;
    virtual QString AboutBox() const = 0;

signals:
    // The state of the link to the device for the status bar: 0 down, 1 connecting, 2 up,
    // with its German text. Devices that cannot lose their link never send it.
    void LinkStateChanged(int state, const QString& text);
};

using RelaisFactory = ComponentFactory<RelaisComponent>;
Q_DECLARE_INTERFACE(RelaisFactory, "org.qorm.Tessano.RelaisComponent/1.0")

#pragma once
// What every Modbus TCP client of the station shares. libmodbus calls block, so a link
// lives on a worker thread (see WorkerThread): it connects, polls at the set period and,
// after any failed request, closes the connection and tries again after a pause that
// doubles from reconnectMinMs up to reconnectMaxMs. Each blocking call is bounded by the
// response timeout. Its state reaches the owner through the queued signal.
#include "ModbusConfig.h"

#include <QObject>
#include <QString>

#include <cstdint>

typedef struct _modbus modbus_t;
class QLoggingCategory;
class QTimer;

class ModbusLink : public QObject {
    Q_OBJECT
public:
    enum State { Down = 0, Connecting = 1, Up = 2 };

    using LogCategory = const QLoggingCategory& (*)();

    // `device` names the peer in the status texts ("SPS", "E/A-Modul"), `component` the
    // component in the journal ("Simatic", "Relais", "Apci").
    ModbusLink(ModbusEndpoint endpoint, const ModbusConfig& timing, QString device, QString component,
               LogCategory log, QObject* parent = nullptr);
    ~ModbusLink() override;

    // Starts connecting. Call on the link's thread.
    void start();
    bool isUp() const { return state == Up; }

    // "0,5 s", "4 s": a pause as the status texts show it.
    static QString seconds(int ms);

signals:
    void linkStateChanged(int state, const QString& text);

protected:
    // Right after connecting, before the link counts as up: check the peer. False when
    // the link failed. The first poll follows at once.
    virtual bool connected(modbus_t* ctx) = 0;
    // One poll of a connected link. False when the link failed.
    virtual bool poll(modbus_t* ctx) = 0;

    // Reports a failed request (with libmodbus's reason) and reconnects later. Returns
    // false, so that callers can `return failed(...)`.
    bool failed(const char* what);
    // Gives up the connection for a peer that answers but cannot be used; reconnects later.
    bool refused(const QString& why);
    // The connection while up (or while connecting, inside connected()), else null.
    modbus_t* connection() const { return ctx; }
    // Polls at once instead of waiting for the period, e.g. to send a command.
    void pollSoon();

private:
    void connectNow();
    void pollNow();
    void drop(const QString& why);
    void setState(State next, const QString& text);

    ModbusEndpoint endpoint;
    ModbusConfig timing;
    QString device;
    QString component;
    LogCategory log;
    modbus_t* ctx = nullptr;
    QTimer* pollTimer = nullptr;
    QTimer* retryTimer = nullptr;
    int retryMs = 0;
    State state = Down;
    QString stateText;
    bool polling = false;
};

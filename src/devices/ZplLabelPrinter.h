#pragma once
// A real label printer that takes ZPL II, on a serial port ("zpl-serial") or over raw TCP
// ("zpl-tcp", a network printer's port 9100). The label itself comes from the station
// (DeviceContext::labelZpl); this component only gets it to the printer, without ever
// waiting on the window's thread:
//
// - Writes are asynchronous. What is not yet with the printer (the output buffer and, on
//   Linux, what the kernel holds unsent or unacknowledged) is bounded: a label that would
//   exceed maxPendingBytes is given up and reported. Output that does not move for
//   stallTimeoutMs means the printer no longer takes data: it is dropped and reported, the
//   serial port closed, the network connection dropped and made anew.
// - Serial: OpenPort opens the device of the port number (a quick call) with the line
//   settings the station passes, no parity, no handshake. ClosePort lets what is still to be
//   sent go out first and closes the port afterwards; an OpenPort meanwhile simply keeps
//   the port. A switched-off printer on a line without handshake cannot be noticed.
// - TCP: one connection, kept in the background. OpenPort answers at once: 0 when it is up,
//   otherwise 2 and a connection attempt starts (and is retried, slower each time, up to
//   every 30 s). ClosePort keeps the connection: a network printer serves one connection
//   at a time, and the next package's label then needs no new handshake; a printer that
//   went away is noticed meanwhile (keep-alive) and reconnected in the background.
// - PalletChange sends nothing: a pallet change means nothing to the label stock, and a
//   blank feed would waste a label. On the network it is a moment to reconnect.
//
// Failures go to the station as PortFailure with a German text, always after the call that
// met them has returned. A lasting state (no device, not reachable) is reported once until
// the port worked again; a label given up is reported every time.
//
// Results: OpenPort 0 open, 1 no device or address configured, 2 not open / not connected,
// 3 line settings refused. PrintLabel 0 handed to the port, 1 port not open, 2 label given
// up, 3 no label for the record.
#include "ZebraComponent.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

class ZplLabelPrinter final : public ZebraComponent {
    Q_OBJECT
public:
    using LabelZpl = std::function<QByteArray(const MachineRecord&, const ProductionRecord&, int16_t, int16_t)>;
    using DeviceLookup = std::function<QString(int port)>;

    struct Options {
        qint64 maxPendingBytes = 64 * 1024;
        int stallTimeoutMs = 15000;
        int connectTimeoutMs = 5000;
        int reconnectMinMs = 1000;
        int reconnectMaxMs = 30000;
        int pollMs = 100;  // how often output in flight is looked at
    };

    static std::unique_ptr<ZplLabelPrinter> Serial(DeviceLookup deviceForPort, LabelZpl label);
    static std::unique_ptr<ZplLabelPrinter> Serial(DeviceLookup deviceForPort, LabelZpl label, const Options& options);
    static std::unique_ptr<ZplLabelPrinter> Tcp(const QString& host, int port, LabelZpl label);
    static std::unique_ptr<ZplLabelPrinter> Tcp(const QString& host, int port, LabelZpl label, const Options& options);
    ~ZplLabelPrinter() override;

    int16_t OpenPort(const int32_t& port, int16_t baudRate, int16_t stopBits, int16_t dataBits) override;
    int16_t PrintLabel(const MachineRecord& machine, const ProductionRecord& record, int16_t count,
                       int16_t typeCode) override;
    void ClosePort() override;
    int16_t PalletChange() override;
    QString AboutBox() const override;

    bool isPortOpen() const { return portOpen; }
    bool isConnected() const;  // TCP: the connection is up; serial: the device is open
    // Bytes written but not yet with the printer.
    qint64 pendingBytes() const;

    static const QString kNoDevice;
    static const QString kOpenFailed;
    static const QString kSettingsRefused;
    static const QString kDeviceLost;
    static const QString kWriteFailed;
    static const QString kLabelDropped;
    static const QString kStalled;
    static const QString kNoHost;
    static const QString kUnreachable;
    static const QString kConnectionLost;

private:
    enum class Link { Serial, Tcp };
    ZplLabelPrinter(Link link, LabelZpl label, Options options);

    QIODevice& device();
    QString where() const;
    int16_t openSerial(int32_t port, int16_t baudRate, int16_t stopBits, int16_t dataBits);
    void dropSerial();
    void connectNow();
    void scheduleReconnect();
    void onConnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onSerialError(QSerialPort::SerialPortError error);
    void watchOutput();
    void poll();
    // A lasting failure: reported once until the port works again.
    void fail(const QString& text);
    // A single event: always reported.
    void report(const QString& text);
    void notify(const QString& text);
    void recovered() { lastFailure.clear(); }

    Link link;
    LabelZpl label;
    Options options;
    DeviceLookup deviceForPort;
    QString serialDevice;  // the device path opened last
    QString host;
    int tcpPort = 0;

    QSerialPort serial;
    QTcpSocket socket;
    QTimer pollTimer;
    QTimer connectTimer;
    QTimer reconnectTimer;
    QElapsedTimer sinceProgress;
    QElapsedTimer sinceLabel;
    qint64 lastPending = 0;
    int reconnectDelayMs = 0;
    bool portOpen = false;
    bool closing = false;      // serial: close once the output is out
    bool connecting = false;   // TCP: an attempt is under way
    bool wanted = false;       // TCP: the station has asked for the printer at least once
    bool dropping = false;     // TCP: the connection is being dropped by us
    QString lastFailure;
};

#include "ZplLabelPrinter.h"

#include "Latin1.h"
#include "ProductionRecord.h"

#include <QLoggingCategory>
#include <QSignalBlocker>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcLabel, "tessano.label")

// A printer that went away while the connection was idle is noticed after about
// idle + count x interval seconds.
constexpr int kKeepAliveIdleS = 10;
constexpr int kKeepAliveIntervalS = 5;
constexpr int kKeepAliveCount = 3;

// What the kernel still holds for the descriptor: unsent bytes of a serial line, unsent or
// unacknowledged bytes of a TCP connection. 0 when it cannot tell.
qint64 kernelQueued(qintptr fd)
{
    int queued = 0;
    if (fd < 0 || ::ioctl(static_cast<int>(fd), TIOCOUTQ, &queued) != 0)
        return 0;
    return std::max(queued, 0);
}

void keepAlive(qintptr fd)
{
    if (fd < 0)
        return;
    const int on = 1;
    const int idle = kKeepAliveIdleS;
    const int interval = kKeepAliveIntervalS;
    const int count = kKeepAliveCount;
    const int s = static_cast<int>(fd);
    ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

QSerialPort::DataBits dataBitsOf(int bits)
{
    switch (bits) {
    case 5: return QSerialPort::Data5;
    case 6: return QSerialPort::Data6;
    case 7: return QSerialPort::Data7;
    default: return QSerialPort::Data8;
    }
}

} // namespace

const QString ZplLabelPrinter::kNoDevice = QStringLiteral("Etikettendrucker: Für Port %1 ist keine Schnittstelle eingestellt.");
const QString ZplLabelPrinter::kOpenFailed = QStringLiteral("Etikettendrucker: Die Schnittstelle %1 lässt sich nicht öffnen.");
const QString ZplLabelPrinter::kSettingsRefused =
    QStringLiteral("Etikettendrucker: Die Schnittstelle %1 nimmt die Einstellungen nicht an.");
const QString ZplLabelPrinter::kDeviceLost =
    QStringLiteral("Etikettendrucker: Die Schnittstelle %1 ist ausgefallen (Kabel getrennt?).");
const QString ZplLabelPrinter::kWriteFailed = QStringLiteral("Etikettendrucker: Schreibfehler an %1.");
const QString ZplLabelPrinter::kLabelDropped =
    QStringLiteral("Etikettendrucker nimmt keine Daten an: Etikett für Paket %1 verworfen.");
const QString ZplLabelPrinter::kStalled =
    QStringLiteral("Etikettendrucker an %1 nimmt seit %2 s keine Daten an: Ausgabe abgebrochen.");
const QString ZplLabelPrinter::kNoHost = QStringLiteral("Etikettendrucker: Keine Netzwerkadresse eingestellt.");
const QString ZplLabelPrinter::kUnreachable = QStringLiteral("Etikettendrucker %1 ist nicht erreichbar.");
const QString ZplLabelPrinter::kConnectionLost = QStringLiteral("Verbindung zum Etikettendrucker %1 unterbrochen.");

std::unique_ptr<ZplLabelPrinter> ZplLabelPrinter::Serial(DeviceLookup lookup, LabelZpl label)
{
    return Serial(std::move(lookup), std::move(label), Options{});
}

std::unique_ptr<ZplLabelPrinter> ZplLabelPrinter::Tcp(const QString& host, int port, LabelZpl label)
{
    return Tcp(host, port, std::move(label), Options{});
}

std::unique_ptr<ZplLabelPrinter> ZplLabelPrinter::Serial(DeviceLookup lookup, LabelZpl label, const Options& options)
{
    std::unique_ptr<ZplLabelPrinter> p(new ZplLabelPrinter(Link::Serial, std::move(label), options));
    p->deviceForPort = std::move(lookup);
    return p;
}

std::unique_ptr<ZplLabelPrinter> ZplLabelPrinter::Tcp(const QString& host, int port, LabelZpl label,
                                                      const Options& options)
{
    std::unique_ptr<ZplLabelPrinter> p(new ZplLabelPrinter(Link::Tcp, std::move(label), options));
    p->host = host.trimmed();
    p->tcpPort = port;
    return p;
}

ZplLabelPrinter::ZplLabelPrinter(Link l, LabelZpl zpl, Options o)
    : link(l), label(std::move(zpl)), options(o), serial(this), socket(this), pollTimer(this), connectTimer(this),
      reconnectTimer(this)
{
    options.pollMs = std::max(options.pollMs, 10);
    options.reconnectMinMs = std::max(options.reconnectMinMs, 10);
    options.reconnectMaxMs = std::max(options.reconnectMaxMs, options.reconnectMinMs);
    reconnectDelayMs = options.reconnectMinMs;
    pollTimer.setInterval(options.pollMs);
    connect(&pollTimer, &QTimer::timeout, this, &ZplLabelPrinter::poll);
    connectTimer.setSingleShot(true);
    connect(&connectTimer, &QTimer::timeout, this, [this] {
        // The attempt took too long: given up like a refused one.
        socket.abort();
        onSocketError(QAbstractSocket::SocketTimeoutError);
    });
    reconnectTimer.setSingleShot(true);
    connect(&reconnectTimer, &QTimer::timeout, this, &ZplLabelPrinter::connectNow);
    connect(&serial, &QSerialPort::errorOccurred, this, &ZplLabelPrinter::onSerialError);
    connect(&socket, &QTcpSocket::connected, this, &ZplLabelPrinter::onConnected);
    connect(&socket, &QTcpSocket::errorOccurred, this, &ZplLabelPrinter::onSocketError);
    connect(&socket, &QTcpSocket::disconnected, this, &ZplLabelPrinter::onDisconnected);
}

ZplLabelPrinter::~ZplLabelPrinter()
{
    // Nothing waits here: what is still unsent is dropped with the port.
    pollTimer.stop();
    connectTimer.stop();
    reconnectTimer.stop();
    socket.disconnect(this);
    serial.disconnect(this);
    if (serial.isOpen())
        dropSerial();
    socket.abort();
}

QIODevice& ZplLabelPrinter::device()
{
    if (link == Link::Serial)
        return serial;
    return socket;
}

QString ZplLabelPrinter::where() const
{
    if (link == Link::Serial)
        return serialDevice;
    return QStringLiteral("%1:%2").arg(host).arg(tcpPort);
}

bool ZplLabelPrinter::isConnected() const
{
    return link == Link::Serial ? serial.isOpen() : socket.state() == QAbstractSocket::ConnectedState;
}

qint64 ZplLabelPrinter::pendingBytes() const
{
    if (link == Link::Serial)
        return serial.isOpen() ? serial.bytesToWrite() + kernelQueued(serial.handle()) : 0;
    if (socket.state() != QAbstractSocket::ConnectedState)
        return 0;
    return socket.bytesToWrite() + kernelQueued(socket.socketDescriptor());
}

void ZplLabelPrinter::fail(const QString& text)
{
    qCWarning(lcLabel).noquote() << text;
    if (text == lastFailure)
        return;
    lastFailure = text;
    notify(text);
}

void ZplLabelPrinter::report(const QString& text)
{
    qCWarning(lcLabel).noquote() << text;
    notify(text);
}

// Told after the station's call has returned, like every notification of a device: the
// station never finds itself back in its own handler while it is calling the printer.
void ZplLabelPrinter::notify(const QString& text)
{
    QMetaObject::invokeMethod(this, [this, text] { emit PortFailure(text); }, Qt::QueuedConnection);
}

int16_t ZplLabelPrinter::OpenPort(const int32_t& port, int16_t baudRate, int16_t stopBits, int16_t dataBits)
{
    if (link == Link::Serial)
        return openSerial(port, baudRate, stopBits, dataBits);

    if (host.isEmpty() || tcpPort < 1 || tcpPort > 65535) {
        fail(kNoHost);
        return 1;
    }
    wanted = true;
    if (socket.state() == QAbstractSocket::ConnectedState) {
        portOpen = true;
        return 0;
    }
    // Asked for now: a waiting retry is brought forward.
    if (!connecting) {
        reconnectDelayMs = options.reconnectMinMs;
        connectNow();
    }
    return 2;
}

int16_t ZplLabelPrinter::openSerial(int32_t port, int16_t baudRate, int16_t stopBits, int16_t dataBits)
{
    const QString name = port > 0 && deviceForPort ? deviceForPort(port) : QString();
    // The previous label is still going out through this very port: it simply stays open.
    if (serial.isOpen() && !name.isEmpty() && name == serialDevice) {
        closing = false;
        portOpen = true;
        return 0;
    }
    if (serial.isOpen()) {
        if (pendingBytes() > 0)
            report(kWriteFailed.arg(serialDevice));
        dropSerial();
    }
    portOpen = false;
    if (name.isEmpty()) {
        fail(kNoDevice.arg(port));
        return 1;
    }
    serial.setPortName(name);
    serialDevice = name;
    if (!serial.open(QIODevice::WriteOnly)) {
        fail(kOpenFailed.arg(name));
        return 2;
    }
    const bool configured = serial.setBaudRate(baudRate > 0 ? baudRate : 9600) && serial.setDataBits(dataBitsOf(dataBits))
        && serial.setParity(QSerialPort::NoParity)
        && serial.setStopBits(stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop)
        && serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        dropSerial();
        fail(kSettingsRefused.arg(name));
        return 3;
    }
    portOpen = true;
    recovered();
    return 0;
}

// Closes the serial port without waiting for output: whatever was still to go is discarded
// first, so that closing a line that does not drain cannot hold the thread.
void ZplLabelPrinter::dropSerial()
{
    closing = false;
    pollTimer.stop();
    if (!serial.isOpen())
        return;
    // Clearing a line that is gone fails once more; that is known already.
    const QSignalBlocker quiet(serial);
    serial.clear(QSerialPort::Output);
    serial.close();
    serial.clearError();
}

int16_t ZplLabelPrinter::PrintLabel(const MachineRecord& machine, const ProductionRecord& record, int16_t count,
                                    int16_t typeCode)
{
    if (!portOpen || !isConnected())
        return 1;
    const QByteArray zpl = label ? label(machine, record, count, typeCode) : QByteArray();
    if (zpl.isEmpty())
        return 3;
    if (pendingBytes() + zpl.size() > options.maxPendingBytes) {
        report(kLabelDropped.arg(fromFixed(record.barcode.codeText)));
        return 2;
    }
    QIODevice& out = device();
    if (out.write(zpl) != zpl.size()) {
        report(kWriteFailed.arg(where()));
        return 2;
    }
    // Out now as far as the connection takes it, the rest when the event loop runs.
    if (link == Link::Tcp)
        socket.flush();
    sinceLabel.start();
    watchOutput();
    return 0;
}

void ZplLabelPrinter::ClosePort()
{
    portOpen = false;
    if (link == Link::Tcp || !serial.isOpen())
        return;
    if (pendingBytes() == 0) {
        serial.close();
        return;
    }
    closing = true;
    watchOutput();
}

int16_t ZplLabelPrinter::PalletChange()
{
    if (link == Link::Tcp && wanted && socket.state() == QAbstractSocket::UnconnectedState && !connecting) {
        reconnectTimer.stop();
        connectNow();
    }
    return 0;
}

QString ZplLabelPrinter::AboutBox() const
{
    if (link == Link::Serial) {
        QString text = QStringLiteral("Etikettendrucker (ZPL II, serielle Schnittstelle)\nTessano-Gerätekomponente");
        if (serial.isOpen())
            text += QStringLiteral("\nAnschluss: ") + serialDevice;
        return text;
    }
    return QStringLiteral("Etikettendrucker (ZPL II, Netzwerk)\nTessano-Gerätekomponente\nDrucker: %1 (%2)")
        .arg(where(), isConnected() ? QStringLiteral("verbunden") : QStringLiteral("nicht verbunden"));
}

// New output does not count as progress: a printer that stopped taking data is found out
// after the stall time however many labels the station sends meanwhile.
void ZplLabelPrinter::watchOutput()
{
    lastPending = pendingBytes();
    if (pollTimer.isActive())
        return;
    sinceProgress.start();
    pollTimer.start();
}

void ZplLabelPrinter::poll()
{
    const qint64 pending = pendingBytes();
    if (pending < lastPending)
        sinceProgress.start();
    lastPending = pending;
    if (pending == 0) {
        pollTimer.stop();
        if (closing) {
            closing = false;
            serial.close();
        }
        return;
    }
    if (sinceProgress.elapsed() < options.stallTimeoutMs)
        return;
    // The printer has not taken a byte for the whole time: give up what is in flight.
    report(kStalled.arg(where()).arg((options.stallTimeoutMs + 999) / 1000));
    pollTimer.stop();
    if (link == Link::Serial) {
        dropSerial();
        portOpen = false;
    } else {
        portOpen = false;
        dropping = true;  // our own abort is no loss to report again
        socket.abort();
        dropping = false;
        scheduleReconnect();
    }
}

void ZplLabelPrinter::onSerialError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    qCWarning(lcLabel).noquote() << serialDevice << serial.errorString();
    // Only an open port's failures matter here; open() failing is answered by OpenPort.
    if (!serial.isOpen())
        return;
    if (error != QSerialPort::ResourceError && error != QSerialPort::WriteError)
        return;
    dropSerial();
    report((error == QSerialPort::ResourceError ? kDeviceLost : kWriteFailed).arg(serialDevice));
    portOpen = false;
}

void ZplLabelPrinter::connectNow()
{
    if (connecting || socket.state() != QAbstractSocket::UnconnectedState)
        return;
    connecting = true;
    socket.connectToHost(host, static_cast<quint16>(tcpPort));
    connectTimer.start(std::max(options.connectTimeoutMs, 1));
}

void ZplLabelPrinter::scheduleReconnect()
{
    if (reconnectTimer.isActive())
        return;
    reconnectTimer.start(reconnectDelayMs);
    reconnectDelayMs = std::min(reconnectDelayMs * 2, options.reconnectMaxMs);
}

void ZplLabelPrinter::onConnected()
{
    connecting = false;
    connectTimer.stop();
    reconnectDelayMs = options.reconnectMinMs;
    keepAlive(socket.socketDescriptor());
    qCInfo(lcLabel).noquote() << "label printer connected:" << where();
    recovered();
}

void ZplLabelPrinter::onSocketError(QAbstractSocket::SocketError error)
{
    if (!connecting)
        return;  // a connection that was up: onDisconnected takes it
    qCWarning(lcLabel).noquote() << where() << error << socket.errorString();
    connecting = false;
    connectTimer.stop();
    portOpen = false;
    fail(kUnreachable.arg(where()));
    scheduleReconnect();
}

void ZplLabelPrinter::onDisconnected()
{
    if (dropping)
        return;
    const bool labelInFlight = pollTimer.isActive() || (sinceLabel.isValid() && sinceLabel.elapsed() < options.stallTimeoutMs);
    pollTimer.stop();
    portOpen = false;
    // A printer that closes an idle connection is simply connected again; losing it while a
    // label was on its way is worth telling.
    if (labelInFlight)
        report(kConnectionLost.arg(where()));
    else
        qCInfo(lcLabel).noquote() << "label printer closed the connection:" << where();
    sinceLabel.invalidate();
    reconnectDelayMs = options.reconnectMinMs;
    scheduleReconnect();
}

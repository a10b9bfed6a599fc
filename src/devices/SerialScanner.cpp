/*
 * Drives a serial scanner through a QSerialPort opened read-only. OpenScanner maps the port number
 * to a device through the injected lookup, applies the configured line settings and discards old
 * input. Each readyRead passes the bytes through the framer and turns its lines into BarcodeRead
 * or Misread signals. The framer's no-read text and length limit are fixed at construction, and
 * closing resets the framer so no partial line carries into the next session.
 */
#include "SerialScanner.h"

#include "JournalEvent.h"
#include "LogCategories.h"

#include <algorithm>

namespace {

// What a read may take from the port at once; the framer bounds what it keeps.
constexpr qint64 kReadChunk = 4096;
constexpr int kLongestCode = 1024;

std::size_t codeLimit(int configured)
{
    // Non-positive settings fall back to 64 and larger ones are capped: 2000 gives 1024.
    return static_cast<std::size_t>(configured > 0 ? std::min(configured, kLongestCode) : 64);
}

QSerialPort::DataBits dataBitsOf(int bits)
{
    switch (bits) {
    case 5: return QSerialPort::Data5;
    case 6: return QSerialPort::Data6;
    case 7: return QSerialPort::Data7;
    // Unlisted widths, including 8, use eight data bits.
    default: return QSerialPort::Data8;
    }
}

QSerialPort::Parity parityOf(char parity)
{
    switch (parity) {
    case 'E': case 'e': return QSerialPort::EvenParity;
    case 'O': case 'o': return QSerialPort::OddParity;
    // Any other letter, including 'N', means no parity.
    default: return QSerialPort::NoParity;
    }
}

} // namespace

SerialScanner::SerialScanner(DeviceLookup lookup, const SerialScannerConfig& cfg, QObject* parent)
    : ScannerComponent(parent),
      deviceForPort(std::move(lookup)),
      config(cfg),
      serial(this),
      framer(cfg.noReadText.trimmed().toLatin1().toStdString(), codeLimit(cfg.maxCodeLength))
{
    // Limits QSerialPort's internal read buffer to one chunk.
    serial.setReadBufferSize(kReadChunk);
    connect(&serial, &QSerialPort::readyRead, this, &SerialScanner::readAvailable);
}

int16_t SerialScanner::OpenScanner(int16_t port, int16_t mode)
{
    Q_UNUSED(mode);  // the scanner's own operating mode; a line scanner needs none
    // Closing first resets the framer, so reopening never continues an earlier line.
    CloseScanner();
    // A port of zero or less, a missing lookup or an empty lookup result gives 1 without touching
    // the port.
    const QString device = port > 0 && deviceForPort ? deviceForPort(port) : QString();
    if (device.isEmpty())
        return 1;
    serial.setPortName(device);
    openedDevice = device;
    // configure runs only after a successful open; if either fails, the device and its error
    // string are logged, the port is closed and 2 is returned.
    if (!serial.open(QIODevice::ReadOnly) || !configure()) {
        JournalEvent(lcDevice()).device(QStringLiteral("Scanner")).file(device).reason(serial.errorString())
            .warning(QStringLiteral("Scanner an %1 nicht geöffnet").arg(device));
        serial.close();
        return 2;
    }
    JournalEvent(lcDevice()).device(QStringLiteral("Scanner")).file(device)
        .info(QStringLiteral("Scanner an %1 geöffnet").arg(device));
    // Codes read while the scanner was closed are stale: they belong to packages long gone.
    serial.clear(QSerialPort::Input);
    return 0;
}

bool SerialScanner::configure()
{
    // Stops at the first setting the port rejects; a non-positive baud rate uses 9600, and any
    // stop-bit value other than 2 uses one.
    return serial.setBaudRate(config.baudRate > 0 ? config.baudRate : 9600)
        && serial.setDataBits(dataBitsOf(config.dataBits))
        && serial.setParity(parityOf(config.parity))
        && serial.setStopBits(config.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop)
        && serial.setFlowControl(QSerialPort::NoFlowControl);
}

void SerialScanner::CloseScanner()
{
    if (serial.isOpen())
        serial.close();
    framer.reset();
}

QString SerialScanner::AboutBox() const
{
    QString text = QStringLiteral("Scanner (serielle Schnittstelle)\nTessano-Gerätekomponente");
    if (serial.isOpen())
        text += QStringLiteral("\nAnschluss: ") + openedDevice;
    return text;
}

void SerialScanner::readAvailable()
{
    while (serial.bytesAvailable() > 0) {
        const QByteArray chunk = serial.read(kReadChunk);
        if (chunk.isEmpty())
            break;
        for (const ScannerLineFramer::Line& line :
             framer.feed(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())))) {
            // Checked before each delivery because a receiver may call CloseScanner from inside
            // the signal; the remaining lines framed from this chunk are then dropped.
            if (!serial.isOpen())
                return;  // a receiver closed the scanner: the rest of the read is not delivered
            if (line.kind == ScannerLineFramer::Kind::Code)
                emit BarcodeRead(QString::fromLatin1(line.text.data(), static_cast<qsizetype>(line.text.size())), 0);
            else
                emit Misread(1);
        }
    }
}

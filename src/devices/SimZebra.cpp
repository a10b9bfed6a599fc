/*
 * Simulates the label printer. Calls are logged, and OpenPort opens the port when its set result
 * is 0. While the port is open, PrintLabel counts copies and writes one picture for each
 * successful call. Pictures come from the LabelPng callback and go into the folder under a name
 * from PictureName. Without a callback or folder, nothing is written, and a write failure only
 * logs a warning.
 */
#include "SimZebra.h"

#include "Latin1.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

SimZebra::SimZebra(QObject* parent) : ZebraComponent(parent) {}

SimZebra::SimZebra(LabelPng labelPicture, const QString& pictureFolder, QObject* parent)
    : ZebraComponent(parent), picture(std::move(labelPicture)), folder(pictureFolder)
{
}

int16_t SimZebra::OpenPort(const int32_t& port, int16_t baudRate, int16_t stopBits, int16_t dataBits)
{
    calls.add(ZebraOp::OpenPort, "OpenPort", {port, baudRate, stopBits, dataBits});
    open = openResult == 0;
    return openResult;
}

int16_t SimZebra::PrintLabel(const MachineRecord& machine, const ProductionRecord& record, int16_t count,
                             int16_t typeCode)
{
    calls.add(ZebraOp::PrintLabel, "PrintLabel",
              {fromFixed(machine.name), fromFixed(record.barcode.codeText), count, typeCode});
    // A closed port answers 1 before the set print result is looked at, and nothing is counted.
    if (!open)
        return 1;
    if (printResult != 0)
        return printResult;
    // A count of zero or below adds no labels, but a picture is still written.
    labels += count > 0 ? count : 0;
    writePicture(machine, record, typeCode);
    return 0;
}

void SimZebra::ClosePort()
{
    calls.add(ZebraOp::ClosePort, "ClosePort");
    open = false;
}

int16_t SimZebra::PalletChange()
{
    calls.add(ZebraOp::PalletChange, "PalletChange");
    return 0;
}

QString SimZebra::AboutBox() const
{
    QString text = QStringLiteral("Etikettendrucker (Simulation)\nTessano-Gerätekomponente");
    if (!folder.isEmpty() && picture)
        text += QStringLiteral("\nEtiketten als Bild in: ") + folder;
    return text;
}

QString SimZebra::PictureName(const QString& folder, const QString& codeText)
{
    QString code;
    for (const QChar c : codeText)
        code += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') ? c : QLatin1Char('_');
    if (code.isEmpty())
        code = QStringLiteral("ohne-Code");
    const QDir dir(folder);
    QString name = dir.filePath(QStringLiteral("Etikett_%1.png").arg(code));
    // Takes the first free name: when Etikett_X.png exists, Etikett_X_2.png is tried next.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = dir.filePath(QStringLiteral("Etikett_%1_%2.png").arg(code).arg(n));
    return name;
}

// A label picture that cannot be written costs the simulation nothing but the picture.
void SimZebra::writePicture(const MachineRecord& machine, const ProductionRecord& record, int16_t typeCode)
{
    if (folder.isEmpty() || !picture)
        return;
    const QByteArray png = picture(machine, record, typeCode);
    if (png.isEmpty() || !QDir().mkpath(folder)) {
        qWarning().noquote() << "simulated label printer: no picture in" << folder;
        return;
    }
    // QSaveFile puts the file in place only on commit, so a failed write leaves no partial PNG,
    // and lastFile keeps the earlier picture.
    QSaveFile file(PictureName(folder, fromFixed(record.barcode.codeText)));
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        qWarning().noquote() << "simulated label printer:" << file.fileName() << file.errorString();
        return;
    }
    lastFile = file.fileName();
}

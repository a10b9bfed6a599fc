#pragma once
// Simulated label printer: OpenPort answers 0 (or the set result); labels are counted
// while the port is open. Given a picture of the label (DeviceContext::labelPng) and a
// folder, it also puts each printed label there as a PNG file, so that a simulated line's
// labels can be looked at; the copies of a label share one picture.
#include "CallLog.h"
#include "ZebraComponent.h"

#include <QByteArray>

#include <functional>

class SimZebra final : public ZebraComponent {
    Q_OBJECT
public:
    using LabelPng = std::function<QByteArray(const MachineRecord&, const ProductionRecord&, int16_t typeCode)>;

    explicit SimZebra(QObject* parent = nullptr);
    SimZebra(LabelPng picture, const QString& folder, QObject* parent = nullptr);

    int16_t OpenPort(const int32_t& port, int16_t baudRate, int16_t stopBits, int16_t dataBits) override;
    int16_t PrintLabel(const MachineRecord& machine, const ProductionRecord& record, int16_t count,
                       int16_t typeCode) override;
    void ClosePort() override;
    int16_t PalletChange() override;
    QString AboutBox() const override;

    void setOpenResult(int16_t result) { openResult = result; }
    // What PrintLabel answers while the port is open (0: the label is printed).
    void setPrintResult(int16_t result) { printResult = result; }
    bool isOpen() const { return open; }
    int labelCount() const { return labels; }
    const CallLog& log() const { return calls; }
    // The picture written last; empty when none was.
    QString lastPicture() const { return lastFile; }

    // "Etikett_<code>.png" in the folder, with "_2", "_3", ... when that name is taken.
    // Characters other than letters, digits and '-' in the code become '_'.
    static QString PictureName(const QString& folder, const QString& codeText);

private:
    void writePicture(const MachineRecord& machine, const ProductionRecord& record, int16_t typeCode);

    CallLog calls;
    LabelPng picture;
    QString folder;
    QString lastFile;
    int16_t openResult = 0;
    int16_t printResult = 0;
    bool open = false;
    int labels = 0;
};

#include "DemoAckLog.h"

#include "CPrintList.h"
#include "FixedText.h"

DemoAckLog::DemoAckLog(const QString& path) : file(path) {}

bool DemoAckLog::open(QString* error)
{
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

void DemoAckLog::saved(const CPrintList& stack)
{
    if (!file.isOpen())
        return;
    QByteArray lines;
    for (const BarcodeFields& entry : stack.entries) {
        const std::string code(fixedtext::view(entry.codeText));
        std::string key = code + '#' + std::to_string(entry.sequenceNo);
        if (!named.insert(std::move(key)).second)
            continue;
        lines += QByteArray::fromStdString(code) + '\t' + QByteArray::number(entry.jobNumber) + '\t'
                 + QByteArray::number(entry.sequenceNo) + '\n';
    }
    if (lines.isEmpty())
        return;
    // One write of whole lines, passed on at once: a kill leaves no line half written in
    // the program's buffer.
    file.write(lines);
    file.flush();
}

/*
 * Declares the abstract scanner interface on QObject: implementations open a numbered port through
 * OpenScanner and report each code through BarcodeRead and each no-read through Misread.
 * ScannerFactory is declared as a Qt interface so that implementations can be looked up.
 */
#pragma once
// The barcode scanner component (line scanner and hand scanner).
#include "ComponentFactory.h"

#include <QObject>
#include <QString>

#include <cstdint>

enum class ScannerOp { OpenScanner = 1, CloseScanner = 2 };
enum class ScannerNotification { BarcodeRead = 1, Notification2 = 2, Misread = 3 };

class ScannerComponent : public QObject {
    Q_OBJECT
public:
    explicit ScannerComponent(QObject* parent = nullptr) : QObject(parent) {}

    virtual int16_t OpenScanner(int16_t port, int16_t mode) = 0;
    virtual void CloseScanner() = 0;
    virtual QString AboutBox() const = 0;

signals:
    void BarcodeRead(const QString& text, int16_t flag);
    void Notification2();
    void Misread(int16_t flag);  // flag 1: the no-read counts toward the limit
};

using ScannerFactory = ComponentFactory<ScannerComponent>;
Q_DECLARE_INTERFACE(ScannerFactory, "org.qorm.Tessano.ScannerComponent/1.0")

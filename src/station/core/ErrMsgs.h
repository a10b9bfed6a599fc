#pragma once
// The error-message module: coded station errors shown in boxes that never block
// production. A report is queued and its box opened modeless after the current handler,
// so device events keep coming while the operator reads it.
#include <QObject>
#include <QString>

class OperatorUi;

class ErrMsgs : public QObject {
    Q_OBJECT
public:
    static constexpr int kStationError = 1;  // the only type that is shown
    static constexpr long kLastTableCode = 23;

    explicit ErrMsgs(OperatorUi& ui, QObject* parent = nullptr);

    // Hands one report over; it is shown after the current handler returns.
    void PostShowError(int type, long code);

    // Box text of a station error; codes outside the table are "unknown".
    static QString TextFor(long code);
    static QString Caption();

    // Code of the last report handled, 0 before the first.
    long LastCode() const { return lastCode; }

private:
    void OnShowError(int type, long code);

    OperatorUi& ui;
    long lastCode = 0;
};

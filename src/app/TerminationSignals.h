#pragma once
// SIGTERM and SIGINT end the event loop in order, so that a station stopped by the system
// still saves its settings like one closed by the operator.
#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private:
    QSocketNotifier* notifier = nullptr;
};

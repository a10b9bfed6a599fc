#pragma once
// SIGTERM and SIGINT end the event loop in order, so that a program stopped by the system
// ends like one closed by its user (the station still saves its settings).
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

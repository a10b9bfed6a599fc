#pragma once
// One station per user session: a lock file in the runtime folder, and a local socket on
// which the running instance hears a later start asking it to come to the front.
#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

class InstanceGuard : public QObject {
    Q_OBJECT
public:
    // runtimeDir: where the lock and the socket live (the per-user runtime folder).
    explicit InstanceGuard(const QString& runtimeDir, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // True when no other instance runs: this process then holds the lock and listens.
    bool acquire();
    // From a refused start: asks the running instance to bring its window to the front.
    // False when it did not take the request within timeoutMs.
    bool askRunningInstanceToRaise(int timeoutMs = 2000) const;

    QString lockFilePath() const { return lockPath; }
    QString socketPath() const { return serverPath; }

signals:
    void raiseRequested();

private:
    void onNewConnection();

    QString lockPath;
    QString serverPath;
    QLockFile lock;
    QLocalServer* server = nullptr;
};

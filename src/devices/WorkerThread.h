#pragma once
// Runs one worker object on a thread of its own for as long as this object lives. The
// worker is destroyed on its thread when the thread ends; posted calls run there in order.
#include <QObject>
#include <QThread>

#include <utility>

class WorkerThread {
public:
    // Takes ownership of `worker`, which must have no parent.
    WorkerThread(QObject* worker, const QString& name);
    // Ends the thread after the call the worker is in, if any, has returned.
    ~WorkerThread();

    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    template <class Fn>
    void post(Fn&& fn)
    {
        QMetaObject::invokeMethod(worker, std::forward<Fn>(fn), Qt::QueuedConnection);
    }

private:
    QThread thread;
    QObject* worker;
};

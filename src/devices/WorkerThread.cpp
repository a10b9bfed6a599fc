/*
 * Moves the worker onto its named thread at construction; destruction stops that thread and waits
 * for it.
 */
#include "WorkerThread.h"

WorkerThread::WorkerThread(QObject* w, const QString& name) : worker(w)
{
    thread.setObjectName(name);
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
}

WorkerThread::~WorkerThread()
{
    thread.quit();
    thread.wait();
}

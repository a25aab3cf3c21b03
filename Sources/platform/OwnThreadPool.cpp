/*
 * Makes thread pools that are never deleted and lists them behind a lock, so that one routine, run
 * by Qt as the application object is destroyed, can reach them all.
 */
#include "platform/OwnThreadPool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QThreadPool>

namespace platform {
namespace {

// Never destroyed: a pool's workers may still reach for the list while statics are torn down.
QMutex &ownPoolsLock()
{
    static auto *lock = new QMutex;
    return *lock;
}

QList<QThreadPool *> &ownPools()
{
    static auto *pools = new QList<QThreadPool *>;
    return *pools;
}

QList<QThreadPool *> ownPoolsNow()
{
    QMutexLocker locker(&ownPoolsLock());
    return ownPools();
}

void finishOwnPools()
{
    // Every queue is emptied before the first wait, or later pools would go on starting queued
    // work while an earlier one is waited for.
    const QList<QThreadPool *> pools = ownPoolsNow();
    for (QThreadPool *pool : std::as_const(pools))
        pool->clear();
    for (QThreadPool *pool : std::as_const(pools))
        pool->waitForDone();
}

} // namespace

QThreadPool &newOwnThreadPool(int maxThreadCount)
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(maxThreadCount);
    QMutexLocker locker(&ownPoolsLock());
    if (ownPools().isEmpty())
        qAddPostRoutine(finishOwnPools);
    ownPools().append(pool);
    return *pool;
}

void waitForOwnThreadPools()
{
    for (QThreadPool *pool : ownPoolsNow())
        pool->waitForDone();
}

bool waitForOwnThreadPools(std::chrono::milliseconds within)
{
    const QDeadlineTimer deadline(within);
    for (QThreadPool *pool : ownPoolsNow()) {
        // The pools share one deadline: if the first takes 300 of 500 ms, the next gets 200.
        if (!pool->waitForDone(int(deadline.remainingTime())))
            return false;
    }
    return true;
}

} // namespace platform

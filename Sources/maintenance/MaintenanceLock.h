#pragma once

#include <QtCore/QMutex>
#include <QtCore/QObject>

#include <atomic>

// The one process-wide maintenance lock (OpenClawRuntimeMaintenance::lock()). Every operation that
// changes or restarts the OpenClaw runtime makes exactly one non-blocking attempt on it
// (std::unique_lock with std::try_to_lock) and refuses at once with its own text when it is held;
// nobody waits. Whether it is held is told as it changes, so that a control it closes can show
// that instead of ignoring a press: heldChanged is emitted on the thread that took or gave it back,
// after the change, and a receiver reads isHeld() when the signal reaches it.
class MaintenanceLock : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool held READ isHeld NOTIFY heldChanged)

public:
    MaintenanceLock() = default;

    void lock();
    bool tryLock();
    bool try_lock() { return tryLock(); }
    void unlock();

    // Whether some operation holds it now; reading it never takes it, so it cannot make another
    // operation's attempt fail.
    bool isHeld() const { return m_held.load(); }

signals:
    void heldChanged();

private:
    QMutex m_mutex;
    std::atomic<bool> m_held = false;
};

#include "maintenance/MaintenanceLock.h"

void MaintenanceLock::lock()
{
    m_mutex.lock();
    m_held = true;
    emit heldChanged();
}

bool MaintenanceLock::tryLock()
{
    if (!m_mutex.tryLock())
        return false;
    m_held = true;
    emit heldChanged();
    return true;
}

void MaintenanceLock::unlock()
{
    // Cleared before it is given back: a holder that takes it next sets it again after this.
    m_held = false;
    m_mutex.unlock();
    emit heldChanged();
}

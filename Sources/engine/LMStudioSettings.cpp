/*
 * Keeps one process-wide settings value behind a mutex: readers get a copy taken under the lock,
 * so a later replacement never alters settings a caller already holds.
 */
#include "engine/LMStudioSettings.h"

#include <QtCore/QMutex>

namespace {

QMutex lmStudioSettingsLock;

LMStudioSettings &storedLMStudioSettings()
{
    static LMStudioSettings settings;
    return settings;
}

} // namespace

LMStudioSettings LMStudioSettings::current()
{
    QMutexLocker locker(&lmStudioSettingsLock);
    return storedLMStudioSettings();
}

void LMStudioSettings::replace(const LMStudioSettings &settings)
{
    QMutexLocker locker(&lmStudioSettingsLock);
    storedLMStudioSettings() = settings;
}

void LMStudioSettings::reset()
{
    replace(LMStudioSettings{});
}

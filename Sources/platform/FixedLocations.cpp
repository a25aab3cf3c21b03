#include "platform/FixedLocations.h"

#include "platform/Paths.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>

namespace platform {
namespace {

QMutex locationOverridesMutex;
QHash<Location, QString> &locationOverrides()
{
    static QHash<Location, QString> table;
    return table;
}

QString systemLocation(Location location)
{
    switch (location) {
    case Location::LMStudioApplication:
#if defined(Q_OS_MACOS)
        return QStringLiteral("/Applications/LM Studio.app");
#else
        return {};
#endif
    case Location::LMStudioCommand:
        return Paths::home() + QStringLiteral("/.lmstudio/bin/lms");
    case Location::HomebrewBrew:
        return QStringLiteral("/opt/homebrew/bin/brew");
    case Location::LegacyHomebrewBrew:
        return QStringLiteral("/usr/local/bin/brew");
    case Location::ShellProfile:
        return Paths::home() + QStringLiteral("/.zprofile");
    }
    return {};
}

} // namespace

QString FixedLocations::path(Location location)
{
    {
        QMutexLocker locker(&locationOverridesMutex);
        const auto found = locationOverrides().constFind(location);
        if (found != locationOverrides().constEnd())
            return *found;
    }
    return systemLocation(location);
}

void FixedLocations::setOverride(Location location, const QString &path)
{
    QMutexLocker locker(&locationOverridesMutex);
    locationOverrides().insert(location, path);
}

void FixedLocations::clearOverride(Location location)
{
    QMutexLocker locker(&locationOverridesMutex);
    locationOverrides().remove(location);
}

void FixedLocations::clearOverrides()
{
    QMutexLocker locker(&locationOverridesMutex);
    locationOverrides().clear();
}

} // namespace platform

/*
 * Resolves a Location to a path: an override if one is set, otherwise the default for the
 * platform. Overrides live in one table shared by the whole process, so a change affects later
 * lookups everywhere until it is cleared. exists goes through path and so respects overrides too.
 */
#include "platform/FixedLocations.h"

#include "platform/OverrideTable.h"
#include "platform/Paths.h"

namespace platform {
namespace {

OverrideTable<Location> &locationOverrides()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static OverrideTable<Location> table;
    return table;
}

QString systemLocation(Location location)
{
    switch (location) {
    case Location::LMStudioApplication:
#if defined(Q_OS_MACOS)
        return QStringLiteral("/Applications/LM Studio.app");
#else
        // Empty means this platform has no such place.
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
    case Location::SharedApplications:
#if defined(Q_OS_MACOS)
        return {};
#else
        return QStringLiteral("/opt");
#endif
    case Location::SharedDesktopEntries:
#if defined(Q_OS_MACOS)
        return {};
#else
        return QStringLiteral("/usr/share/applications");
#endif
    }
    return {};
}

} // namespace

QString FixedLocations::path(Location location)
{
    // The default is worked out on each call, even when an override wins.
    return locationOverrides().find(location).value_or(systemLocation(location));
}

bool FixedLocations::exists(Location location)
{
    const QString place = path(location);
    // Locations without a place on this platform are reported as absent without asking the file
    // system.
    return !place.isEmpty() && QFileInfo::exists(place);
}

void FixedLocations::setOverride(Location location, const QString &path)
{
    locationOverrides().set(location, path);
}

void FixedLocations::clearOverride(Location location)
{
    locationOverrides().remove(location);
}

void FixedLocations::clearOverrides()
{
    locationOverrides().clear();
}

} // namespace platform

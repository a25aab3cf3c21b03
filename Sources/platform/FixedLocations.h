#pragma once

#include <QtCore/QString>

namespace platform {

// Places outside the application that the prerequisite steps look at or change: where macOS keeps
// LM Studio, where Homebrew puts `brew`, the user's zsh profile. One table, so that tests can point
// each of them into a temporary home, and so that what Linux lacks is decided in one place.
enum class Location {
    LMStudioApplication, // the application bundle; none on Linux, which has no /Applications
    LMStudioCommand,     // LM Studio's own `lms`, installed below the home folder on every system
    HomebrewBrew,        // Homebrew on Apple silicon, the first choice
    LegacyHomebrewBrew,  // Homebrew on Intel Macs
    ShellProfile,        // ~/.zprofile
    SharedApplications,  // /opt, where Linux keeps applications for every user (LM Studio's AppImage); none on macOS
    SharedDesktopEntries, // /usr/share/applications, the system's desktop entries; none on macOS
};

class FixedLocations
{
public:
    // The place for this system, or a test's override; empty when this system has no such place.
    // Places below the home folder follow $HOME at every call.
    static QString path(Location location);
    // Whether this system has the place and something is there.
    static bool exists(Location location);

    // Tests only: `path` replaces the system's place (an empty path: this system has none) until
    // clearOverride or clearOverrides.
    static void setOverride(Location location, const QString &path);
    static void clearOverride(Location location);
    static void clearOverrides();
};

} // namespace platform

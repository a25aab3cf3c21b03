#pragma once

#include <QtCore/QString>

namespace platform {

// Absolute paths of the system tools Quillmere starts directly. One table, so that tests can point
// any of them at a fake, and so that the macOS and Linux locations differ in one place only.
enum class Tool {
    Zsh,        // the login shell every command line runs in
    Sh,
    Perl,       // the alarm wrapper that bounds command lines
    Kill,
    Env,
    Lsof,
    Ps,
    Tar,
    Launchctl,
    PlistBuddy,
    Hdiutil,
    Codesign,
    Spctl,
    Ditto,
    Sqlite3,
    Open,       // xdg-open on Linux
    Osascript,
    XcodeSelect, // Apple's command-line developer tools
};

class ToolPaths
{
public:
    // The path to start for a tool: a test override when one is set, else the system's location.
    static QString path(Tool tool);

    // Where the system keeps the tool; empty when this system has no such tool.
    static QString systemPath(Tool tool);

    // Tests only: run a fake in place of the tool. An empty path removes the override.
    static void setOverride(Tool tool, const QString &path);
    static void clearOverrides();
};

} // namespace platform

/*
 * Maps each tool to the absolute path it is started by. A lookup asks the table of overrides first
 * and falls back to a location chosen at compile time, for macOS or for the other systems. Setting
 * and clearing overrides changes that same table, so later lookups see the change until it is
 * undone.
 */
#include "platform/ToolPaths.h"

#include "platform/OverrideTable.h"

namespace platform {
namespace {

OverrideTable<Tool> &toolOverrides()
{
    // Built on first use, so a lookup made while another source file's static objects are being
    // set up still finds a constructed table.
    static OverrideTable<Tool> table;
    return table;
}

} // namespace

// Looks at neither the overrides nor the disk: the path is a constant of the build, and a tool
// that is not installed still gets its usual location.
QString ToolPaths::systemPath(Tool tool)
{
#if defined(Q_OS_MACOS)
    switch (tool) {
    case Tool::Zsh: return QStringLiteral("/bin/zsh");
    case Tool::Sh: return QStringLiteral("/bin/sh");
    case Tool::Perl: return QStringLiteral("/usr/bin/perl");
    case Tool::Kill: return QStringLiteral("/bin/kill");
    case Tool::Env: return QStringLiteral("/usr/bin/env");
    case Tool::Lsof: return QStringLiteral("/usr/sbin/lsof");
    case Tool::Ps: return QStringLiteral("/bin/ps");
    case Tool::Tar: return QStringLiteral("/usr/bin/tar");
    case Tool::Launchctl: return QStringLiteral("/bin/launchctl");
    case Tool::PlistBuddy: return QStringLiteral("/usr/libexec/PlistBuddy");
    case Tool::Hdiutil: return QStringLiteral("/usr/bin/hdiutil");
    case Tool::Codesign: return QStringLiteral("/usr/bin/codesign");
    case Tool::Spctl: return QStringLiteral("/usr/sbin/spctl");
    case Tool::Ditto: return QStringLiteral("/usr/bin/ditto");
    case Tool::Sqlite3: return QStringLiteral("/usr/bin/sqlite3");
    case Tool::Open: return QStringLiteral("/usr/bin/open");
    case Tool::Osascript: return QStringLiteral("/usr/bin/osascript");
    case Tool::XcodeSelect: return QStringLiteral("/usr/bin/xcode-select");
    }
#else
    // Linux has no launchd, property-list tools, disk images, code signatures, AppleScript or Apple's
    // developer tools: those entries stay empty and their callers report that the feature is not
    // available here.
    switch (tool) {
    case Tool::Zsh: return QStringLiteral("/bin/zsh");
    case Tool::Sh: return QStringLiteral("/bin/sh");
    case Tool::Perl: return QStringLiteral("/usr/bin/perl");
    case Tool::Kill: return QStringLiteral("/bin/kill");
    case Tool::Env: return QStringLiteral("/usr/bin/env");
    case Tool::Lsof: return QStringLiteral("/usr/bin/lsof");
    case Tool::Ps: return QStringLiteral("/bin/ps");
    case Tool::Tar: return QStringLiteral("/usr/bin/tar");
    case Tool::Sqlite3: return QStringLiteral("/usr/bin/sqlite3");
    case Tool::Open: return QStringLiteral("/usr/bin/xdg-open");
    case Tool::Launchctl:
    case Tool::PlistBuddy:
    case Tool::Hdiutil:
    case Tool::Codesign:
    case Tool::Spctl:
    case Tool::Ditto:
    case Tool::Osascript:
    case Tool::XcodeSelect:
        return {};
    }
#endif
    // Neither switch has a default case, so a compiler that checks enum switches can point out a
    // new Tool without an entry. A value outside the enum ends here with an empty path.
    return {};
}

QString ToolPaths::path(Tool tool)
{
    return toolOverrides().find(tool).value_or(systemPath(tool));
}

void ToolPaths::setOverride(Tool tool, const QString &path)
{
    // An empty path is not stored; it takes the entry out, and path() answers with the system
    // location again.
    if (path.isEmpty())
        toolOverrides().remove(tool);
    else
        toolOverrides().set(tool, path);
}

void ToolPaths::clearOverrides()
{
    toolOverrides().clear();
}

} // namespace platform

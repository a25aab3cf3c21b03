#pragma once

#include "engine/InstallerEngine.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace platform {
class ChildProcess;
}

// Small helpers several features of the application state share. None touches published state;
// the state object calls them from its actions and background tasks.
class ViewModelUtilities
{
public:
    // Runs a short OpenClaw command line in the login shell, behind the shell prefix and the profile
    // guard, with standard output and errors joined, under a time budget in whole seconds (none, or
    // below 1: no limit). Blocks; call it from background work. When the budget runs out the whole
    // process group is stopped and the result is 124 with the budget message. Never throws. A
    // simple command line whose program is not installed starts no shell (and calls no `onStart`):
    // it gets the shell's answer.
    static ShellResult shellCancellable(const QString &command, std::optional<int> timeoutSeconds,
                                        const std::function<void(platform::ChildProcess &)> &onStart = {});

    // SHA-256 of a file as 64 lower-case hex characters, read in 1 MiB blocks; none, with the
    // system's reason in `error`, when the file cannot be opened or read.
    static std::optional<QString> sha256Hex(const QString &path, QString *error = nullptr);

    // Reads a .env file: KEY=value lines (an `export ` before the name is dropped), blank lines and
    // # comments skipped, a value in matching double or single quotes unwrapped, a later key wins.
    static QMap<QString, QString> parseEnv(const QString &text);

    // "Dec 12, 2026 at 5:52 AM": medium date and short time in the POSIX English locale, local time.
    static QString shortDateTime(const QDateTime &date);

    // The application's build number from its bundle's Info.plist (CFBundleVersion), untrimmed;
    // "-" when it is missing, not text or blank.
    static QString detectBuildNumber();
    static QString detectBuildNumber(const QString &infoPlistPath);
    // The application's short version (CFBundleShortVersionString), trimmed; "1.0.2" when it is
    // missing, not text or blank.
    static QString detectAppVersion();
    static QString detectAppVersion(const QString &infoPlistPath);
};

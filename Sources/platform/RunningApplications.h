#pragma once

#include "platform/ReferenceDate.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

#include <sys/types.h>

namespace platform {

// What the system says of one running application: which bundle it runs from and since when. On
// macOS the running-application records; on Linux the same facts from /proc: the executable gives
// the bundle (an application runs from <name>.app/Contents/MacOS/<executable> on every system),
// its Info.plist the identifier, the process's start the launch date.
struct RunningApplication
{
    pid_t pid = 0;
    QString bundleIdentifier;                // empty when the process runs from no bundle
    std::optional<QString> bundlePath;       // the ".app" folder
    std::optional<ReferenceDate> launchDate; // the same value on every reading
    bool finishedLaunching = false;
    bool terminated = false;
};

class RunningApplications
{
public:
    RunningApplications() = delete;

    // The record of one process; none when there is no such process (or it is not ours to see).
    static std::optional<RunningApplication> find(pid_t pid);
    // Every running application with that bundle identifier.
    static QList<RunningApplication> withBundleIdentifier(const QString &identifier);

    // Linux has no launch notification: an application counts as having finished launching once
    // it has stayed up this long.
    static constexpr int settleSeconds = 2;

    // The bundle around an executable at <bundle>.app/Contents/MacOS/<name>; none otherwise.
    static std::optional<QString> bundleOfExecutable(const QString &executable);
};

} // namespace platform

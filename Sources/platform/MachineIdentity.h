#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace platform {

// What the system says about the machine it runs on, for the machine details: on macOS from
// system_profiler, sw_vers and diskutil; on Linux from the firmware's product name and
// /etc/os-release. A value the system does not give stays empty.
struct MachineFacts
{
    QString modelName;       // "MacBook Pro"; on Linux the firmware's product name
    QString modelIdentifier; // "Mac15,3"; macOS only
    QString volumeName;      // the start-up volume, "Macintosh HD"; macOS only
    QString productVersion;  // "14.5"; macOS only
    QString buildVersion;    // "23F79"; macOS only
    QString osRelease;       // the text of os-release; Linux only

    friend bool operator==(const MachineFacts &, const MachineFacts &) = default;
};

class MachineIdentity
{
public:
    // Runs one command line through the login shell and returns its output, trimmed.
    using RunCommand = std::function<QString(const QString &commandLine)>;

    // The facts of this system. Blocks while the probes run (five child processes on macOS, two
    // small file reads on Linux).
    static MachineFacts read(const RunCommand &run);

    // The five macOS command lines, in the order of the fields they fill: model name, model
    // identifier, product version, build version, volume name.
    static const QStringList &macCommands();
    static MachineFacts readMac(const RunCommand &run);
    // Reads the two files; a missing or unreadable one leaves its field empty.
    static MachineFacts readLinux(const QString &productNamePath = QStringLiteral("/sys/class/dmi/id/product_name"),
                                  const QString &osReleasePath = QStringLiteral("/etc/os-release"));
};

} // namespace platform

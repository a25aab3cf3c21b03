#include "platform/MachineIdentity.h"

#include "platform/FileSystem.h"

namespace platform {

const QStringList &MachineIdentity::macCommands()
{
    static const QStringList commands{
        QStringLiteral("/usr/sbin/system_profiler SPHardwareDataType 2>/dev/null | /usr/bin/awk -F': ' "
                       "'/Model Name/{print $2; exit}'"),
        QStringLiteral("/usr/sbin/system_profiler SPHardwareDataType 2>/dev/null | /usr/bin/awk -F': ' "
                       "'/Model Identifier/{print $2; exit}'"),
        QStringLiteral("/usr/bin/sw_vers -productVersion"),
        QStringLiteral("/usr/bin/sw_vers -buildVersion"),
        QStringLiteral("/usr/sbin/diskutil info / 2>/dev/null | /usr/bin/awk -F': *' '/Volume Name/{print $2; exit}'"),
    };
    return commands;
}

MachineFacts MachineIdentity::readMac(const RunCommand &run)
{
    const QStringList &commands = macCommands();
    MachineFacts facts;
    // Exit codes do not matter: whatever a probe prints is its value, an empty one leaves its line out.
    facts.modelName = run(commands[0]).trimmed();
    facts.modelIdentifier = run(commands[1]).trimmed();
    facts.productVersion = run(commands[2]).trimmed();
    facts.buildVersion = run(commands[3]).trimmed();
    facts.volumeName = run(commands[4]).trimmed();
    return facts;
}

MachineFacts MachineIdentity::readLinux(const QString &productNamePath, const QString &osReleasePath)
{
    // Both are a few dozen bytes; the limits only keep a strange file from being read whole.
    MachineFacts facts;
    facts.modelName = QString::fromUtf8(FileSystem::readRegularFile(productNamePath, 4096).value_or(QByteArray())).trimmed();
    facts.osRelease = QString::fromUtf8(FileSystem::readRegularFile(osReleasePath, 65536).value_or(QByteArray()));
    return facts;
}

MachineFacts MachineIdentity::read([[maybe_unused]] const RunCommand &run)
{
#if defined(Q_OS_MACOS)
    return readMac(run);
#else
    return readLinux();
#endif
}

} // namespace platform

/*
 * Decides which system the program treats as its host and words texts to suit. An atomic override
 * wins over the system chosen at build time, and because the wording functions default to
 * hostSystem(), it changes their texts as well.
 */
#include "platform/HostSystem.h"

#include <QtCore/QtGlobal>

#include <atomic>

namespace platform {
namespace {

// -1: no override; otherwise the HostSystem value. Read from any worker.
std::atomic<int> hostOverride{-1};

} // namespace

HostSystem hostSystem()
{
    // Loaded once, so the test and the cast see the same value even if another thread changes the
    // override.
    if (const int value = hostOverride.load(); value >= 0)
        return static_cast<HostSystem>(value);
#if defined(Q_OS_MACOS)
    return HostSystem::MacOS;
#else
    // Any build that is not for macOS counts as Linux.
    return HostSystem::Linux;
#endif
}

QString thisMachine(HostSystem system)
{
    return system == HostSystem::MacOS ? QStringLiteral("this Mac") : QStringLiteral("this computer");
}

QString machineNoun(HostSystem system)
{
    return system == HostSystem::MacOS ? QStringLiteral("Mac") : QStringLiteral("computer");
}

QString systemMonitorName(HostSystem system)
{
    return system == HostSystem::MacOS ? QStringLiteral("Activity Monitor") : QStringLiteral("a system monitor");
}

QString terminalWindowName(HostSystem system)
{
    return system == HostSystem::MacOS ? QStringLiteral("Terminal") : QStringLiteral("a terminal window");
}

QString fileManagerName(HostSystem system)
{
    return system == HostSystem::MacOS ? QStringLiteral("Finder") : QStringLiteral("the file manager");
}

void setHostSystemOverride(std::optional<HostSystem> system)
{
    hostOverride.store(system ? static_cast<int>(*system) : -1);
}

} // namespace platform

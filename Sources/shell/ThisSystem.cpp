/*
 * Answers the views' questions about the host by passing each one straight to the platform layer,
 * keeping no state of its own.
 */
#include "shell/ThisSystem.h"

#include "platform/HostSystem.h"

bool ThisSystem::isMacOS()
{
    return platform::hostIsMacOS();
}

QString ThisSystem::machine()
{
    return platform::thisMachine();
}

QString ThisSystem::machineWord()
{
    return platform::machineNoun();
}

QString ThisSystem::systemMonitor()
{
    return platform::systemMonitorName();
}

QString ThisSystem::terminal()
{
    return platform::terminalWindowName();
}

#include "maintenance/OpenClawRuntimeMaintenance.h"

ShellResult OpenClawRuntimeMaintenance::gatewayServiceCommand(const OpenClawRuntimeInstallation &runtime,
                                                              const QString &arguments, int seconds) const
{
    return m_run(bounded(runtime.command(arguments), seconds));
}

std::optional<OpenClawRuntimeInstallation>
OpenClawRuntimeMaintenance::reselectedService(const OpenClawRuntimeInstallation &) const
{
    return std::nullopt;
}

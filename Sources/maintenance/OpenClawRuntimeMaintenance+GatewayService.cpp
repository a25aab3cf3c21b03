// The gateway service commands of maintenance, sent to whoever keeps the service on this system.
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "engine/GatewayStatusService.h"
#include "engine/SupervisedGateway.h"
#include "maintenance/MaintenanceError.h"
#include "platform/GatewayServiceManager.h"

ShellResult OpenClawRuntimeMaintenance::gatewayServiceCommand(const OpenClawRuntimeInstallation &runtime,
                                                              const QString &arguments, int seconds) const
{
    const GatewayStatusService::Change change(true, GatewayStatusService::intentOf(arguments));
    // Without a service manager the tool's own service commands can only fail: Quillmere keeps the
    // service then, behind the same commands and answers.
    if (platform::GatewayServiceManager::current() == platform::GatewayServiceManagerKind::Supervised) {
        if (auto routed = SupervisedGateway(m_home, m_environment).route(arguments, runtime))
            return *routed;
    }
    return m_run(bounded(runtime.command(arguments), seconds));
}

std::optional<OpenClawRuntimeInstallation>
OpenClawRuntimeMaintenance::reselectedService(const OpenClawRuntimeInstallation &runtime) const
{
    try {
        return OpenClawRuntimeInstallation::managed(m_home, runtime.applying(m_environment));
    } catch (const MaintenanceError &) {
        return std::nullopt;
    }
}

bool OpenClawRuntimeMaintenance::sameInstallationLocations(const OpenClawRuntimeInstallation &left,
                                                           const OpenClawRuntimeInstallation &right, bool compareNode)
{
    const auto same = [](const QString &a, const QString &b) {
        return OpenClawRuntimeInstallation::canonicalPath(a) == OpenClawRuntimeInstallation::canonicalPath(b);
    };
    return same(left.package, right.package) && (!compareNode || same(left.node, right.node))
        && same(left.state, right.state) && same(left.config, right.config);
}

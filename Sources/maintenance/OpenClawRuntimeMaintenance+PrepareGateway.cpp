#include "maintenance/OpenClawRuntimeMaintenance.h"

StepResult OpenClawRuntimeMaintenance::prepareGateway(bool)
{
    return StepResult::fail(QStringLiteral("Gateway recovery stopped."));
}

StepResult OpenClawRuntimeMaintenance::configurationRecovery(const OpenClawRuntimeInstallation &, const QString &, bool)
{
    return StepResult::fail(QStringLiteral("Gateway recovery stopped."));
}

StepResult OpenClawRuntimeMaintenance::ambientAgentOwnerRecovery(const OpenClawRuntimeInstallation &, bool)
{
    return StepResult::fail(QStringLiteral("Gateway recovery stopped."));
}

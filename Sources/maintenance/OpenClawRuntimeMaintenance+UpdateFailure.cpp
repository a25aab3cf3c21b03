#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "maintenance/MaintenanceError.h"

MaintenanceError OpenClawRuntimeMaintenance::unverifiedNativeUpdate(const OpenClawRuntimeInstallation &,
                                                                    const QString &message, const QString &) const
{
    return MaintenanceError(message, false);
}

MaintenanceError OpenClawRuntimeMaintenance::unverifiedAfterGatewayAction(const OpenClawRuntimeInstallation &runtime,
                                                                          const QString &message) const
{
    return unverifiedNativeUpdate(runtime, message);
}

StepResult OpenClawRuntimeMaintenance::updateFailureReport(std::exception_ptr, const OpenClawUpdateTransaction &) const
{
    return StepResult::fail(QStringLiteral("OpenClaw maintenance stopped."));
}

QString OpenClawRuntimeMaintenance::compensateUpdateFailure(const OpenClawRuntimeInstallation &) const
{
    return {};
}

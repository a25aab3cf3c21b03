#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "maintenance/MaintenanceError.h"

StepResult OpenClawRuntimeMaintenance::finishUpdate(const OpenClawRuntimeInstallation &, const QString &,
                                                    const QString &, bool) const
{
    throw MaintenanceError(QStringLiteral("OpenClaw maintenance is not available yet."));
}

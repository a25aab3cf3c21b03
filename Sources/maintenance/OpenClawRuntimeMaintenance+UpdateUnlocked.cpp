#include "maintenance/OpenClawRuntimeMaintenance.h"

// Placeholder until the checks and the backup stage land.
StepResult OpenClawRuntimeMaintenance::updateUnlocked(bool, bool, bool)
{
    return StepResult::fail(QStringLiteral("OpenClaw maintenance stopped."));
}

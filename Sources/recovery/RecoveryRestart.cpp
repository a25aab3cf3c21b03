/*
 * Restores a recovery point and then restarts the gateway while holding the maintenance lock,
 * turning each result into one status line instead of letting a MaintenanceError from the restore
 * escape.
 */
#include "recovery/RecoveryRestart.h"

#include "engine/InstallerEngine.h"
#include "engine/SecretRedactor.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "recovery/RecoveryService.h"

#include <mutex>

RecoveryRestart::Outcome RecoveryRestart::run(RecoveryService &service, const RecoveryPoint &point,
                                              const InstallerEngine &engine)
{
    // Held until return, so the restart is covered as well.
    std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock(), std::try_to_lock);
    if (!held.owns_lock())
        return {QString::fromLatin1(lockHeldStatus), false, {}};

    Outcome outcome;
    try {
        outcome.preferenceKeys = service.restore(point).preferenceKeys;
    } catch (const MaintenanceError &error) {
        return {QStringLiteral("Restore failed: ") + error.message(), false, {}};
    }
    // Set before the restart: a gateway that fails to restart does not undo the restore, and the
    // caller still has preferences to apply.
    outcome.restored = true;

    const ShellResult restart = engine.gatewayCLI(QStringLiteral("gateway restart 2>&1"), 90);
    outcome.status = restart.exitCode == 0
        ? QStringLiteral("Config snapshot restored and Gateway restart requested")
        : QStringLiteral("Config snapshot restored; Gateway restart failed: ") + SecretRedactor::redactConfigText(restart.output);
    return outcome;
}

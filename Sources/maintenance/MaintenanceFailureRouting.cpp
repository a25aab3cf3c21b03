/*
 * Sorts a failure text into a recovery sheet with two text classifiers tried in a fixed order: the
 * first match wins, both see the unredacted text, and only the returned diagnostic is redacted.
 */
#include "maintenance/MaintenanceFailureRouting.h"

#include "engine/SecretRedactor.h"
#include "maintenance/OpenClawUpdateResult.h"
#include "recovery/OpenClawStorageRecovery.h"

std::optional<MaintenanceFailureRouting::Route> MaintenanceFailureRouting::route(const QString &failure)
{
    if (OpenClawUpdateResult::needsPluginApproval(failure))
        return Route{Sheet::PluginRecovery, SecretRedactor::redactConfigText(failure)};
    if (OpenClawStorageRecovery::isStorageFailure(failure))
        return Route{Sheet::StorageRecovery, SecretRedactor::redactConfigText(failure)};
    return std::nullopt;
}

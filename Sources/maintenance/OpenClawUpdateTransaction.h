#pragma once

#include "engine/OpenClawRuntimeInstallation.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The working values of one verified update or repair of the selected OpenClaw runtime, handed
// from the checks to the backup and on to the completion. They live for one call and are never
// stored; the recovery backup's path is the maintenance object's `backupPath`.
struct OpenClawUpdateTransaction
{
    // The runtime being updated, as resolved by the checks. Its version is read afresh from the
    // package whenever it is asked.
    std::optional<OpenClawRuntimeInstallation> runtime;
    // Set to the runtime just before the first step that may change the runtime or its gateway
    // service. Until then a failure has nothing to put back, so no compensation runs.
    std::optional<OpenClawRuntimeInstallation> mutationMarker;

    // The installed gateway services whose package folder is the runtime's.
    QList<OpenClawRuntimeInstallation> sharingServices;
    // More than the selected service runs this package.
    bool sharedRuntime = false;
    // Thrown wherever a shared runtime forbids the requested work.
    QString sharedRuntimeRefusal;

    // Asked for by the caller, or OpenClaw's own validation found the configuration invalid.
    bool configurationRepairNeeded = false;
    QString installedVersion;
    // Only looked for up to 2026.8.1: a legacy exec-approvals file in the state folder.
    bool legacyExecApprovals = false;
    QString target;
    // False only where other profiles share the package: their core must not be replaced.
    bool coreReplacementAllowed = true;
    // The installed release equals the target and is repaired in place.
    bool sameVersionRepair = false;
    // The exec-approvals migration script, only when legacy approvals must be migrated.
    std::optional<QString> migrationScript;
    // The temporary folder holding the recovery updater, deleted before the transaction returns.
    std::optional<QString> recoveryUpdaterFolder;
};

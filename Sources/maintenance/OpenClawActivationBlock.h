#pragma once

#include "engine/OpenClawRuntimeInstallation.h"

#include <QtCore/QString>

// Says, across restarts, that one runtime's gateway must not be activated automatically, and why:
// "native-update-unverified", "plugin-repair-pending", or OpenClaw's own refusal to confirm that a
// restart is safe. One file per runtime in the runtime-backups folder, named by a digest of the
// runtime's package, state and configuration (not its Node, so a change of Node keeps the block).
// Every operation blocks on file input and output.
class OpenClawActivationBlock
{
public:
    OpenClawActivationBlock() = delete;

    static QString location(const QString &home, const OpenClawRuntimeInstallation &runtime);

    // Whether anything stands at the location, a link pointing nowhere included.
    static bool isPresent(const QString &home, const OpenClawRuntimeInstallation &runtime);

    // True unless there is no block, or the block is a readable "plugin-repair-pending" written for
    // the version that is still installed: only that lets the automatic repair continue.
    static bool requiresManualRecovery(const QString &home, const OpenClawRuntimeInstallation &runtime);

    // Writes {"reason", "version"} (the runtime's version, or "unknown"). Throws MaintenanceError.
    static void save(const QString &home, const OpenClawRuntimeInstallation &runtime, const QString &reason);

    // Deletes the block when present. Throws MaintenanceError.
    static void remove(const QString &home, const OpenClawRuntimeInstallation &runtime);
};

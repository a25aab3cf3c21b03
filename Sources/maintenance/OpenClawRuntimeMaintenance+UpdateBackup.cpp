// The second stage of the verified update: a trustworthy copy of OpenClaw's data before anything
// is replaced, made by OpenClaw itself or offline, and the script that will perform the update.
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawActivationBlock.h"
#include "maintenance/OpenClawCommandLine.h"
#include "maintenance/OpenClawRecoveryDiagnostic.h"
#include "maintenance/RuntimeBackupFolder.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"
#include "platform/NumericStringOrder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

// The boundary releases: an update that reaches one from below needs a full state backup.
const QString kBackupBoundaryReleases[] = {QStringLiteral("2026.8.1"), QStringLiteral("2026.9.6"),
                                           QStringLiteral("2026.9.7"), QStringLiteral("2026.10.1")};

// OpenClaw's own backup may take long on a large history; an hour means it hangs.
constexpr int kNativeBackupSeconds = 3600;

// Removes a recovery archive that was never accepted; a failure leaves it to the user.
void discardUnacceptedArchive(const QString &archive)
{
    try {
        RuntimeBackupFolder::removeRecord(archive);
    } catch (const MaintenanceError &) {
    }
}

} // namespace

OpenClawRuntimeMaintenance::RecoveryBackupPlan OpenClawRuntimeMaintenance::recoveryBackupPlan(
    bool risk, const QString &installed, const QString &target, bool activationBlockPresent)
{
    if (risk)
        return {true, true};
    for (const QString &boundary : kBackupBoundaryReleases) {
        if (platform::NumericStringOrder::compare(installed, boundary) < 0
            && platform::NumericStringOrder::compare(target, boundary) >= 0)
            // The installed OpenClaw's own backup is trusted unless its last update was not verified.
            return {true, activationBlockPresent};
    }
    return {};
}

QString OpenClawRuntimeMaintenance::prepareUpdate(OpenClawUpdateTransaction &transaction, bool requiresOfflineBackup)
{
    const OpenClawRuntimeInstallation &runtime = *transaction.runtime;
    const QString installedScript = QDir(runtime.package).filePath(QStringLiteral("openclaw.mjs"));

    // The exit status tells nothing here: only a newer database named in the output counts.
    const ShellResult status = m_run(bounded(runtime.command(OpenClawCommandLine::gatewayStatus()), 25));
    const bool schemaMismatch = OpenClawSchemaMismatch::detect(status.output).has_value();
    const RecoveryBackupPlan plan = recoveryBackupPlan(
        requiresOfflineBackup || transaction.configurationRepairNeeded || transaction.legacyExecApprovals
            || schemaMismatch,
        transaction.installedVersion, transaction.target, OpenClawActivationBlock::isPresent(m_home, runtime));

    QString updater = installedScript;
    if (!plan.needed) {
        report(QStringLiteral("Full state backup is not required for this same-schema OpenClaw 2.0 maintenance; using "
                              "OpenClaw's native update safeguards."));
    } else {
        const bool offline = makeRecoveryBackup(transaction, plan.offline);
        // The installed OpenClaw is trusted with a different release only when it made the backup.
        if (offline && transaction.installedVersion != transaction.target)
            updater = buildRecoveryUpdater(transaction);
    }

    transaction.mutationMarker = runtime;
    if (transaction.migrationScript)
        migrateExecApprovals(transaction, updater);
    return updater;
}

bool OpenClawRuntimeMaintenance::makeRecoveryBackup(OpenClawUpdateTransaction &transaction, bool offline)
{
    const OpenClawRuntimeInstallation &runtime = *transaction.runtime;
    const QString folder = RuntimeBackupFolder::path(m_home);
    QString error;
    if (!platform::FileSystem::makePrivateDirectory(folder, &error))
        throw MaintenanceError(error);
    const QString archive = RuntimeBackupFolder::newEntryPath(m_home, QStringLiteral("openclaw-"), QStringLiteral(".tar.gz"));
    if (RuntimeBackupFolder::exists(archive))
        throw MaintenanceError(QStringLiteral("The recovery backup destination already exists."));

    // Until the archive is verified, whatever stands at its name is no backup anyone may rely on.
    try {
        report(QStringLiteral("Creating a verified recovery backup before changing OpenClaw. Large histories can take "
                              "several minutes; progress will remain visible here..."));
        if (!offline) {
            const ShellResult backup =
                runWithProgressPulse(bounded(runtime.command(OpenClawCommandLine::backupCreate(archive)), kNativeBackupSeconds),
                                     QStringLiteral("Recovery backup is still running"));
            if (!OpenClawSchemaMismatch::detect(backup.output)
                && !OpenClawRecoveryDiagnostic::hasInvalidConfiguration(backup.output)) {
                if (backup.exitCode != 0)
                    throw MaintenanceError(QStringLiteral("State backup failed. No runtime was replaced.\n") + backup.output);
            } else {
                // The installed runtime cannot read this state safely: its archive proves nothing.
                RuntimeBackupFolder::removeRecord(archive);
                offline = true;
            }
        }
        if (offline) {
            report(QStringLiteral("The installed runtime cannot safely handle this state. Creating an offline recovery "
                                  "backup..."));
            if (offlineBackup(runtime, archive))
                transaction.mutationMarker = runtime;
        }

        int errorCode = 0;
        const std::optional<platform::FileAttributes> attributes = platform::FileAttributes::read(archive, &errorCode);
        if (!attributes)
            throw MaintenanceError(platform::FileAttributes::describeError(archive, errorCode));
        if (!attributes->isRegularFile() || attributes->size <= 0)
            throw MaintenanceError(QStringLiteral("The recovery archive is missing or empty. Update stopped."));
        if (::chmod(QFile::encodeName(archive).constData(), 0600) != 0)
            throw MaintenanceError(platform::FileAttributes::describeError(archive, errno));
    } catch (...) {
        discardUnacceptedArchive(archive);
        throw;
    }

    backupPath = archive;
    report(QStringLiteral("Recovery backup: ") + archive);
    return offline;
}

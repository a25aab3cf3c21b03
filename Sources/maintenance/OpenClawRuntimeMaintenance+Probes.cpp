// The small questions maintenance asks about the selected runtime before it changes anything.
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "engine/SecretRedactor.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawActivationBlock.h"
#include "maintenance/OpenClawCommandLine.h"
#include "maintenance/OpenClawRecoveryDiagnostic.h"
#include "maintenance/OpenClawUpdateCheckpoint.h"
#include "maintenance/RuntimeBackupFolder.h"
#include "platform/NumericStringOrder.h"
#include "recovery/OpenClawStorageRecovery.h"

#include <QtCore/QRegularExpression>

#include <mutex>

namespace {

// The oldest release that maintenance repairs in place, and the one whose legacy exec approvals
// need the migration script.
const QString postCoreRepairRelease = QStringLiteral("2026.8.1");

} // namespace

// A checkpoint that loads or an activation block that is present each count as pending; the block
// is looked up only when there is no checkpoint. A runtime that cannot be resolved answers false
// rather than throwing.
bool OpenClawRuntimeMaintenance::hasPendingUpdate() const
{
    try {
        const OpenClawRuntimeInstallation runtime = installation();
        return OpenClawUpdateCheckpoint::load(m_home, runtime).has_value()
            || OpenClawActivationBlock::isPresent(m_home, runtime);
    } catch (const MaintenanceError &) {
        return false;
    }
}

// Asks the gateway for its status within the time bound and searches the text for a mismatch. An
// empty result covers both "no mismatch found" and "the runtime could not be resolved".
std::optional<OpenClawSchemaMismatch> OpenClawRuntimeMaintenance::schemaMismatch() const
{
    try {
        const OpenClawRuntimeInstallation runtime = installation();
        // Only the output counts: the status command fails whenever RPC does not answer.
        const ShellResult status = m_run(bounded(runtime.command(OpenClawCommandLine::gatewayStatus()), 25));
        return OpenClawSchemaMismatch::detect(status.output);
    } catch (const MaintenanceError &) {
        return std::nullopt;
    }
}

// Runs OpenClaw's own validator and judges only its text; the exit code is not consulted.
bool OpenClawRuntimeMaintenance::configurationNeedsRepair() const
{
    try {
        const OpenClawRuntimeInstallation runtime = installation();
        const ShellResult validation = m_run(bounded(runtime.command(OpenClawCommandLine::configValidate()), 30));
        return OpenClawRecoveryDiagnostic::hasInvalidConfiguration(validation.output);
    } catch (const MaintenanceError &) {
        return false;
    }
}

// Both conditions must hold, and the release must match exactly: legacy files beside 2026.8.1 give
// true, the same files beside 2026.9.6 give false. An unknown version equals nothing, so it gives
// false too.
bool OpenClawRuntimeMaintenance::execApprovalsNeedMigration() const
{
    try {
        const OpenClawRuntimeInstallation runtime = installation();
        return runtime.version() == postCoreRepairRelease && hasLegacyExecApprovalFiles(runtime);
    } catch (const MaintenanceError &) {
        return false;
    }
}

// Either name is enough. The second is the first with an importing suffix, so approvals are still
// found when only the renamed file is left.
bool OpenClawRuntimeMaintenance::hasLegacyExecApprovalFiles(const OpenClawRuntimeInstallation &runtime)
{
    for (const char *name : {"exec-approvals.json", "exec-approvals.json.doctor-importing"}) {
        if (RuntimeBackupFolder::exists(runtime.state + QLatin1Char('/') + QLatin1String(name)))
            return true;
    }
    return false;
}

StepResult OpenClawRuntimeMaintenance::clearDownloadCache(bool confirmed) const
{
    // Try the lock instead of waiting, so a running maintenance step yields an immediate answer.
    // It stays held until this method returns, which keeps the cache from being cleared while
    // another holder works.
    std::unique_lock<MaintenanceLock> held(lock(), std::try_to_lock);
    if (!held.owns_lock())
        return StepResult::fail(QStringLiteral("Wait for OpenClaw maintenance to finish before cleaning the cache."));
    try {
        OpenClawStorageRecovery(m_home).clearCache(confirmed, m_run);
    } catch (const MaintenanceError &error) {
        return StepResult::fail(SecretRedactor::redactConfigText(error.message()));
    }
    return StepResult::ok(QStringLiteral("npm download cache cleared. Models, projects, chats, credentials and backups "
                                         "were kept. Downloads may need to be fetched again."));
}

// The whole string must be three dotted numbers, and the release must not be older than the repair
// release. "2026.9.6" passes, "2026.9.6-beta.1" fails on its shape, and "2026.7.30" has the right
// shape but is too old.
bool OpenClawRuntimeMaintenance::isSupportedUpdateTarget(const QString &version)
{
    static const QRegularExpression release(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}\\.[0-9]+\\.[0-9]+")));
    return release.match(version).hasMatch()
        && platform::NumericStringOrder::compare(version, postCoreRepairRelease) >= 0;
}

// A missing version never qualifies. The shape is not checked here, so callers that need a plain
// release number also ask isSupportedUpdateTarget.
bool OpenClawRuntimeMaintenance::supportsPostCoreRepair(const std::optional<QString> &version)
{
    return version && platform::NumericStringOrder::compare(*version, postCoreRepairRelease) >= 0;
}

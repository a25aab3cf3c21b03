// The first stage of the verified update: everything that can stop it before a byte is backed up
// or replaced, the resumption of an interrupted update, and the choice of the release to install.
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawActivationBlock.h"
#include "maintenance/OpenClawCommandLine.h"
#include "maintenance/OpenClawRecoveryDiagnostic.h"
#include "maintenance/OpenClawUpdateCheckpoint.h"
#include "platform/FileSystem.h"
#include "platform/NumericStringOrder.h"
#include "platform/ShellQuote.h"
#include "recovery/OpenClawStorageRecovery.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

// Every folder an update writes to keeps this much free: the package, npm's cache and the backup.
constexpr quint64 kUpdateMinimumFreeBytes = 2147483648ULL;
// The oldest release repaired in place.
const QString kOldestRepairableRelease = QStringLiteral("2026.8.1");
// A configuration larger than this is no OpenClaw configuration; its guard is skipped.
constexpr qint64 kUpdateConfigurationReadLimit = 16 * 1024 * 1024;

// Below zero means `left` is the older release, zero means equal, above zero means newer.
int compareReleases(const QString &left, const QString &right)
{
    return platform::NumericStringOrder::compare(left, right);
}

QString installedEntryScript(const OpenClawRuntimeInstallation &runtime)
{
    return QDir(runtime.package).filePath(QStringLiteral("openclaw.mjs"));
}

} // namespace

// A pure decision with a fixed precedence: sharing first, then a forced release, then the
// registry, then the installed planner. For an unshared, unforced runtime with a valid
// configuration and legacy approvals, installed 2026.8.1 gives Registry, because it is not newer
// than the oldest repairable release.
OpenClawRuntimeMaintenance::UpdateTargetAction OpenClawRuntimeMaintenance::updateTargetAction(
    bool installedNewerThanOldestRepairable, bool sharedRuntime, bool forceCurrentRelease,
    bool configurationRepairNeeded, bool legacyExecApprovals)
{
    // Sharing is tested before forcing, so a forced reinstall cannot replace a core that other
    // profiles run: without a configuration repair it is refused.
    if (sharedRuntime) {
        // Only an isolated configuration repair leaves a shared core alone; legacy approvals need
        // the core's own migration, which the other profiles would share.
        if (!configurationRepairNeeded || (!installedNewerThanOldestRepairable && legacyExecApprovals))
            return UpdateTargetAction::Refuse;
        return UpdateTargetAction::SharedPath;
    }
    // Forcing also outranks the configuration and approval flags, so the target stays the
    // installed release even when both are set.
    if (forceCurrentRelease)
        return UpdateTargetAction::ForcePath;
    // An invalid configuration, or approvals the installed OpenClaw would try to import, must not
    // be handed to the installed OpenClaw's own planner.
    if (configurationRepairNeeded || (!installedNewerThanOldestRepairable && legacyExecApprovals))
        return UpdateTargetAction::Registry;
    return UpdateTargetAction::Latest;
}

// An empty result means the transaction is filled in and the backup stage may begin. A StepResult
// means an interrupted update was resumed and this is its outcome. Refusals are thrown. The order
// matters, since each step reads transaction fields that earlier ones set.
std::optional<StepResult> OpenClawRuntimeMaintenance::checkUpdate(OpenClawUpdateTransaction &transaction,
                                                                  bool repairConfiguration, bool forceCurrentRelease)
{
    report(QStringLiteral("Checking free disk space before contacting npm..."));
    OpenClawStorageRecovery::requireSpace(m_home, kUpdateMinimumFreeBytes, freeBytes);

    transaction.runtime = installation();
    const OpenClawRuntimeInstallation &runtime = *transaction.runtime;
    if (!runtime.serviceLabel)
        throw MaintenanceError(QStringLiteral("OpenClaw has no selected managed Gateway service. Use Repair Gateway to "
                                              "bind this installation before updating it; no package or database was "
                                              "changed."));
    // Asked before the resumption below, so a checkpoint cannot restart an update whose state
    // needs manual recovery.
    if (OpenClawActivationBlock::requiresManualRecovery(m_home, runtime))
        throw MaintenanceError(
            QStringLiteral("OpenClaw's last update left an unverified or unsafe runtime state. Automatic retry and "
                           "Gateway activation are blocked. Preserve the existing recovery backup and inspect the "
                           "native update result before manual recovery. No package, database, or service was "
                           "changed."),
            false);
    requireSupportedNode(runtime);
    // Must come before the resumption and the choice of target: both read the sharing flag, the
    // service list and the refusal text it stores.
    inspectSharedRuntime(transaction);

    // The package prefix and the state may lie on other volumes than the home folder checked
    // above. Folders that do not exist yet are skipped.
    for (const QString &folder : {runtime.prefix, runtime.state}) {
        if (QFileInfo::exists(folder))
            OpenClawStorageRecovery::requireSpace(folder, kUpdateMinimumFreeBytes, freeBytes);
    }

    // A resumed update ends here; it takes its target from the checkpoint and needs no validation,
    // registry query or new backup.
    if (std::optional<StepResult> resumed = resumeInterruptedUpdate(transaction))
        return resumed;

    report(QStringLiteral("Checking the Gateway installation: ") + runtime.package);
    // Only the verdict in the output counts: validation exits non-zero for an invalid file.
    const ShellResult validation = m_run(bounded(runtime.command(OpenClawCommandLine::configValidate()), 30));
    // The caller's request or the validator's verdict is enough. The flag can still turn true
    // later, when the installed planner fails on its configuration in chooseUpdateTarget.
    transaction.configurationRepairNeeded =
        repairConfiguration || OpenClawRecoveryDiagnostic::hasInvalidConfiguration(validation.output);

    const std::optional<QString> installed = runtime.version();
    if (!installed)
        throw MaintenanceError(
            QStringLiteral("The installed OpenClaw version could not be verified. No database or runtime was replaced."));
    transaction.installedVersion = *installed;
    // Releases after the oldest repairable one have imported legacy approvals themselves.
    transaction.legacyExecApprovals =
        compareReleases(*installed, kOldestRepairableRelease) <= 0 && hasLegacyExecApprovalFiles(runtime);

    chooseUpdateTarget(transaction, forceCurrentRelease);
    // Equal versions pass and become a same-version repair. Installed 2026.9.7 with target
    // 2026.9.6 stops here, before any backup is made.
    if (compareReleases(transaction.installedVersion, transaction.target) > 0)
        throw MaintenanceError(
            QStringLiteral("The selected release would downgrade OpenClaw. No database or runtime was replaced."));
    ensureAmbientAgentOwner(runtime);

    transaction.sameVersionRepair =
        transaction.installedVersion == transaction.target && supportsPostCoreRepair(transaction.installedVersion);
    // The shared path sets the target to the installed release and forbids core replacement, so it
    // meets this condition. The check keeps any later change to the target choice from replacing a
    // shared core.
    if (transaction.sharedRuntime) {
        if (transaction.coreReplacementAllowed || !transaction.sameVersionRepair)
            throw MaintenanceError(transaction.sharedRuntimeRefusal);
        report(QStringLiteral("The selected profile has an isolated state on a shared OpenClaw core. Core replacement "
                              "remains disabled; continuing with backup-first native configuration repair only..."));
    }

    // Only a target of exactly 2026.8.1 needs the script. Fetching it now lets a problem with the
    // resources stop the update before the long backup; prepareUpdate runs the migration only when
    // it is set.
    if (transaction.legacyExecApprovals && transaction.target == kOldestRepairableRelease) {
        report(QStringLiteral("Checking Quillmere repair resources before creating a recovery backup..."));
        transaction.migrationScript = migrationHelper();
    }
    // Last, because it compares against the final target.
    refuseNewerConfiguration(transaction);
    return std::nullopt;
}

// Asks the Node binary the service is bound to, under the runtime's own environment, rather than
// whichever Node is on the path. The decision lies with isNodeVersionSupported; the range in the
// message is only text and has to be changed along with it.
void OpenClawRuntimeMaintenance::requireSupportedNode(const OpenClawRuntimeInstallation &runtime) const
{
    const QString version =
        checked(bounded(runtime.environmentPrefix() + platform::shellQuote(runtime.node) + QStringLiteral(" --version"), 15),
                QStringLiteral("Check Gateway Node runtime"));
    if (!InstallerEngine::isNodeVersionSupported(version))
        throw MaintenanceError(QStringLiteral("The selected Gateway uses unsupported Node ") + version
                               + QStringLiteral(" at ") + runtime.node
                               + QStringLiteral(". OpenClaw requires Node 24.16.x or 26.1+. Update that Node "
                                                "installation before retrying; no service or package was changed."));
}

// Reads the installed services once and derives both the sharing list and the flag from it, so
// later steps judge the same snapshot.
void OpenClawRuntimeMaintenance::inspectSharedRuntime(OpenClawUpdateTransaction &transaction) const
{
    const OpenClawRuntimeInstallation &runtime = *transaction.runtime;
    const QList<OpenClawRuntimeInstallation> services = OpenClawRuntimeInstallation::installedGatewayServices(m_home);
    transaction.sharingServices = sharingServices(runtime, services);
    transaction.sharedRuntime = hasUnsafeSharedRuntimeConsumer(runtime, services);

    QStringList labels;
    for (const OpenClawRuntimeInstallation &service : std::as_const(transaction.sharingServices)) {
        // A service without a label is left out of the message only; it stays in the sharing list
        // and still counts in the decisions.
        if (service.serviceLabel)
            labels.append(*service.serviceLabel);
    }
    // Sorting makes the message independent of the order in which services were listed.
    std::sort(labels.begin(), labels.end());
    // Built even when nothing is shared, so that later steps can throw it without listing the
    // services again.
    transaction.sharedRuntimeRefusal =
        QStringLiteral("OpenClaw update stopped: multiple Gateway profiles share this npm runtime (")
        + labels.join(QStringLiteral(", "))
        + QStringLiteral("). Only an isolated, same-version configuration repair can run without replacing their "
                         "shared core. Upgrades, reinstalls, overlapping states, and unscoped repairs remain blocked. "
                         "No service, database, or package was changed.");
}

// Continues from a saved checkpoint through finishUpdate, using the script already installed. An
// empty result sends checkUpdate on with a fresh update.
std::optional<StepResult> OpenClawRuntimeMaintenance::resumeInterruptedUpdate(OpenClawUpdateTransaction &transaction)
{
    const OpenClawRuntimeInstallation &runtime = *transaction.runtime;
    const std::optional<OpenClawUpdateCheckpoint> checkpoint = OpenClawUpdateCheckpoint::load(m_home, runtime);
    // The installed release must support the repair and the recorded target must be a plain
    // release from 2026.8.1 on. An unknown installed version fails the first test; a recorded
    // target such as "2026.7.9" fails the second. Neither is an error.
    if (!checkpoint || !supportsPostCoreRepair(runtime.version()) || !isSupportedUpdateTarget(checkpoint->target))
        return std::nullopt;

    if (transaction.sharedRuntime) {
        // Only the services sharing the package take part in the judgement: the list read once.
        if (!canSafelyRepairSelectedStateInSharedRuntime(runtime, transaction.sharingServices))
            throw MaintenanceError(transaction.sharedRuntimeRefusal);
        report(QStringLiteral("Resuming an isolated selected-profile repair on the shared OpenClaw core. Core "
                              "replacement remains disabled..."));
    }
    ensureAmbientAgentOwner(runtime);
    // No new archive is made on this path, so the recorded one becomes the backup path.
    backupPath = checkpoint->archive;
    report(QStringLiteral("Resuming OpenClaw ") + checkpoint->target
           + QStringLiteral(" repair with the existing verified backup. No core reinstall..."));
    transaction.target = checkpoint->target;
    // Set here because this path bypasses prepareUpdate, which sets the marker for a fresh update.
    transaction.mutationMarker = runtime;
    return finishUpdate(runtime, checkpoint->target, installedEntryScript(runtime), true);
}

// Fills in the target and whether the core may be replaced; only the shared path forbids that. It
// can also change the configuration and approval flags, so checkUpdate must read those afterwards.
void OpenClawRuntimeMaintenance::chooseUpdateTarget(OpenClawUpdateTransaction &transaction,
                                                    bool forceCurrentRelease) const
{
    const OpenClawRuntimeInstallation &runtime = *transaction.runtime;
    const QString &installed = transaction.installedVersion;
    transaction.coreReplacementAllowed = true;
    switch (updateTargetAction(compareReleases(installed, kOldestRepairableRelease) > 0, transaction.sharedRuntime,
                               forceCurrentRelease, transaction.configurationRepairNeeded,
                               transaction.legacyExecApprovals)) {
    case UpdateTargetAction::Refuse:
        throw MaintenanceError(transaction.sharedRuntimeRefusal);
    case UpdateTargetAction::ForcePath:
        // Both tests are needed: the first compares order only, while the second also rejects a
        // suffix, as in "2026.9.6-beta.1".
        if (!supportsPostCoreRepair(installed) || !isSupportedUpdateTarget(installed))
            throw MaintenanceError(QStringLiteral("This OpenClaw release does not support bounded native repair. No "
                                                  "service or package was changed."));
        transaction.target = installed;
        return;
    case UpdateTargetAction::SharedPath:
        if (!supportsPostCoreRepair(installed) || !isSupportedUpdateTarget(installed)
            || !canSafelyRepairSelectedStateInSharedRuntime(runtime, transaction.sharingServices))
            throw MaintenanceError(transaction.sharedRuntimeRefusal);
        // Pinning the target to the installed release is what makes checkUpdate see a same-version
        // repair, the only kind it allows on a shared core.
        transaction.target = installed;
        transaction.coreReplacementAllowed = false;
        // While this flag is clear checkUpdate prepares no migration script, so the shared path
        // never runs the approvals migration.
        transaction.legacyExecApprovals = false;
        return;
    case UpdateTargetAction::Registry:
        transaction.target = registryTarget(runtime);
        return;
    case UpdateTargetAction::Latest:
        try {
            transaction.target = updateTarget(runtime, installedEntryScript(runtime), QStringLiteral("latest"));
        } catch (const MaintenanceError &error) {
            // The installed OpenClaw cannot plan with an invalid configuration: the registry names
            // the release, and the backup stage treats the configuration as needing repair.
            if (!OpenClawRecoveryDiagnostic::hasInvalidConfiguration(error.message()))
                throw;
            transaction.target = registryTarget(runtime);
            transaction.configurationRepairNeeded = true;
        }
        return;
    }
}

// Stops an older release from handling a configuration that a newer one wrote. A file last touched
// by 2026.10.1 blocks target 2026.9.6; one touched by 2026.9.6 itself passes.
void OpenClawRuntimeMaintenance::refuseNewerConfiguration(const OpenClawUpdateTransaction &transaction) const
{
    // Whole text, ASCII digits only: a stray non-ASCII digit or a trailing line is no release.
    static const QRegularExpression configurationVersion(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9]{4}\\.[0-9]+\\.[0-9]+(?:-[0-9A-Za-z.-]+)?")));
    // Any read, parse or shape problem leaves the decision to OpenClaw's own validation.
    const std::optional<QByteArray> bytes =
        platform::FileSystem::readRegularFile(transaction.runtime->config, kUpdateConfigurationReadLimit);
    if (!bytes)
        return;
    // Malformed JSON or a missing `meta` yields empty objects along this chain, so each such case
    // ends at the string test below.
    const QJsonValue written =
        QJsonDocument::fromJson(*bytes).object().value(QLatin1String("meta")).toObject().value(QLatin1String("lastTouchedVersion"));
    if (!written.isString())
        return;
    const QString version = written.toString();
    // Unlike an update target, the recorded version may carry a suffix such as "-beta.1". Text of
    // any other shape is ignored rather than compared.
    if (configurationVersion.match(version).hasMatch() && compareReleases(version, transaction.target) > 0)
        throw MaintenanceError(QStringLiteral("The configuration was written by OpenClaw ") + version
                               + QStringLiteral(", newer than available release ") + transaction.target
                               + QStringLiteral(". No older Doctor was run and no configuration was changed."));
}

// Bringing a freshly installed or damaged OpenClaw runtime back to a verified state without the
// user: the guided install's finalisation, and recovery after a failed chat turn, classified by the
// failure's text.
#include "engine/InstallerEngine.h"

#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/SecretRedactor.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRecoveryDiagnostic.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "maintenance/OpenClawSchemaMismatch.h"
#include "platform/FileSystem.h"
#include "platform/ShellQuote.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

#include <functional>
#include <mutex>

namespace {

const QString recoveryDoctorArguments = QStringLiteral("doctor --fix --yes --non-interactive 2>&1");
const QString recoveryRegistryArguments = QStringLiteral("--no-color plugins registry --refresh --json 2>&1");
const QString recoveryInstallArguments = QStringLiteral("gateway install --force");
const QString recoveryRestartArguments = QStringLiteral("gateway restart 2>&1");

// npm's answers can take long on a slow network, but never for ever while the maintenance lock is
// held: these limits end a hung npm and let the lock go.
constexpr int recoveryNpmRootLimitSeconds = 120;
constexpr int recoveryNpmInstallLimitSeconds = 1800;
// package.json of an installed package is small; a larger file is not one.
constexpr qint64 recoveryPackageManifestLimit = 1024 * 1024;

const QString recoveryLockBusy = QStringLiteral("Another OpenClaw maintenance operation is running.");

// The failed step of a command: its output, redacted, or none when it exited 0.
std::optional<StepResult> recoveryCommandFailure(const ShellResult &result)
{
    if (result.exitCode == 0)
        return std::nullopt;
    return StepResult::fail(SecretRedactor::redactConfigText(result.output));
}

// The gateway service reinstalled from the runtime, then restarted; the first that fails stops it.
std::optional<StepResult> recoveryServiceRefreshFailure(const InstallerEngine &engine)
{
    if (auto failed = recoveryCommandFailure(engine.gatewayCLI(recoveryInstallArguments, 90)))
        return failed;
    return recoveryCommandFailure(engine.gatewayCLI(recoveryRestartArguments, 90));
}

bool recoveryTextShowsDiskFull(const QString &errorText)
{
    static const QStringList phrases = {QStringLiteral("enospc"), QStringLiteral("no space left on device"),
                                        QStringLiteral("not enough free disk space"),
                                        QStringLiteral("disk quota exceeded"), QStringLiteral("edquot")};
    return OpenClawRuntimeMaintenance::primarySectionMentions(errorText, phrases);
}

bool recoveryTextShowsMissingModule(const QString &errorText)
{
    const QString lower = errorText.toLower();
    return lower.contains(QLatin1String("err_module_not_found"))
        || (lower.contains(QLatin1String("cannot find module")) && lower.contains(QLatin1String("openclaw/dist")));
}

// "openclaw@<version>" of the package npm's global root holds, or "openclaw@latest" when the root
// or its manifest gives nothing usable.
QString recoveryPackageSpec(const QString &npmRoot)
{
    static const QRegularExpression versionText(QStringLiteral("^[0-9A-Za-z._+-]+$"));
    const QString root = npmRoot.trimmed();
    if (!root.isEmpty()) {
        const auto bytes = platform::FileSystem::readRegularFile(root + QStringLiteral("/openclaw/package.json"),
                                                                 recoveryPackageManifestLimit);
        if (bytes) {
            const QJsonValue version = QJsonDocument::fromJson(*bytes).object().value(QLatin1String("version"));
            if (version.isString() && versionText.match(version.toString()).hasMatch())
                return QStringLiteral("openclaw@") + version.toString();
        }
    }
    return QStringLiteral("openclaw@latest");
}

} // namespace

StepResult InstallerEngine::finalizeOpenClawRuntime() const
{
    if (!hasCommand(QStringLiteral("openclaw")))
        return StepResult::fail(QStringLiteral("OpenClaw CLI is not installed"));

    OpenClawRuntimeMaintenance maintenance = repairMaintenance();
    OpenClawRuntimeInstallation runtime;
    QList<OpenClawRuntimeInstallation> services;
    try {
        runtime = maintenance.installation();
        services = OpenClawRuntimeInstallation::installedGatewayServices(maintenance.home());
    } catch (const MaintenanceError &error) {
        return StepResult::fail(
            QStringLiteral("OpenClaw runtime selection failed safely. No profile or service was changed. ")
            + error.message());
    }
    const std::optional<QString> version = runtime.version();

    // Updating a package that other profiles' gateways run would move them along unasked.
    if (OpenClawRuntimeMaintenance::hasUnsafeSharedRuntimeConsumer(runtime, services)) {
        if (!OpenClawRuntimeMaintenance::supportsPostCoreRepair(version))
            return StepResult::fail(QStringLiteral(
                "This pre-2.0 npm runtime is shared by another Gateway profile. Quillmere will not update one profile "
                "behind the others; update or separate every profile first. No package or state was changed."));
        if (!QFileInfo::exists(runtime.config))
            return StepResult::skip(QStringLiteral(
                "OpenClaw 2.0 core is shared and already installed. The selected new profile can now be configured "
                "without mutating the shared package."));
        return runRepairPreparation(maintenance, true);
    }

    // A gateway that was never installed has nothing to back up, migrate or update, and the update
    // transaction refuses a runtime without a service: before its configuration exists there is
    // nothing to do, after it the service is installed, started and verified.
    if (!runtime.serviceLabel && !maintenance.hasPendingUpdate()) {
        if (!QFileInfo::exists(runtime.config))
            return StepResult::skip(QStringLiteral("Fresh install: no Gateway service or configuration exists yet."));
        return runRepairPreparation(maintenance, true);
    }
    if (maintenance.hasPendingUpdate() || version || maintenance.schemaMismatch()
        || maintenance.configurationNeedsRepair())
        return runRepairUpdate(maintenance, false);
    return finalizeLegacyRuntime();
}

StepResult InstallerEngine::finalizeLegacyRuntime() const
{
    ShellResult doctor;
    ShellResult registry;
    const auto runDoctor = [&]() -> std::optional<StepResult> {
        doctor = gatewayCLI(recoveryDoctorArguments, 300);
        return recoveryCommandFailure(doctor);
    };
    const auto refreshRegistry = [&]() -> std::optional<StepResult> {
        registry = gatewayCLI(recoveryRegistryArguments, 90);
        return recoveryCommandFailure(registry);
    };
    const auto openClawPasses = [&]() -> std::optional<StepResult> {
        if (auto failed = runDoctor())
            return failed;
        return refreshRegistry();
    };
    // A failed hygiene step ends the sequence; one that changed something is followed by OpenClaw's
    // own passes again, so that they see the state it left.
    const auto afterHygiene = [](const StepResult &step, const std::function<std::optional<StepResult>()> &again)
        -> std::optional<StepResult> {
        if (step.state == InstallState::Fail)
            return step;
        return step.state == InstallState::Ok ? again() : std::nullopt;
    };

    if (auto failed = openClawPasses())
        return *failed;
    if (auto stopped = afterHygiene(archiveLegacyPluginInstallIndexIfSafe(registry.output), openClawPasses))
        return *stopped;
    if (auto stopped = afterHygiene(archiveStaleCodexBindingSidecars(doctor.output), openClawPasses))
        return *stopped;
    if (auto stopped = afterHygiene(updateDriftedOfficialPlugins(), refreshRegistry))
        return *stopped;

    if (auto failed = recoveryServiceRefreshFailure(*this))
        return *failed;
    return verifyStartedGateway();
}

StepResult InstallerEngine::recoverOpenClawRuntime(const QString &errorText, bool allowPackageReinstall,
                                                   bool forcePackageReinstall) const
{
    if (recoveryTextShowsDiskFull(errorText))
        return StepResult::fail(
            QStringLiteral("Disk space is blocking OpenClaw repair. Open Storage Recovery to review space and clear the "
                           "npm download cache with your approval. Models, projects, chats and existing backups are "
                           "not deleted. Free enough space, then retry repair; your message will not be resent.\n\n")
            + SecretRedactor::redactConfigText(errorText));
    if (!hasCommand(QStringLiteral("openclaw")))
        return StepResult::fail(QStringLiteral("OpenClaw CLI is not installed"));

    OpenClawRuntimeMaintenance maintenance = repairMaintenance();
    // Repairs of the runtime's state belong to the verified transaction; without permission for it
    // the user is told which repair to run.
    const auto transactionOr = [&](const QString &refusal) {
        return allowPackageReinstall ? runRepairUpdate(maintenance, false) : StepResult::fail(refusal);
    };
    if (OpenClawRecoveryDiagnostic::hasLegacyExecApprovals(errorText) || maintenance.execApprovalsNeedMigration())
        return transactionOr(QStringLiteral("Legacy exec approvals exist. Use Repair Gateway to back up and migrate the "
                                            "existing permissions. No request was replayed."));
    if (OpenClawRecoveryDiagnostic::hasInvalidConfiguration(errorText) || maintenance.configurationNeedsRepair())
        return transactionOr(QStringLiteral("OpenClaw config is invalid for the installed runtime. Use Repair Gateway "
                                            "to back up your state and apply current configuration migrations. No "
                                            "request was replayed."));
    std::optional<OpenClawSchemaMismatch> mismatch = OpenClawSchemaMismatch::detect(errorText);
    if (!mismatch)
        mismatch = maintenance.schemaMismatch();
    if (mismatch)
        return transactionOr(mismatch->explanation());

    // Both always run: a failed install may still leave a service that a restart brings back.
    const ShellResult install = gatewayCLI(recoveryInstallArguments, 90);
    const ShellResult restart = gatewayCLI(recoveryRestartArguments, 90);
    const StepResult verification = verifyStartedGateway();
    const bool reinstall = allowPackageReinstall && recoveryTextShowsMissingModule(errorText);
    // A forced reinstall needs a text that shows missing package files: without one, a verified
    // gateway is the repair, not a failure.
    if (verification.state == InstallState::Ok && !(forcePackageReinstall && reinstall))
        return StepResult::ok(QStringLiteral("OpenClaw Gateway refreshed and verified"));
    if (reinstall)
        return reinstallOpenClawPackage(maintenance);

    QString message = QStringLiteral("Gateway recovery did not restore RPC health. ") + verification.message;
    if (install.exitCode != 0)
        message += QStringLiteral(" Service: ") + SecretRedactor::redactConfigText(install.output);
    if (restart.exitCode != 0)
        message += QStringLiteral(" Restart: ") + SecretRedactor::redactConfigText(restart.output);
    return StepResult::fail(message);
}

StepResult InstallerEngine::reinstallOpenClawPackage(const OpenClawRuntimeMaintenance &maintenance) const
{
    // A forced reinstall racing the verified transaction could leave the package half replaced.
    std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock(), std::try_to_lock);
    if (!held.owns_lock())
        return StepResult::fail(recoveryLockBusy);

    const StepResult node = installNodeIfNeeded();
    if (node.state == InstallState::Fail)
        return StepResult::fail(QStringLiteral("Node repair failed before OpenClaw reinstall. ") + node.message);

    // npm with the runtime's own prefix, so that the package replaced is the one its gateway runs.
    QString npm;
    QString flags;
    try {
        npm = maintenance.installation().environmentPrefix();
        flags = openClawNpmLifecycleFlags(OpenClawRuntimeMaintenance::bounded(npm, recoveryNpmRootLimitSeconds));
    } catch (const MaintenanceError &error) {
        return StepResult::fail(QStringLiteral("OpenClaw package repair stopped before reinstalling. ") + error.message());
    }
    // Its exit status does not matter: whatever it printed either names a readable manifest or not.
    const ShellResult root =
        runShell(OpenClawRuntimeMaintenance::bounded(npm + QStringLiteral("npm root -g"), recoveryNpmRootLimitSeconds));
    const QString spec = recoveryPackageSpec(root.output);
    const ShellResult reinstall = runShell(OpenClawRuntimeMaintenance::bounded(
        npm + QStringLiteral("npm i -g ") + platform::shellQuote(spec) + QStringLiteral(" --force") + flags
            + QStringLiteral(" 2>&1"),
        recoveryNpmInstallLimitSeconds));
    if (reinstall.exitCode != 0)
        return StepResult::fail(QStringLiteral("OpenClaw package reinstall failed. ")
                                + SecretRedactor::redactConfigText(reinstall.output));

    if (auto failed = recoveryServiceRefreshFailure(*this))
        return *failed;
    const StepResult verification = verifyStartedGateway();
    if (verification.state == InstallState::Ok)
        return StepResult::ok(QStringLiteral("OpenClaw package, Gateway service, and RPC health repaired"));
    return StepResult::fail(QStringLiteral("OpenClaw was reinstalled, but verification still failed. ")
                            + verification.message);
}

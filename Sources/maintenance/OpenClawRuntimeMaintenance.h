#pragma once

#include "engine/GatewayProbe.h"
#include "engine/InstallerEngine.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/StepResult.h"
#include "maintenance/MaintenanceLock.h"
#include "maintenance/OpenClawSchemaMismatch.h"
#include "maintenance/OpenClawUpdateTransaction.h"
#include "platform/Environment.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

// The frame every operation on the OpenClaw runtime runs in: built afresh for one operation with
// its outside effects injected (command runner, progress sink, sleeper, free-space probe,
// migration-script lookup), so the logic can be exercised without the real system. Holds no state
// between operations. Every member blocks the calling thread, which is never the UI thread.
class MaintenanceError;

class OpenClawRuntimeMaintenance
{
public:
    using Run = std::function<ShellResult(const QString &commandLine)>;
    using Report = std::function<void(const QString &line)>;
    using Wait = std::function<void(double seconds)>;
    // Free bytes of the volume holding a path; throws MaintenanceError.
    using FreeBytes = std::function<quint64(const QString &path)>;
    // The exec-approvals migration script's path; throws MaintenanceError.
    using MigrationHelper = std::function<QString()>;

    OpenClawRuntimeMaintenance(QString home, platform::Environment environment, Run run, Report report = {},
                               Wait wait = {});

    const QString &home() const { return m_home; }
    const platform::Environment &environment() const { return m_environment; }
    void report(const QString &line) const { m_report(line); }
    void wait(double seconds) const { m_wait(seconds); }

    // Seconds between progress pulses of a long command.
    double progressInterval = 15;
    // Where the update transaction recorded its recovery backup; none until it does.
    std::optional<QString> backupPath;
    // Defaults: the volume's free space (OpenClawOfflineBackup::availableBytes) and the script in
    // the running application's resource bundle (OpenClawRecoveryResources::migrationHelper).
    FreeBytes freeBytes;
    MigrationHelper migrationHelper;

    // The one process-wide maintenance lock. Holders make exactly one non-blocking attempt
    // (std::unique_lock with std::try_to_lock) and refuse at once with their own text; nobody waits.
    static MaintenanceLock &lock();

    // Runs the command; exit 0 gives the trimmed output, anything else throws
    // "<stage> failed (<status>).\n<output>".
    QString checked(const QString &command, const QString &stage) const;

    // The command behind the alarm wrapper, which ends it with SIGALRM after `seconds`. A program
    // that cannot be started ends with 127, never with success.
    static QString bounded(const QString &command, int seconds);

    // Runs the command while "<status> (<N>s elapsed)…" is reported every progressInterval seconds.
    ShellResult runWithProgressPulse(const QString &command, const QString &status) const;

    // The flags an `npm i -g openclaw…` line needs for npm's version text: from npm 11.16 on, npm
    // runs no install scripts unless allowed, and OpenClaw's own is needed (" --allow-scripts=openclaw",
    // with its leading blank); earlier npm needs none (an empty text).
    static QString npmLifecycleFlags(const QString &version);

    // The text before the earliest appended log or diagnostic section; classifiers read only this.
    static QString primarySection(const QString &text);
    // Whether the lower-cased primary section holds any of the (lower-case) phrases.
    static bool primarySectionMentions(const QString &text, const QStringList &phrases);

    // The runtime maintenance acts on: the managed installation when one is selected, otherwise the
    // `openclaw` found on the login shell's search path. Throws MaintenanceError when it cannot be
    // identified safely.
    OpenClawRuntimeInstallation installation() const;

    // --- Probes. None throws: a runtime that cannot be resolved has nothing to report.

    // A valid update checkpoint or an activation block exists for the runtime. Re-hashes the
    // checkpoint's archive.
    bool hasPendingUpdate() const;
    // The runtime's gateway status reports a database newer than its build.
    std::optional<OpenClawSchemaMismatch> schemaMismatch() const;
    // OpenClaw's own validation finds the configuration invalid (a missing file included).
    bool configurationNeedsRepair() const;
    // A 2026.8.1 runtime whose state still holds legacy exec-approval files (a dangling link counts).
    bool execApprovalsNeedMigration() const;

    // Clears npm's download cache after the user's confirmation, under the maintenance lock (refused
    // at once when it is held). The message is redacted.
    StepResult clearDownloadCache(bool confirmed) const;

    // --- Version rules

    // A release the update may install: exactly four digits, a dot, digits, a dot, digits, and at
    // least 2026.8.1.
    static bool isSupportedUpdateTarget(const QString &version);
    // Releases from 2026.8.1 on are repaired in place; no version: false.
    static bool supportsPostCoreRepair(const std::optional<QString> &version);

    // --- Shared npm runtimes (consumers: every installed gateway service)

    // Another service runs the selected runtime's package, or more than one does.
    static bool hasUnsafeSharedRuntimeConsumer(const OpenClawRuntimeInstallation &selected,
                                               const QList<OpenClawRuntimeInstallation> &consumers);
    // In a shared runtime, repairing only the selected profile's state touches no other service's
    // state or configuration.
    static bool canSafelyRepairSelectedStateInSharedRuntime(const OpenClawRuntimeInstallation &selected,
                                                            const QList<OpenClawRuntimeInstallation> &consumers);

    // --- Update results

    // An update envelope that stopped only at plugin capability consent, with every part agreeing:
    // the core is installed and nothing but the user's review of plugin permissions is left.
    static bool isStructurallyResumablePluginConsent(const QJsonObject &envelope, int exitCode);
    // A missing value or an empty array; anything else (null included) is not.
    static bool emptyOrAbsentUpdateFacts(const std::optional<QJsonValue> &value);

    // --- Verified update transaction: checks, target, recovery backup and updater

    // The newest supported OpenClaw release the npm registry knows, asked without running the
    // installed OpenClaw. Throws MaintenanceError.
    QString registryTarget(const OpenClawRuntimeInstallation &runtime) const;
    // The release the command-line script `cli` would install for `tag`, proven by its read-only
    // plan for the runtime's own package. Throws MaintenanceError.
    QString updateTarget(const OpenClawRuntimeInstallation &runtime, const QString &cli, const QString &tag) const;

    // How the target release is chosen, by the first matching row of the transaction's table.
    enum class UpdateTargetAction {
        ForcePath,  // repair the installed release in place
        SharedPath, // repair only the selected profile's configuration on a shared core
        Registry,   // the npm registry's newest release, without running the installed OpenClaw
        Latest,     // the installed OpenClaw's read-only plan for "latest"
        Refuse,     // the shared-runtime refusal
    };
    static UpdateTargetAction updateTargetAction(bool installedNewerThanOldestRepairable, bool sharedRuntime,
                                                 bool forceCurrentRelease, bool configurationRepairNeeded,
                                                 bool legacyExecApprovals);

    // Whether an update needs a full state backup, and whether it must be the offline one.
    struct RecoveryBackupPlan
    {
        bool needed = false;
        bool offline = false;
        friend bool operator==(const RecoveryBackupPlan &, const RecoveryBackupPlan &) = default;
    };
    // `risk`: an offline backup was asked for, the configuration needs repair, legacy exec
    // approvals wait, or the database is newer than the build. Otherwise a backup is needed when
    // the update crosses a boundary release, made offline only while an activation block stands.
    static RecoveryBackupPlan recoveryBackupPlan(bool risk, const QString &installed, const QString &target,
                                                 bool activationBlockPresent);

    // The installed gateway services whose package folder is the selected runtime's.
    static QList<OpenClawRuntimeInstallation> sharingServices(const OpenClawRuntimeInstallation &selected,
                                                              const QList<OpenClawRuntimeInstallation> &consumers);

private:
    // The checks and the choice of target. On the resume path of an interrupted update, the
    // completion's result; otherwise none, and the backup stage follows. Throws.
    std::optional<StepResult> checkUpdate(OpenClawUpdateTransaction &transaction, bool repairConfiguration,
                                          bool forceCurrentRelease);
    void requireSupportedNode(const OpenClawRuntimeInstallation &runtime) const;
    void inspectSharedRuntime(OpenClawUpdateTransaction &transaction) const;
    std::optional<StepResult> resumeInterruptedUpdate(OpenClawUpdateTransaction &transaction);
    void chooseUpdateTarget(OpenClawUpdateTransaction &transaction, bool forceCurrentRelease) const;
    void refuseNewerConfiguration(const OpenClawUpdateTransaction &transaction) const;
    // The recovery backup when one is needed, the recovery updater when the installed OpenClaw
    // cannot be trusted with a different release, and the exec-approvals migration. Returns the
    // command-line script that performs the update. Throws.
    QString prepareUpdate(OpenClawUpdateTransaction &transaction, bool requiresOfflineBackup);
    // Makes and verifies the recovery archive; returns whether it had to be made offline.
    bool makeRecoveryBackup(OpenClawUpdateTransaction &transaction, bool offline);
    QString buildRecoveryUpdater(OpenClawUpdateTransaction &transaction) const;
    void migrateExecApprovals(const OpenClawUpdateTransaction &transaction, const QString &updater) const;

public:
    // --- Gateway start-up evidence and the system-agent owner

    // The gateway's four start-up logs, in the order they are read: the state folder's
    // logs/gateway.err.log and logs/gateway.log, then ~/Library/Logs/openclaw/gateway.log and
    // gateway.err.log.
    static QStringList startupLogPaths(const OpenClawRuntimeInstallation &runtime, const QString &home);
    // Each log's size now (0 when missing), taken just before the gateway is started or waited for.
    QMap<QString, quint64> startupLogSizes(const OpenClawRuntimeInstallation &runtime) const;
    // The last four failure lines of each log: with a baseline, only those written after it
    // ("Current startup failure (…)"); without, those of logs changed in the last 15 minutes
    // ("Recent startup log (…)"). Empty when none. Never fails.
    QString startupLogEvidence(const OpenClawRuntimeInstallation &runtime,
                               const std::optional<QMap<QString, quint64>> &after = std::nullopt) const;
    // Whether that evidence shows a start that cannot succeed (the port taken, a refused migration,
    // an invalid configuration, a fatal error), as against the warnings a healthy gateway also logs
    // while it starts, such as a model catalogue it cannot fetch offline.
    static bool startupEvidenceShowsFailedStart(const QString &evidence);
    // What the user sees when the gateway is not ready: runtime, configuration, the status's last
    // error and tail, and the recent log evidence. Not redacted: callers redact it.
    QString gatewayFailureDetails(const OpenClawRuntimeInstallation &runtime, const QString &status) const;
    // The chat screen's explanation of an unanswered request, redacted. Never fails.
    QString gatewayDiagnostic() const;
    // A healthy gateway without a schema mismatch that reports exactly the expected version.
    static bool verifiedGateway(const QString &status, const QString &expectedVersion);
    // "main" when explicit agent ownership has several agents, one of them "main", and no owner.
    static std::optional<QString> missingAmbientAgentOwner(const QJsonObject &configuration);
    // Assigns that owner through OpenClaw's own `config set` (validated first by a dry run) after
    // taking a recovery point, and checks that the file kept it. Throws MaintenanceError; never
    // restarts the gateway.
    void ensureAmbientAgentOwner(const OpenClawRuntimeInstallation &runtime) const;

    // --- Offline recovery backup

    // Backs up the runtime's whole state folder with the gateway service stopped and no data file
    // open: checks layout and space first, stops a loaded service, waits up to five checks for open
    // files to close, then archives (OpenClawOfflineBackup::create). A failure after stopping the
    // service starts it again and verifies it, unless an activation block forbids that. Returns
    // whether it stopped a loaded service, which the caller starts again. Throws MaintenanceError.
    bool offlineBackup(const OpenClawRuntimeInstallation &runtime, const QString &archive) const;

    // --- Verified update transaction: completion, verification and compensation

    // Seconds on a steady clock, for deadlines. Defaults to std::chrono::steady_clock; tests move
    // their own with `wait`.
    using Clock = std::function<double()>;
    Clock clock = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    // Whether the gateway answered healthy moments ago (a status or a chat turn): the preparation
    // then sends at once, without a status of its own. Unset: it always checks.
    std::function<bool()> answeredHealthyRecently;
    // Asks the gateway itself whether it is ready (its readiness probe on loopback, milliseconds and
    // no start of the tool): a ready answer needs no status, and a gateway that says it is starting
    // is waited for without one. Unset: only the status decides.
    std::function<GatewayProbe::Reading()> probeGateway = [] { return GatewayProbe::shared().freshRead(); };
    // How long a started gateway has to answer two health checks in a row. A fresh gateway loads its
    // plugins before it answers, which on a slow or busy machine takes well over half a minute.
    static constexpr double gatewayHealthDeadlineSeconds = 90;
    // A gateway that keeps writing start-up lines is waited for that long after its last one, up
    // to this bound from its start; one that said it is ready, up to this bound from then
    // (GatewayStartWatch).
    static constexpr double gatewayStartBoundSeconds = 240;

    // The verified update or repair of the selected runtime. The caller holds the maintenance lock
    // for the whole call; it never throws: every failure is the one FAIL result of
    // updateFailureReport.
    StepResult updateUnlocked(bool requiresOfflineBackup, bool repairConfiguration, bool forceCurrentRelease);

    // The last stage: stops the gateway service, runs OpenClaw's own update (or, with `repairOnly`,
    // its repair) through `updater`, accepts only a result that proves itself, records the
    // checkpoint, finishes pending plugin migrations, validates the configuration, reinstalls and
    // starts the service and waits for two healthy checks in a row of `target`. Returns OK with the
    // success text; throws MaintenanceError. A result that cannot be verified leaves an activation
    // block instead of guessing.
    StepResult finishUpdate(const OpenClawRuntimeInstallation &runtime, const QString &target, const QString &updater,
                            bool repairOnly) const;
    // Blocks automatic activation of the runtime with `reason` and returns the error to throw: the
    // message with what became of the block, never allowing service recovery.
    MaintenanceError unverifiedNativeUpdate(const OpenClawRuntimeInstallation &runtime, const QString &message,
                                            const QString &reason = QStringLiteral("native-update-unverified")) const;
    // The same after the gateway may have been started: stops it again first and says whether that
    // was confirmed.
    MaintenanceError unverifiedAfterGatewayAction(const OpenClawRuntimeInstallation &runtime,
                                                  const QString &message) const;
    // Turns any error of the transaction into its one FAIL result (redacted). When the runtime or
    // its service may have been changed and neither the error nor an activation block forbids it,
    // first reinstalls and restarts the gateway service and reports whether RPC health came back.
    // Never throws.
    StepResult updateFailureReport(std::exception_ptr error, const OpenClawUpdateTransaction &transaction) const;

    // --- Gateway preparation before use

    // Makes the selected runtime's gateway run and answer RPC before a chat request is handed to it,
    // without sending, replaying or restarting anything: a running process is only waited for. Takes
    // the maintenance lock once and refuses at once when it is held. With `allowRuntimeUpdate` it may
    // hand over to the verified repair transaction; without, it refuses and names the repair.
    StepResult prepareGateway(bool allowRuntimeUpdate);

    // `checked`'s judgement of a result already run: the trimmed output, or the stage's error.
    static QString checkedOutput(const ShellResult &result, const QString &stage);
    // Both run the same package with the same state and configuration (and, with `compareNode`, the
    // same Node), every location compared with its links resolved.
    static bool sameInstallationLocations(const OpenClawRuntimeInstallation &left, const OpenClawRuntimeInstallation &right,
                                          bool compareNode);
    // OpenClaw's post-upgrade Doctor ran every plugin probe, exited 0 and found nothing.
    static bool postUpgradeDoctorConfirmsPlugins(const ShellResult &doctor);
    // A legacy exec-approvals file (or a link of that name pointing nowhere) in the state folder.
    static bool hasLegacyExecApprovalFiles(const OpenClawRuntimeInstallation &runtime);

private:
    // A gateway service command (stop, install, start, restart) for the runtime, through whoever
    // manages the service on this system, bounded to `seconds`.
    ShellResult gatewayServiceCommand(const OpenClawRuntimeInstallation &runtime, const QString &arguments,
                                      int seconds) const;
    // The managed service selected afresh with the runtime's environment; none when nothing (or
    // nothing unambiguous) is selected.
    std::optional<OpenClawRuntimeInstallation> reselectedService(const OpenClawRuntimeInstallation &runtime) const;
    // Reinstalls and restarts the marked runtime's service after a failure; the text that says how
    // that went, starting with a line feed.
    QString compensateUpdateFailure(const OpenClawRuntimeInstallation &marked) const;
    // The preparation's repairs of a configuration that blocks start-up and of a missing
    // system-agent owner: hand over to the transaction when allowed, otherwise refuse.
    StepResult configurationRecovery(const OpenClawRuntimeInstallation &runtime, const QString &evidence, bool allowed);
    StepResult ambientAgentOwnerRecovery(const OpenClawRuntimeInstallation &runtime, bool allowed);
    // The update's steps after an advisory result: pending plugin data migrations counted, finished
    // by one Doctor pass, the final Doctor, the service confirmed still stopped. Throws.
    void runPluginMigrationPass(const OpenClawRuntimeInstallation &runtime) const;
    // The configuration validated, the service reinstalled, checked to be the same installation,
    // started (restarted for a repair) and seen healthy at `target` twice in a row. Throws.
    void activateUpdatedGateway(const OpenClawRuntimeInstallation &runtime, const QString &target,
                                bool repairOnly) const;

private:
    // Whether the gateway service is loaded now; throws "Could not confirm the Gateway service
    // state." when the service manager's answer says neither.
    bool gatewayServiceLoaded(const QString &label) const;
    void stopGatewayService(const OpenClawRuntimeInstallation &runtime, const QString &label) const;
    // Puts back the service stopped for a failed backup and throws what the user must know.
    [[noreturn]] void compensateOfflineBackup(const OpenClawRuntimeInstallation &runtime,
                                              const MaintenanceError &failure) const;

    QString m_home;
    platform::Environment m_environment;
    Run m_run;
    Report m_report;
    Wait m_wait;
};

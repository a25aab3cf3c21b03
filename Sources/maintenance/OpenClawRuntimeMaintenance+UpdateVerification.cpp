// After OpenClaw's own update: the pending plugin work it left, then the gateway brought back and
// proven to run the expected version. A step that cannot be verified blocks automatic activation.
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "maintenance/GatewayStartWatch.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawCommandLine.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"
#include "platform/UserCharacters.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

// How much of a command's output an error message quotes, taken from its end.
constexpr int updateVerificationExcerpt = 1000;
// One status's limit while an updated gateway is verified: a busy machine takes a minute and more.
constexpr int updateStatusSeconds = 150;

QString updateVerificationTail(const QString &text)
{
    return platform::UserCharacters::last(text, updateVerificationExcerpt);
}

// The plugin database's count of deferred migrations still pending, read-only.
QString pendingMigrationQuery(const OpenClawRuntimeInstallation &runtime)
{
    // The path and the SQL are each quoted for the shell, as the SQL holds spaces, quotes and a
    // percent sign. Without a header line the output is just the number that pendingMigrationCount
    // expects.
    return platform::shellQuote(platform::ToolPaths::path(platform::Tool::Sqlite3))
        + QStringLiteral(" -readonly -batch -noheader ")
        + platform::shellQuote(runtime.state + QStringLiteral("/state/openclaw.sqlite")) + QLatin1Char(' ')
        + platform::shellQuote(QStringLiteral("SELECT COUNT(*) FROM migration_runs WHERE id LIKE "
                                              "'deferred-plugin-migration:%' AND status = 'pending';"));
}

// A whole decimal number, sign allowed; none for anything else.
std::optional<qlonglong> pendingMigrationCount(const QString &output)
{
    // The anchored pattern must cover the whole text: "3" passes, while "3 rows" or an error
    // message does not.
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    const QString trimmed = output.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The digits may still be too many for 64 bits. "99999999999999999999" matches the pattern but
    // fails here, and gives no count instead of a wrong one.
    const qlonglong count = trimmed.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(count) : std::nullopt;
}

QString installationDescription(const OpenClawRuntimeInstallation &runtime)
{
    // Used for both sides of the mismatch message, so that the expected and the found installation
    // can be compared field by field.
    return QStringLiteral("package=") + runtime.package + QStringLiteral(", node=") + runtime.node
        + QStringLiteral(", state=") + runtime.state + QStringLiteral(", config=") + runtime.config
        + QStringLiteral(", label=") + runtime.serviceLabel.value_or(QStringLiteral("none"));
}

} // namespace

// The final Doctor vouches for the plugins only when it ran every plugin probe and found nothing.
bool OpenClawRuntimeMaintenance::postUpgradeDoctorConfirmsPlugins(const ShellResult &doctor)
{
    // Each doubt answers false: a failed exit, no JSON object, a missing probe, or findings that
    // are absent or not a list.
    if (doctor.exitCode != 0)
        return false;
    const std::optional<QJsonObject> answer = InstallerEngine::firstJSONObject(doctor.output);
    if (!answer)
        return false;
    QStringList probes;
    const QJsonValue probesRun = answer->value(QLatin1String("probesRun"));
    if (probesRun.isArray() && std::all_of(probesRun.toArray().cbegin(), probesRun.toArray().cend(),
                                           [](const QJsonValue &probe) { return probe.isString(); })) {
        for (const QJsonValue &probe : probesRun.toArray())
            probes.append(probe.toString());
    }
    static const QStringList required = {
        QStringLiteral("plugin.index_unavailable"), QStringLiteral("plugin.entry_unresolved"),
        QStringLiteral("plugin.manifest_unavailable"), QStringLiteral("plugin.manifest_drift"),
        QStringLiteral("plugin.version_drift")};
    // Extra probes and their order do not matter, but one missing name is enough to refuse. An
    // empty findings list proves nothing about a probe that did not run.
    if (!std::all_of(required.cbegin(), required.cend(), [&probes](const QString &probe) { return probes.contains(probe); }))
        return false;
    // A missing "findings" key is not read as "nothing found"; the list must be there and be
    // empty.
    const QJsonValue findings = answer->value(QLatin1String("findings"));
    if (!findings.isArray())
        return false;
    const QJsonArray list = findings.toArray();
    return list.isEmpty();
}

// Runs in a fixed order: count the pending migrations, let Doctor finish them if there are some,
// ask the final Doctor, then confirm that the gateway is still stopped. The first step that cannot
// be verified throws an error that also tries to save the activation block.
void OpenClawRuntimeMaintenance::runPluginMigrationPass(const OpenClawRuntimeInstallation &runtime) const
{
    report(QStringLiteral("OpenClaw finished with advisory warnings. Checking plugin migrations and final Doctor before "
                          "activation..."));
    // Kept in a variable because the same query runs again after the Doctor pass.
    const QString query = bounded(pendingMigrationQuery(runtime), 30);
    const ShellResult counted = m_run(query);
    const std::optional<qlonglong> count = counted.exitCode == 0 ? pendingMigrationCount(counted.output) : std::nullopt;
    // A failed query, unreadable output and a negative number are all treated as unknown. None of
    // them may pass for zero, or pending work would be skipped.
    if (!count || *count < 0)
        throw unverifiedNativeUpdate(runtime, QStringLiteral("The pending plugin migration query could not be verified: ")
                                         + updateVerificationTail(counted.output));
    if (*count > 0) {
        report(QStringLiteral("Finishing ") + QString::number(*count)
               + QStringLiteral(" pending plugin data migration(s) with one non-interactive Doctor pass..."));
        // The migrations may take up to 900 seconds, so this run goes through the progress pulse,
        // unlike the short queries around it.
        const ShellResult doctor = runWithProgressPulse(bounded(runtime.command(OpenClawCommandLine::doctorFix(), std::nullopt, true), 900),
                                                        QStringLiteral("OpenClaw Doctor is completing pending plugin migrations"));
        if (doctor.exitCode != 0)
            throw unverifiedNativeUpdate(runtime, QStringLiteral("Doctor could not complete pending plugin migrations (exit ")
                                             + QString::number(doctor.exitCode) + QStringLiteral(").\n") + doctor.output);
        const ShellResult recounted = m_run(query);
        // The second count must be exactly "0". There is no second Doctor pass: if 3 were pending
        // and 1 is left, the update stops here.
        if (recounted.exitCode != 0 || recounted.output.trimmed() != QLatin1String("0"))
            throw unverifiedNativeUpdate(runtime, QStringLiteral("Plugin data migrations remain pending after one Doctor pass: ")
                                             + updateVerificationTail(recounted.output));
    }

    const ShellResult doctor =
        m_run(bounded(runtime.command(OpenClawCommandLine::doctorPostUpgrade(), std::nullopt, true), 120));
    // This check also runs when no migration was pending, since a count of zero says nothing about
    // the state of the plugins themselves.
    if (!postUpgradeDoctorConfirmsPlugins(doctor))
        throw unverifiedNativeUpdate(runtime, QStringLiteral("Final post-upgrade Doctor did not confirm healthy plugins (exit ")
                                         + QString::number(doctor.exitCode) + QStringLiteral(").\n")
                                         + updateVerificationTail(doctor.output));

    // Doctor may start what it repairs; the service stays down until it is reinstalled below.
    const ShellResult status = m_run(bounded(runtime.command(OpenClawCommandLine::gatewayStatusWithoutProbe()), 25));
    if (!InstallerEngine::gatewayIsStopped(status.output))
        throw unverifiedAfterGatewayAction(runtime, QStringLiteral("The Gateway was no longer confirmed stopped after final "
                                                                   "Doctor.\n")
                                                        + status.output);
}

// Validates the configuration, reinstalls the service, confirms what it points to, starts it and
// waits for proof. Returning normally means the expected version was verified. Once the service
// has been touched, failures go through unverifiedAfterGatewayAction, which also tries to stop the
// gateway.
void OpenClawRuntimeMaintenance::activateUpdatedGateway(const OpenClawRuntimeInstallation &runtime, const QString &target,
                                                        bool repairOnly) const
{
    const ShellResult validation = m_run(bounded(runtime.command(OpenClawCommandLine::configValidate()), 30));
    const std::optional<QByteArray> validationData = InstallerEngine::firstJSONData(validation.output);
    const QJsonDocument validationAnswer =
        validationData ? QJsonDocument::fromJson(*validationData) : QJsonDocument();
    // Output without JSON leaves a null document, which is not an object and so fails. "valid"
    // must be the boolean true; the string "true" is not accepted.
    if (validation.exitCode != 0 || !validationAnswer.isObject()
        || validationAnswer.object().value(QLatin1String("valid")) != QJsonValue(true))
        throw unverifiedNativeUpdate(runtime, QStringLiteral("Configuration validation failed after updating OpenClaw.\n")
                                         + validation.output);

    report(QStringLiteral("Installing the updated Gateway service..."));
    try {
        // The service has not been touched up to this point, which is why a bad configuration
        // above only sets the block, while a failed install also stops the gateway.
        checkedOutput(gatewayServiceCommand(runtime, OpenClawCommandLine::gatewayInstall(), 90),
                      QStringLiteral("Install updated Gateway"));
    } catch (const MaintenanceError &error) {
        throw unverifiedAfterGatewayAction(runtime, error.message());
    }

    // The reinstalled definition must still run this package with this Node, state and
    // configuration; otherwise starting it would activate something nobody verified.
    const std::optional<OpenClawRuntimeInstallation> service = reselectedService(runtime);
    // The strict comparison (true) includes Node, unlike the one in compensateUpdateFailure.
    // Having no uniquely selected service counts as a mismatch too.
    if (!service || !sameInstallationLocations(*service, runtime, true))
        throw unverifiedAfterGatewayAction(
            runtime, QStringLiteral("The Gateway service points to a different installation after updating. Expected ")
                         + installationDescription(runtime) + QStringLiteral("; found ")
                         + (service ? installationDescription(*service)
                                    : QStringLiteral("no uniquely selected managed Gateway"))
                         + QLatin1Char('.'));

    // The log sizes must be taken before the start command. Taken later, they would already
    // include lines written by this very start.
    const QMap<QString, quint64> baseline = startupLogSizes(runtime);
    try {
        if (repairOnly)
            checkedOutput(gatewayServiceCommand(runtime, OpenClawCommandLine::gatewayRestart(), 90),
                          QStringLiteral("Restart repaired Gateway"));
        else
            checkedOutput(gatewayServiceCommand(runtime, OpenClawCommandLine::gatewayStart(), 90),
                          QStringLiteral("Start updated Gateway"));
    } catch (const MaintenanceError &error) {
        throw unverifiedAfterGatewayAction(runtime, error.message());
    }

    // Two healthy checks in a row: one answer could come from a gateway that is about to fail. The
    // deadline moves on while the gateway keeps writing start-up lines (GatewayStartWatch).
    report(QStringLiteral("Verifying Gateway version and RPC health..."));
    // Checks come quickly at first and then settle: the first at once, the next after 1, 2 and 3
    // seconds, and later ones after 5 seconds each.
    constexpr double scheduledPauses[] = {0, 1, 2, 3};
    constexpr double laterPause = 5;
    GatewayStartWatch watch(startupLogPaths(runtime, m_home), baseline, clock(), gatewayHealthDeadlineSeconds,
                            gatewayStartBoundSeconds);
    bool previousHealthy = false;
    QString lastStatus;
    for (std::size_t check = 0;; ++check) {
        const double pause = check < std::size(scheduledPauses) ? scheduledPauses[check] : laterPause;
        // After a healthy check the confirming one follows at once. Otherwise the pause is cut to
        // the time left: with 2 seconds to the deadline a 5 second pause becomes 2, and a deadline
        // already passed gives 0 rather than a negative wait.
        wait(previousHealthy ? 0 : std::max(0.0, std::min(pause, watch.deadline() - clock())));
        // The gateway's own readiness answer: while it says it is starting no status is asked (a
        // start of the tool costs the processors the gateway needs); once it says it is ready, one
        // status proves the version, as readiness already stands for its health.
        const GatewayProbe::Reading reading = probeGateway ? probeGateway() : GatewayProbe::Reading{};
        const bool starting = reading.state == GatewayProbe::State::Starting;
        const ShellResult status = starting
            ? ShellResult{}
            : m_run(bounded(runtime.command(OpenClawCommandLine::gatewayStatus()), updateStatusSeconds));
        // Keeps the last real answer for the final error, so that a later round that asked no
        // status does not blank it.
        if (!starting)
            lastStatus = status.output;
        // A starting gateway has only an empty placeholder result, so it is excluded here before
        // its exit code is looked at.
        const bool healthy = !starting && status.exitCode == 0 && verifiedGateway(status.output, target);
        if (healthy && (previousHealthy || reading.ready()))
            return;
        // An unhealthy or still starting round clears the earlier success, so two healthy checks
        // count only when nothing came between them.
        previousHealthy = healthy;
        watch.observe(status.output, QString(), clock());
        // The deadline ends the loop only after an unhealthy check. A first healthy answer that
        // arrives right at the deadline still gets its confirming check.
        if (!healthy && clock() >= watch.deadline())
            break;
        // What the gateway is waiting for is reported from the fifth check on, so a normal quick
        // start produces no such messages.
        if (check >= std::size(scheduledPauses) && !InstallerEngine::gatewayIsHealthy(status.output))
            if (const QString waitingFor = watch.newWaiting(); !waitingFor.isEmpty())
                report(waitingFor);
    }
    throw unverifiedAfterGatewayAction(runtime, QStringLiteral("The Gateway is not running the expected version with "
                                                               "healthy RPC.\n")
                                                    + lastStatus);
}

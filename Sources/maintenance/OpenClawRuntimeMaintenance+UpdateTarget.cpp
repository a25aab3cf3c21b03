// Which release an update installs: the npm registry's newest supported release, or the release an
// OpenClaw command-line script would install for a tag, proven by its read-only plan.
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawCommandLine.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

QString OpenClawRuntimeMaintenance::registryTarget(const OpenClawRuntimeInstallation &runtime) const
{
    const QString answer =
        checked(bounded(runtime.environmentPrefix() + QStringLiteral("npm view openclaw@latest version --json"), 60),
                QStringLiteral("Resolve recovery release"));
    // npm answers a bare JSON string, which QJsonDocument only reads inside an array.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + answer.toUtf8() + ']', &error);
    const QJsonArray values = document.array();
    if (error.error == QJsonParseError::NoError && values.size() == 1 && values.first().isString()
        && isSupportedUpdateTarget(values.first().toString()))
        return values.first().toString();
    throw MaintenanceError(
        QStringLiteral("The package registry did not return a valid OpenClaw release. Nothing was replaced."));
}

QString OpenClawRuntimeMaintenance::updateTarget(const OpenClawRuntimeInstallation &runtime, const QString &cli,
                                                 const QString &tag) const
{
    const QString output = checked(bounded(runtime.command(OpenClawCommandLine::updateDryRun(tag), cli), 90),
                                   QStringLiteral("Check update target"));
    // Offline, a --prefix layout answers "status" "skipped" without a plan: no plan, no target.
    const std::optional<QJsonObject> plan = InstallerEngine::firstJSONObject(output);
    if (!plan || plan->value(QLatin1String("dryRun")) != QJsonValue(true))
        throw MaintenanceError(
            QStringLiteral("The updater did not confirm a read-only update plan. No package was replaced.\n") + output);

    const QJsonValue root = plan->value(QLatin1String("root"));
    if (root.isString()
        && OpenClawRuntimeInstallation::canonicalPath(root.toString())
            != OpenClawRuntimeInstallation::canonicalPath(runtime.package))
        throw MaintenanceError(
            QStringLiteral("OpenClaw's updater would change a different installation (") + root.toString()
            + QStringLiteral(") instead of the selected Gateway (") + runtime.package
            + QStringLiteral("). Automatic recovery stopped before any package or service change. This older "
                             "installation needs supervised package-manager recovery; keep the reported backup and "
                             "send a support diagnostic. No chat request was replayed."));

    // Offline, the global layout plans "targetVersion" null: the release is not proven.
    const QJsonValue target = plan->value(QLatin1String("targetVersion"));
    if (root.isString() && target.isString() && isSupportedUpdateTarget(target.toString()))
        return target.toString();
    throw MaintenanceError(QStringLiteral("The updater could not confirm the target version and Gateway package "
                                          "location. No package was replaced.\n")
                           + output);
}

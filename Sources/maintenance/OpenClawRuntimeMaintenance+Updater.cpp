// The script that performs an update when the installed OpenClaw cannot be trusted with it (a
// fresh copy of the target release in a temporary folder), and the migration of legacy exec
// approvals by that release's own importer.
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "maintenance/MaintenanceError.h"
#include "maintenance/RuntimeBackupFolder.h"
#include "platform/FileAttributes.h"
#include "platform/ShellQuote.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

// npm answers its version at once; a full install of OpenClaw may take long on a slow network,
// but half an hour means it hangs.
constexpr int kNpmVersionSeconds = 60;
constexpr int kRecoveryUpdaterInstallSeconds = 1800;
constexpr int kExecApprovalsMigrationSeconds = 120;

} // namespace

QString OpenClawRuntimeMaintenance::buildRecoveryUpdater(OpenClawUpdateTransaction &transaction) const
{
    const OpenClawRuntimeInstallation &runtime = *transaction.runtime;
    const QString folder = RuntimeBackupFolder::newEntryPath(m_home, QStringLiteral("updater-"));
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        throw MaintenanceError(platform::FileAttributes::describeError(folder, errno));
    // From here on the transaction deletes the folder when it returns, however it ends.
    transaction.recoveryUpdaterFolder = folder;

    const QString &target = transaction.target;
    report(QStringLiteral("Preparing OpenClaw ") + target + QStringLiteral(" in a temporary directory..."));
    const QString npmVersion = checked(bounded(runtime.environmentPrefix() + QStringLiteral("npm --version"), kNpmVersionSeconds),
                                       QStringLiteral("Check npm"));
    // Quoted like every value on a command line, whatever test the release passed before.
    checked(bounded(runtime.environmentPrefix() + QStringLiteral("npm install --global --prefix ")
                        + platform::shellQuote(folder) + QLatin1Char(' ')
                        + platform::shellQuote(QStringLiteral("openclaw@") + target) + npmLifecycleFlags(npmVersion),
                    kRecoveryUpdaterInstallSeconds),
            QStringLiteral("Prepare recovery updater"));

    const QString updater = QDir(folder).filePath(QStringLiteral("lib/node_modules/openclaw/openclaw.mjs"));
    if (!RuntimeBackupFolder::exists(updater))
        throw MaintenanceError(QStringLiteral("The recovery updater is incomplete."));
    if (updateTarget(runtime, updater, target) != target)
        throw MaintenanceError(
            QStringLiteral("The recovery updater changed the requested release. No package was replaced."));
    return updater;
}

void OpenClawRuntimeMaintenance::migrateExecApprovals(const OpenClawUpdateTransaction &transaction,
                                                      const QString &updater) const
{
    const OpenClawRuntimeInstallation &runtime = *transaction.runtime;
    report(QStringLiteral("Migrating legacy execution approvals with OpenClaw's verified importer..."));
    const QString output = checked(
        bounded(runtime.environmentPrefix() + platform::shellQuote(runtime.node) + QLatin1Char(' ')
                    + platform::shellQuote(*transaction.migrationScript) + QLatin1Char(' ')
                    + platform::shellQuote(QFileInfo(updater).path()) + QLatin1Char(' ')
                    + platform::shellQuote(runtime.state),
                kExecApprovalsMigrationSeconds),
        QStringLiteral("Migrate execution approvals"));

    // The importer's word is taken only for this release and this state, and only when no legacy
    // file is left behind.
    const std::optional<QJsonObject> answer = InstallerEngine::firstJSONObject(output);
    const QJsonValue stateDir = answer ? answer->value(QLatin1String("stateDir")) : QJsonValue();
    const bool verified = answer && answer->value(QLatin1String("ok")) == QJsonValue(true)
        && answer->value(QLatin1String("version")) == QJsonValue(transaction.target) && stateDir.isString()
        && OpenClawRuntimeInstallation::canonicalPath(stateDir.toString())
            == OpenClawRuntimeInstallation::canonicalPath(runtime.state)
        && !hasLegacyExecApprovalFiles(runtime);
    if (!verified)
        throw MaintenanceError(
            QStringLiteral("Execution approvals migration was not verified. No permissions were reset.\n") + output);
}

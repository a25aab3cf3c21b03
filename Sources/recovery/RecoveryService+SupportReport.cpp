#include "recovery/RecoveryService.h"

#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/SecretRedactor.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"

#include <QtCore/QLocale>
#include <QtCore/QStandardPaths>

namespace {

// The selected configuration, masked; a fixed text when there is none to read, and another when
// it cannot be masked with certainty (a hand-written JSON5 file). Never fails: a report is most
// wanted exactly when the profile is broken.
QString supportReportConfigText(const QString &home, const platform::Environment &environment)
{
    const QString unavailable = QStringLiteral("Config unavailable or OpenClaw profile selection required");
    QString config;
    try {
        config = OpenClawRuntimeInstallation::selectedConfig(home, environment);
    } catch (const MaintenanceError &) {
        return unavailable;
    }
    const auto bytes = platform::FileSystem::readRegularFile(config, OpenClawConfigWriter::largestFile);
    if (!bytes)
        return unavailable;
    return SecretRedactor::redactConfigFile(QString::fromUtf8(*bytes)).value_or(SecretRedactor::configLeftOutText());
}

} // namespace

QString RecoveryService::createSupportReport(const SupportReportSnapshot &snapshot, const QString &appVersion,
                                             const QString &appBuild, const QStringList &logs,
                                             const platform::Environment &environment, const QDateTime &now)
{
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty())
        downloads = m_home + QStringLiteral("/Downloads");
    if (!platform::FileSystem::makeDirectory(downloads, 0755))
        throw MaintenanceError(downloads + QStringLiteral(": could not create the folder"));

    QStringList blocks = logs;
    blocks.removeAll(QString());

    const QStringList lines{
        QStringLiteral("Quillmere support report"),
        QStringLiteral("Generated: ") + RecoveryPoint::formatDate(now),
        QStringLiteral("App: ") + appVersion + QStringLiteral(" (build ") + appBuild + QLatin1Char(')'),
        QStringLiteral("OpenClaw: ") + snapshot.openClawVersion,
        QStringLiteral("Runtime: ") + SupportReportSnapshot::healthLabel(snapshot.health),
        snapshot.routeLine,
        QStringLiteral("Snapshot: ") + snapshot.freshnessLabel,
        QStringLiteral("Issues: ") + snapshot.issuesText(),
        QString(),
        QStringLiteral("Recent Quillmere logs"),
        SecretRedactor::redactConfigText(blocks.join(QStringLiteral("\n\n"))),
        QString(),
        QStringLiteral("Redacted OpenClaw config"),
        supportReportConfigText(m_home, environment),
    };
    // The header lines quote OpenClaw too (its version text, route and issue details), so the
    // whole report is masked once more before it leaves the application.
    const QString report = SecretRedactor::redactConfigText(lines.join(QLatin1Char('\n')));

    const QString path = downloads + QStringLiteral("/Quillmere-Support-")
        + QLocale::c().toString(now.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".txt");
    QString error;
    if (!platform::FileSystem::writeFileAtomically(path, report.toUtf8(), 0600, &error))
        throw MaintenanceError(error);
    return path;
}

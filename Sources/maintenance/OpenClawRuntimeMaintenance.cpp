/*
 * Holds the base that the update steps share: the injected ways to run commands, report and wait,
 * one common lock, and the helpers around a shell command. A command is usually wrapped by
 * bounded, run through m_run and then judged by checkedOutput, which turns a failed exit into a
 * MaintenanceError. The last two functions search a diagnostic text without its attached logs.
 */
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "maintenance/MaintenanceError.h"
#include "maintenance/MaintenanceProgressPulse.h"
#include "maintenance/OpenClawOfflineBackup.h"
#include "maintenance/OpenClawRecoveryResources.h"

#include <algorithm>
#include <chrono>
#include <thread>

OpenClawRuntimeMaintenance::OpenClawRuntimeMaintenance(QString home, platform::Environment environment, Run run,
                                                       Report report, Wait wait)
    : m_home(std::move(home))
    , m_environment(std::move(environment))
    , m_run(std::move(run))
    , m_report(report ? std::move(report) : Report([](const QString &) {}))
    , m_wait(wait ? std::move(wait) : Wait([](double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }))
{
    freeBytes = &OpenClawOfflineBackup::availableBytes;
    migrationHelper = [] { return OpenClawRecoveryResources::migrationHelper(); };
}

MaintenanceLock &OpenClawRuntimeMaintenance::lock()
{
    // One lock for the whole process, shared by all instances and created on first use.
    static MaintenanceLock maintenanceLock;
    return maintenanceLock;
}

QString OpenClawRuntimeMaintenance::checked(const QString &command, const QString &stage) const
{
    return checkedOutput(m_run(command), stage);
}

QString OpenClawRuntimeMaintenance::checkedOutput(const ShellResult &result, const QString &stage)
{
    // The output is appended after the placeholders are filled, so a "%1" inside it stays as it
    // is.
    if (result.exitCode != 0)
        throw MaintenanceError(QStringLiteral("%1 failed (%2).\n").arg(stage).arg(result.exitCode) + result.output);
    return result.output.trimmed();
}

QString OpenClawRuntimeMaintenance::bounded(const QString &command, int seconds)
{
    // exec returns only when the program could not be started; perl would then end with 0 and a
    // command that never ran would pass for a success. 127 is the shell's code for it.
    return QStringLiteral("perl -e 'alarm %1; exec @ARGV or exit 127' ").arg(seconds) + command;
}

ShellResult OpenClawRuntimeMaintenance::runWithProgressPulse(const QString &command, const QString &status) const
{
    // The pulse needs a name: an unnamed temporary would be destroyed before the command starts.
    MaintenanceProgressPulse pulse(status, m_report, progressInterval);
    return m_run(command);
}

QString OpenClawRuntimeMaintenance::primarySection(const QString &text)
{
    static const QString markers[] = {
        QStringLiteral("\nRecent startup log ("),
        QStringLiteral("\nHistorical startup log ("),
        QStringLiteral("\nQuillmere Gateway diagnostic:"),
    };
    qsizetype end = text.size();
    for (const QString &marker : markers) {
        const qsizetype found = text.indexOf(marker);
        if (found >= 0)
            end = std::min(end, found);
    }
    return text.left(end);
}

bool OpenClawRuntimeMaintenance::primarySectionMentions(const QString &text, const QStringList &phrases)
{
    // Only the text is lowered, so the phrases must be given in lower case to match.
    const QString primary = primarySection(text).toLower();
    return std::any_of(phrases.cbegin(), phrases.cend(),
                       [&primary](const QString &phrase) { return primary.contains(phrase); });
}

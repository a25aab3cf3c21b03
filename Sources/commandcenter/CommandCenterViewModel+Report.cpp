// The diagnostic report (exported to its one file or copied) and the copies of the log.
#include "commandcenter/CommandCenterViewModel.h"

#include "engine/SecretRedactor.h"
#include "platform/FileReveal.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QtCore/QFileInfo>

namespace {

using LogLevel = CommandCenterViewModel::LogLevel;

constexpr int reportedProblems = 8;
constexpr int reportedLines = 80;

QString diagnosticsFolder()
{
    return platform::Paths::applicationSupport() + QStringLiteral("/Diagnostics");
}

} // namespace

QString CommandCenterViewModel::diagnosticReportPath()
{
    return diagnosticsFolder() + QStringLiteral("/quillmere-control-center-report.txt");
}

// Reads only state this object already holds and runs no check itself, so the text is as fresh as
// the last checks. It is not redacted here: health details and system values go in as they stand,
// and both callers redact the whole text before it leaves. A new caller has to do the same.
QString CommandCenterViewModel::diagnosticReport() const
{
    QStringList lines{
        QStringLiteral("Quillmere Control Center Diagnostic Report"),
        QStringLiteral("Timestamp: ") + QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
        QString(),
        QStringLiteral("Summary: ") + m_healthCheckSummary,
        QStringLiteral("Gateway: ") + rawValue(m_gatewayStatus),
        QStringLiteral("OpenClaw: ") + m_systemInfo.openclawVersion,
        QStringLiteral("Node.js: ") + m_systemInfo.nodeVersion,
        QStringLiteral("Port: ") + m_systemInfo.gatewayPort,
        QString(),
        QStringLiteral("Health checks:"),
    };
    for (const HealthCheckItem &item : m_healthChecks)
        lines.append(QStringLiteral("- ") + item.stateText() + QStringLiteral(": ") + item.title
                     + QStringLiteral(" \u2014 ") + item.detail);
    // Without this line a report exported before the first check would show a bare heading;
    // exportDiagnosticReport() does not wait for a check, unlike copyDiagnosticReport().
    if (m_healthChecks.isEmpty())
        lines.append(QStringLiteral("- Health check not run yet"));

    const QList<LogEntry> &entries = m_log.entries();
    QStringList problems;
    // Walks from the newest entry back and prepends each hit, so the newest eight problems come
    // out oldest first. With problems 1 to 10 in the log, the walk stops after 3 and the list
    // reads 3, 4, ... 10.
    for (auto entry = entries.crbegin(); entry != entries.crend() && problems.size() < reportedProblems; ++entry) {
        if (entry->isProblem())
            problems.prepend(QStringLiteral("- ") + entry->plainLine());
    }
    lines << QString() << QStringLiteral("Recent warnings/errors:");
    lines << (problems.isEmpty() ? QStringList{QStringLiteral("- none")} : problems);

    lines << QString() << QStringLiteral("Recent logs:");
    // The minimum keeps last() within the list, which it requires: 30 entries give last(30), 200
    // give last(80).
    for (const LogEntry &entry : entries.last(std::min<qsizetype>(entries.size(), reportedLines)))
        lines.append(entry.plainLine());
    if (entries.isEmpty())
        lines.append(QStringLiteral("- none"));
    return lines.join(QLatin1Char('\n'));
}

void CommandCenterViewModel::exportDiagnosticReport()
{
    // Redacted whole before it leaves: the screen promises a report without secrets.
    const QByteArray report = SecretRedactor::redactConfigText(diagnosticReport()).toUtf8();
    // The worker gets the finished bytes by value and uses only static paths, so it never reads
    // this object's fields off the UI thread. Its result is the error text, and an empty one means
    // the file was written.
    onWorker(
        [report] {
            // A folder that cannot be made shows in the write's failure.
            platform::FileSystem::makePrivateDirectory(diagnosticsFolder());
            QString error;
            if (!platform::FileSystem::writeFileAtomically(diagnosticReportPath(), report, 0600, &error))
                return error;
            return QString();
        },
        [this](const QString &error) {
            if (!error.isEmpty()) {
                addLog(LogLevel::Error, QStringLiteral("Could not export report: ") + error);
                return;
            }
            const QString path = diagnosticReportPath();
            addLog(LogLevel::Success, QStringLiteral("Diagnostic report exported to ") + path);
            // Started inside the first answer, so this work is counted before the first is
            // released, and a discarded object lives through both. The exit code is ignored
            // because the report is already written, whether or not it can be shown.
            onWorker([engine = m_engine, path] { return engine->runShell(platform::FileReveal::command(path), false, true).exitCode; },
                     [](int) {});
        });
}

void CommandCenterViewModel::copyDiagnosticReport()
{
    if (!m_healthChecks.isEmpty()) {
        runReportCopy();
        return;
    }
    // The report waits for the check it needs; a check already running serves it too.
    m_afterHealthCheck.push_back([this] { runReportCopy(); });
    // Counts the waiting copy as running work, so a discard() before the check ends cannot delete
    // this object until the queued endWork() has run. Both entries are queued before the check is
    // asked for, so its end finds them.
    beginWork();
    m_afterHealthCheck.push_back([this] { endWork(); });
    runHealthCheck();
}

void CommandCenterViewModel::runReportCopy()
{
    copyToClipboard(diagnosticReport(), QStringLiteral("Diagnostic report copied to clipboard"));
}

void CommandCenterViewModel::copyLastErrorToClipboard()
{
    const QList<LogEntry> &entries = m_log.entries();
    QString text = QStringLiteral("No error or warning logged yet.");
    // Searched from the newest entry, so the first hit is the latest problem; with none, the
    // default sentence is copied.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (entry->isProblem()) {
            text = entry->plainLine();
            break;
        }
    }
    copyToClipboard(text, QStringLiteral("Last error copied to clipboard"));
}

void CommandCenterViewModel::copyLogsToClipboard()
{
    QStringList lines;
    for (const LogEntry &entry : m_log.entries())
        lines.append(entry.plainLine());
    // The text is joined before copyToClipboard() logs its confirmation, so a copy never holds the
    // line that announces it, though a later copy can.
    copyToClipboard(lines.join(QLatin1Char('\n')), QStringLiteral("Logs copied to clipboard"));
}

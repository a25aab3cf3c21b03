// The gateway's status and token, the dashboard, the redacted configuration and the state folder.
// The service commands (start, stop, restart, install) are in +GatewayService.
#include "commandcenter/CommandCenterViewModel.h"

#include "commandcenter/CommandCenterConfig.h"
#include "engine/GatewayStatusService.h"
#include "engine/OpenClawConfigWriter.h"
#include "engine/SecretRedactor.h"
#include "platform/FileSystem.h"
#include "platform/HostSystem.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"

#include <QtCore/QRegularExpression>

namespace {

using LogLevel = CommandCenterViewModel::LogLevel;

struct StatusReading
{
    bool healthy = false;
    bool stopped = false;
    bool starting = false; // its process runs (or the status ran out of time), but it does not answer yet
    bool mayRun = false; // a gateway process runs, or the status ran out of time before saying
};

struct OpenerRun
{
    QString refusal; // the profile could not be selected: nothing was run
    bool opened = false;
    bool withToken = false;
};

// The opener (`open`, `xdg-open` on Linux) with one argument, through the login shell.
bool openWith(const InstallerEngine &engine, const QString &argument)
{
    const QString command = platform::shellQuote(platform::ToolPaths::path(platform::Tool::Open)) + QLatin1Char(' ')
        + platform::shellQuote(argument);
    return engine.runShell(command, false, true).exitCode == 0;
}

} // namespace

CommandCenterViewModel::LogLevel CommandCenterViewModel::startOutputLevel(const QString &line)
{
    return line.contains(QLatin1String("error")) || line.contains(QLatin1String("Error")) ? LogLevel::Error
                                                                                          : LogLevel::Info;
}

QString CommandCenterViewModel::dashboardAddress(int port, const std::optional<QString> &token)
{
    QString address = QStringLiteral("http://localhost:") + QString::number(port);
    if (token && !token->isEmpty())
        address += QStringLiteral("#token=") + QString::fromLatin1(QUrl::toPercentEncoding(*token));
    return address;
}

void CommandCenterViewModel::checkGatewayStatus(std::function<void()> then)
{
    setGatewayStatus(GatewayStatus::Checking);
    // Asked now: a status asked before (perhaps before a start or a stop) does not answer it.
    onWorker(
        [engine = m_engine, notBefore = GatewayStatusService::Clock::now()] {
            const GatewayStatusService::Answer answer = GatewayStatusService::status(*engine, notBefore);
            // A status that ran out of its time answered nothing: the gateway is not known to be
            // stopped, and one just started is likely still busy starting.
            if (answer.timedOut && !answer.healthy)
                return StatusReading{false, false, true, true};
            // A gateway that answers is online, whoever started it.
            if (answer.healthy)
                return StatusReading{true, false, false, true};
            const ShellResult &status = answer.result;
            // Where no service manager answers, the tool calls the service "unknown" even when
            // nothing runs: the engine's rule for the gateway Quillmere supervises says whether it
            // stopped, and a gateway that answers anyway (one started by hand) is not stopped.
            const bool stopped
                = engine->gatewayStatusSummary(status.output).toLower().contains(QLatin1String("stopped"))
                || (InstallerEngine::gatewayIsStopped(status.output)
                    && !InstallerEngine::gatewayProcessRunning(status.output));
            const bool processRunning = InstallerEngine::gatewayProcessRunning(status.output);
            return StatusReading{false, stopped, !stopped && processRunning, processRunning};
        },
        [this, then = std::move(then)](const StatusReading &reading) {
            m_gatewayStarting = reading.starting;
            m_gatewayMayRun = reading.mayRun;
            if (reading.healthy)
                setGatewayStatus(GatewayStatus::Online);
            else if (reading.stopped)
                setGatewayStatus(GatewayStatus::Offline);
            else
                setGatewayStatus(GatewayStatus::Error);
            if (then)
                then();
        });
}

void CommandCenterViewModel::syncTokenFromConfig(std::function<void()> then)
{
    struct Found
    {
        QString refusal;
        bool token = false;
    };
    onWorker(
        [] {
            const auto path = CommandCenterConfig::configPath();
            if (!path.value)
                return Found{path.refusal, false};
            return Found{{}, CommandCenterConfig::gatewayToken(*path.value).has_value()};
        },
        [this, then = std::move(then)](const Found &found) {
            if (!found.refusal.isEmpty())
                logSelectionRefusal(found.refusal);
            else if (found.token)
                addLog(LogLevel::Info,
                       QStringLiteral("Gateway token synced from the selected OpenClaw configuration (value hidden)."));
            if (then)
                then();
        });
}

void CommandCenterViewModel::openDashboard()
{
    addLog(LogLevel::Command, QStringLiteral("Opening dashboard..."));
    onWorker(
        [engine = m_engine] {
            OpenerRun run;
            const auto path = CommandCenterConfig::configPath();
            if (!path.value) {
                run.refusal = path.refusal;
                return run;
            }
            const auto port = CommandCenterConfig::gatewayPort();
            if (!port.value) {
                run.refusal = port.refusal;
                return run;
            }
            const auto token = CommandCenterConfig::gatewayToken(*path.value);
            run.withToken = token.has_value();
            run.opened = openWith(*engine, dashboardAddress(*port.value, token));
            return run;
        },
        [this](const OpenerRun &run) {
            if (!run.refusal.isEmpty())
                logSelectionRefusal(run.refusal);
            else if (!run.opened)
                addLog(LogLevel::Error, QStringLiteral("Could not open dashboard"));
            else
                addLog(LogLevel::Success,
                       run.withToken ? QStringLiteral("Dashboard opened with token")
                                     : QStringLiteral("Dashboard opened (no token found)"));
        });
}

void CommandCenterViewModel::viewConfig()
{
    struct Reading
    {
        QString refusal;
        std::optional<QStringList> lines; // none: the file could not be read
        bool leftOut = false; // read, but not in a form whose secrets can all be found
    };
    addLog(LogLevel::Command, QStringLiteral("Reading redacted config..."));
    onWorker(
        [] {
            const auto path = CommandCenterConfig::configPath();
            if (!path.value)
                return Reading{path.refusal, std::nullopt};
            const auto bytes = platform::FileSystem::readRegularFile(*path.value, OpenClawConfigWriter::largestFile);
            if (!bytes)
                return Reading{{}, std::nullopt};
            // The raw text never leaves this worker: only its redacted lines do.
            static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
            const auto masked = SecretRedactor::redactConfigFile(QString::fromUtf8(*bytes));
            if (!masked)
                return Reading{{}, QStringList{}, true};
            QStringList lines = masked->split(lineBreak);
            lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
            return Reading{{}, lines};
        },
        [this](const Reading &reading) {
            if (!reading.refusal.isEmpty()) {
                logSelectionRefusal(reading.refusal);
                return;
            }
            if (!reading.lines) {
                addLog(LogLevel::Error, QStringLiteral("Config not found"));
                return;
            }
            if (reading.leftOut) {
                addLog(LogLevel::Warning, SecretRedactor::configLeftOutText());
                return;
            }
            for (const QString &line : *reading.lines)
                addLog(LogLevel::Info, line);
        });
}

void CommandCenterViewModel::openWorkspace()
{
    addLog(LogLevel::Command, QStringLiteral("Opening workspace..."));
    onWorker(
        [engine = m_engine] {
            OpenerRun run;
            const auto state = CommandCenterConfig::statePath();
            if (!state.value) {
                run.refusal = state.refusal;
                return run;
            }
            run.opened = openWith(*engine, *state.value);
            return run;
        },
        [this](const OpenerRun &run) {
            if (!run.refusal.isEmpty())
                logSelectionRefusal(run.refusal);
            else if (run.opened)
                addLog(LogLevel::Success, QStringLiteral("Selected OpenClaw state opened in ") + platform::fileManagerName());
            else
                addLog(LogLevel::Error, QStringLiteral("Could not open selected OpenClaw state"));
        });
}

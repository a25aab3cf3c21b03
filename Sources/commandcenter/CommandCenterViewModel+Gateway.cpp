// The gateway's status, its service commands through the streaming runner, the dashboard, the
// redacted configuration and the state folder.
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

// The tool refuses to stop its service from a shell without a terminal unless told that the user
// means it; pressing Stop or Restart is exactly that.
const QString stopCommand = QStringLiteral("openclaw gateway stop --force");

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

void CommandCenterViewModel::followUpStart(int exitCode, bool restart, int action)
{
    // The token first, then a pause for the gateway to come up, then the status that decides.
    syncTokenFromConfig([this, exitCode, restart, action] {
        after(restart ? m_timing.restartPause : m_timing.settleAfterStart, [this, exitCode, restart, action] {
            awaitStartOutcome(exitCode, restart, action, QDeadlineTimer(m_timing.startingLimit), false);
        });
    });
}

void CommandCenterViewModel::awaitStartOutcome(int exitCode, bool restart, int action, QDeadlineTimer limit,
                                               bool waitingSaid)
{
    // Once the gateway was stopped, started or installed again, this start's outcome describes
    // nothing any more: reported, it could even reinstall the service under the newer action.
    if (action != m_gatewayAction)
        return;
    checkGatewayStatus([this, exitCode, restart, action, limit, waitingSaid] {
        if (action != m_gatewayAction)
            return;
        // A fresh gateway loads its plugins before it answers, which on a slow or busy machine takes
        // longer than the pause. Reported as not responding, a start would reinstall the service
        // and so kill the gateway mid-start; it is asked again while its process runs.
        if (exitCode == 0 && gatewayStatus() != GatewayStatus::Online && m_gatewayStarting && !limit.hasExpired()) {
            if (!waitingSaid) {
                const QString waiting = QStringLiteral("The gateway is still starting. Waiting for it to answer...");
                addLog(LogLevel::Info, waiting);
                if (!restart)
                    setStartProgress(GatewayStartProgress::step(waiting));
            }
            after(m_timing.startingPoll, [this, exitCode, restart, action, limit] {
                awaitStartOutcome(exitCode, restart, action, limit, true);
            });
            return;
        }
        reportStartOutcome(exitCode, restart);
    });
}

void CommandCenterViewModel::reportStartOutcome(int exitCode, bool restart)
{
    const QString code = QString::number(exitCode);
    const auto report = [this, restart](LogLevel level, const QString &message, const QString &colorName,
                                        const QStringList &reason = {}) {
        addLog(level, message);
        if (!restart)
            setStartProgress(GatewayStartProgress::outcome(message, colorName, reason));
    };
    if (m_gatewayStatus == GatewayStatus::Online) {
        report(LogLevel::Success,
               restart ? QStringLiteral("Gateway restarted successfully") : QStringLiteral("Gateway started successfully"),
               QStringLiteral("green"));
    } else if (exitCode != 0) {
        report(LogLevel::Error,
               restart ? QStringLiteral("Gateway restart failed (exit %1)").arg(code)
                       : QStringLiteral("Gateway start failed (exit %1)").arg(code),
               QStringLiteral("red"), failureReason(m_startOutput));
    } else if (m_gatewayMayRun) {
        // Still starting at the limit (or its status never answered in time): a reinstall would
        // restart the service and so stop a gateway that may be about to answer, or already does.
        report(LogLevel::Warning,
               QStringLiteral("The gateway is still starting and has not answered yet; it is left running. Check its "
                              "status again in a moment."),
               QStringLiteral("orange"));
    } else if (restart) {
        addLog(LogLevel::Warning,
               QStringLiteral("Gateway restart returned OK but service not responding. Run: openclaw gateway install"));
    } else {
        addLog(LogLevel::Warning, QStringLiteral("Gateway start returned OK but service not responding."));
        const QString trying = QStringLiteral("Trying to install service...");
        addLog(LogLevel::Info, trying);
        setStartProgress(GatewayStartProgress::step(trying));
        runInstall(true);
    }
}

QStringList CommandCenterViewModel::failureReason(const QStringList &output)
{
    QStringList lines;
    for (const QString &line : output) {
        if (!line.trimmed().isEmpty())
            lines.append(SecretRedactor::redactConfigText(line.trimmed()));
    }
    // The lines that name an error say why; without one, the command's own words do.
    static const QRegularExpression errorWord(QStringLiteral("[eE]rror"));
    const QStringList errors = lines.filter(errorWord);
    return (errors.isEmpty() ? lines : errors).mid(0, GatewayStartProgress::reasonLines);
}

void CommandCenterViewModel::forgetStartProgress()
{
    if (m_startProgress.isShown())
        setStartProgress({});
}

void CommandCenterViewModel::startGateway()
{
    const QString starting = QStringLiteral("Starting gateway...");
    addLog(LogLevel::Command, starting);
    setStartProgress(GatewayStartProgress::step(starting));
    const int action = ++m_gatewayAction;
    m_startOutput.clear();
    runStreaming(
        QStringLiteral("openclaw gateway start 2>&1"),
        [this, action](const QString &line) {
            addLog(startOutputLevel(line), line);
            if (action == m_gatewayAction)
                m_startOutput.append(line);
        },
        [this, action](int exitCode) { followUpStart(exitCode, false, action); });
}

void CommandCenterViewModel::stopGateway()
{
    addLog(LogLevel::Command, QStringLiteral("Stopping gateway..."));
    ++m_gatewayAction;
    forgetStartProgress();
    runStreaming(
        stopCommand, [this](const QString &line) { addLog(LogLevel::Info, line); },
        [this](int exitCode) {
            if (exitCode != 0)
                addLog(LogLevel::Warning, QStringLiteral("Gateway stop returned %1").arg(exitCode));
            else
                addLog(LogLevel::Success, QStringLiteral("Gateway stopped"));
            checkGatewayStatus({});
        });
}

void CommandCenterViewModel::restartGateway()
{
    addLog(LogLevel::Command, QStringLiteral("Restarting gateway..."));
    const int action = ++m_gatewayAction;
    forgetStartProgress();
    runStreaming(
        stopCommand, [this](const QString &line) { addLog(LogLevel::Info, QStringLiteral("[stop] ") + line); },
        [this, action](int) {
            // The stop's exit code does not matter: a gateway that was not running starts all the same.
            addLog(LogLevel::Info, QStringLiteral("Waiting 2 seconds..."));
            after(m_timing.restartPause, [this, action] {
                runStreaming(
                    QStringLiteral("openclaw gateway start"),
                    [this](const QString &line) { addLog(startOutputLevel(line), QStringLiteral("[start] ") + line); },
                    [this, action](int exitCode) { followUpStart(exitCode, true, action); });
            });
        });
}

void CommandCenterViewModel::installGatewayService()
{
    runInstall(false);
}

void CommandCenterViewModel::runInstall(bool forStart)
{
    addLog(LogLevel::Command, QStringLiteral("Installing gateway service..."));
    const int action = ++m_gatewayAction;
    if (!forStart)
        forgetStartProgress();
    auto output = std::make_shared<QStringList>();
    runStreaming(
        QStringLiteral("openclaw gateway install"),
        [this, output](const QString &line) {
            addLog(LogLevel::Info, line);
            output->append(line);
        },
        [this, forStart, action, output](int exitCode) {
            syncTokenFromConfig([this, exitCode, forStart, action, output] {
                const QString message = exitCode == 0
                    ? QStringLiteral("Gateway service installed. Now you can Start Gateway.")
                    : QStringLiteral("Install failed (exit %1)").arg(exitCode);
                addLog(exitCode == 0 ? LogLevel::Success : LogLevel::Error, message);
                // The start that asked for it goes on to its end, unless the user has acted since.
                if (forStart && action == m_gatewayAction)
                    setStartProgress(exitCode == 0
                                         ? GatewayStartProgress::outcome(message, QStringLiteral("green"))
                                         : GatewayStartProgress::outcome(message, QStringLiteral("red"),
                                                                         failureReason(*output)));
            });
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

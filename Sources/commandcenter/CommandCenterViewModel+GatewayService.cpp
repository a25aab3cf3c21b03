// The gateway's service commands through the streaming runner: start, stop, restart and install,
// each logged line by line and reported where it stands beside the button that asked for it.
#include "commandcenter/CommandCenterViewModel.h"

#include "engine/GatewayProbe.h"
#include "engine/SecretRedactor.h"
#include "engine/SupervisedGateway.h"
#include "platform/GatewayServiceManager.h"
#include "platform/Paths.h"

#include <QtCore/QRegularExpression>

namespace {

using LogLevel = CommandCenterViewModel::LogLevel;
using Progress = GatewayActionProgress;

// The tool refuses to stop its service from a shell without a terminal unless told that the user
// means it; pressing Stop or Restart is exactly that.
const QString stopCommand = QStringLiteral("openclaw gateway stop --force");

// Whether a gateway answers while none that Quillmere supervises runs: one started by hand. Only
// where Quillmere keeps the service itself can it tell; a service manager's gateway is its own.
// Blocks for a probe: on a worker.
bool gatewayAnswersOutsideQuillmere()
{
    if (platform::GatewayServiceManager::current() != platform::GatewayServiceManagerKind::Supervised)
        return false;
    if (SupervisedGateway(platform::Paths::home(), platform::currentEnvironment()).running())
        return false;
    return GatewayProbe::shared().freshRead().ready();
}

} // namespace

void CommandCenterViewModel::reportGatewayProgress(int action, const GatewayActionProgress &progress)
{
    // A later action's line has taken this one's place: what this one says describes nothing now.
    if (action == m_gatewayAction)
        setGatewayProgress(progress);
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
                setGatewayProgress(Progress::step(restart ? Progress::restart : Progress::start, waiting));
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
    const QString action = restart ? Progress::restart : Progress::start;
    const auto report = [this, &action](LogLevel level, const QString &message, const QString &colorName,
                                        const QStringList &reason = {}) {
        addLog(level, message);
        setGatewayProgress(Progress::outcome(action, message, colorName, reason));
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
        report(LogLevel::Warning,
               QStringLiteral("Gateway restart returned OK but service not responding. Run: openclaw gateway install"),
               QStringLiteral("orange"));
    } else {
        addLog(LogLevel::Warning, QStringLiteral("Gateway start returned OK but service not responding."));
        const QString trying = QStringLiteral("Trying to install service...");
        addLog(LogLevel::Info, trying);
        setGatewayProgress(Progress::step(Progress::start, trying));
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
    return (errors.isEmpty() ? lines : errors).mid(0, GatewayActionProgress::reasonLines);
}

int CommandCenterViewModel::beginGatewayAction(const QString &kind, const QString &firstStep)
{
    addLog(LogLevel::Command, firstStep);
    const int action = ++m_gatewayAction;
    setGatewayProgress(Progress::step(kind, firstStep));
    return action;
}

void CommandCenterViewModel::startGateway()
{
    const int action = beginGatewayAction(Progress::start, QStringLiteral("Starting gateway..."));
    m_startOutput.clear();
    // A gateway that already answers is not started twice: a second one would only fail on the
    // first one's lock, and "started" would be said of nothing.
    onWorker([] { return GatewayProbe::shared().freshRead().ready(); }, [this, action](bool answers) {
        if (action != m_gatewayAction)
            return;
        if (!answers) {
            runStart(action);
            return;
        }
        const QString message = QStringLiteral("The gateway is already running; nothing was started.");
        addLog(LogLevel::Info, message);
        reportGatewayProgress(action, Progress::outcome(Progress::start, message, QStringLiteral("green")));
        checkGatewayStatus({});
    });
}

void CommandCenterViewModel::runStart(int action)
{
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
    const int action = beginGatewayAction(Progress::stop, QStringLiteral("Stopping gateway..."));
    auto output = std::make_shared<QStringList>();
    runStreaming(
        stopCommand,
        [this, output](const QString &line) {
            addLog(LogLevel::Info, line);
            output->append(line);
        },
        [this, action, output](int exitCode) {
            if (output->contains(SupervisedGateway::startedOutsideMessage())) {
                // Stopped nothing: the gateway that answers is not Quillmere's.
                addLog(LogLevel::Warning, SupervisedGateway::startedOutsideMessage());
                reportGatewayProgress(action, Progress::outcome(Progress::stop, SupervisedGateway::startedOutsideMessage(),
                                                                QStringLiteral("orange")));
            } else if (exitCode != 0) {
                const QString message = QStringLiteral("Gateway stop returned %1").arg(exitCode);
                addLog(LogLevel::Warning, message);
                reportGatewayProgress(action, Progress::outcome(Progress::stop, message, QStringLiteral("orange"),
                                                                failureReason(*output)));
            } else {
                const QString message = QStringLiteral("Gateway stopped");
                addLog(LogLevel::Success, message);
                reportGatewayProgress(action, Progress::outcome(Progress::stop, message, QStringLiteral("green")));
            }
            checkGatewayStatus({});
        });
}

void CommandCenterViewModel::restartGateway()
{
    const int action = beginGatewayAction(Progress::restart, QStringLiteral("Restarting gateway..."));
    m_startOutput.clear();
    // A gateway started by hand is neither stopped nor doubled; the user is told so.
    onWorker([] { return gatewayAnswersOutsideQuillmere(); }, [this, action](bool outside) {
        if (action != m_gatewayAction)
            return;
        if (!outside) {
            runRestart(action);
            return;
        }
        addLog(LogLevel::Warning, SupervisedGateway::startedOutsideMessage());
        reportGatewayProgress(action, Progress::outcome(Progress::restart, SupervisedGateway::startedOutsideMessage(),
                                                        QStringLiteral("orange")));
        checkGatewayStatus({});
    });
}

void CommandCenterViewModel::runRestart(int action)
{
    runStreaming(
        stopCommand, [this](const QString &line) { addLog(LogLevel::Info, QStringLiteral("[stop] ") + line); },
        [this, action](int) {
            // The stop's exit code does not matter: a gateway that was not running starts all the same.
            const QString waiting = QStringLiteral("Waiting 2 seconds...");
            addLog(LogLevel::Info, waiting);
            reportGatewayProgress(action, Progress::step(Progress::restart, waiting));
            after(m_timing.restartPause, [this, action] {
                reportGatewayProgress(action, Progress::step(Progress::restart, QStringLiteral("Starting gateway...")));
                runStreaming(
                    QStringLiteral("openclaw gateway start"),
                    [this, action](const QString &line) {
                        addLog(startOutputLevel(line), QStringLiteral("[start] ") + line);
                        if (action == m_gatewayAction)
                            m_startOutput.append(line);
                    },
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
    const QString installing = QStringLiteral("Installing gateway service...");
    addLog(LogLevel::Command, installing);
    const int action = ++m_gatewayAction;
    // The start that asked for it goes on under Start; asked for alone, it says so under Install.
    const QString shownAs = forStart ? Progress::start : Progress::install;
    if (!forStart)
        setGatewayProgress(Progress::step(shownAs, installing));
    auto output = std::make_shared<QStringList>();
    runStreaming(
        QStringLiteral("openclaw gateway install"),
        [this, output](const QString &line) {
            addLog(LogLevel::Info, line);
            output->append(line);
        },
        [this, shownAs, action, output](int exitCode) {
            syncTokenFromConfig([this, exitCode, shownAs, action, output] {
                if (exitCode != 0) {
                    const QString message = QStringLiteral("Install failed (exit %1)").arg(exitCode);
                    addLog(LogLevel::Error, message);
                    reportGatewayProgress(action, Progress::outcome(shownAs, message, QStringLiteral("red"),
                                                                    failureReason(*output)));
                    return;
                }
                // A service manager starts the gateway as it installs the service (launchd, systemd
                // and Quillmere's own supervisor alike): what follows says whether it runs, rather
                // than asking for a start that has already happened.
                reportGatewayProgress(action, Progress::step(shownAs, QStringLiteral("Checking the gateway...")));
                after(m_timing.settleAfterStart, [this, shownAs, action] {
                    awaitInstallOutcome(shownAs, action, QDeadlineTimer(m_timing.startingLimit));
                });
            });
        });
}

void CommandCenterViewModel::awaitInstallOutcome(const QString &shownAs, int action, QDeadlineTimer limit)
{
    if (action != m_gatewayAction)
        return;
    checkGatewayStatus([this, shownAs, action, limit] {
        if (action != m_gatewayAction)
            return;
        if (gatewayStatus() != GatewayStatus::Online && m_gatewayStarting && !limit.hasExpired()) {
            after(m_timing.startingPoll, [this, shownAs, action, limit] { awaitInstallOutcome(shownAs, action, limit); });
            return;
        }
        const auto report = [this, &shownAs](LogLevel level, const QString &message, const QString &colorName) {
            addLog(level, message);
            setGatewayProgress(Progress::outcome(shownAs, message, colorName));
        };
        if (gatewayStatus() == GatewayStatus::Online)
            report(LogLevel::Success, QStringLiteral("Gateway service installed. The gateway is running."),
                   QStringLiteral("green"));
        else if (m_gatewayMayRun)
            report(LogLevel::Warning,
                   QStringLiteral("Gateway service installed. The gateway is still starting and has not answered yet; "
                                  "check its status again in a moment."),
                   QStringLiteral("orange"));
        else
            report(LogLevel::Success, QStringLiteral("Gateway service installed. Now you can Start Gateway."),
                   QStringLiteral("green"));
    });
}

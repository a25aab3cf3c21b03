/*
 * Takes one plugin review from the button press to a verdict. review() hands the preparation to
 * the global thread pool; its answer either ends the attempt with a reason or starts a watch, in
 * which poll() reads the session's status file until finishWatch() records the outcome.
 * Preparation and status read are injected functions, so the model itself opens neither terminal
 * nor file. m_busy spans the preparation and m_reviewRunning the watch, and together with
 * m_pollTimer they decide when a retired model may be deleted.
 */
#include "shell/PluginRecoveryModel.h"

#include "engine/GatewayStatusService.h"
#include "engine/InstallerEngine.h"
#include "engine/SecretRedactor.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/Environment.h"
#include "platform/HostSystem.h"
#include "platform/TerminalWindow.h"
#include "platform/WorkerCall.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>

#include <mutex>

namespace {

// Reads at most 4096 bytes, so a large file cannot hold up poll(), which calls this on the model's
// own thread. A file that cannot be opened gives an empty text rather than an error.
QString readPluginReviewStatus(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(4096));
}

OpenClawPluginReviewSession preparePluginReviewOrThrow()
{
    {
        // The review only makes sure no maintenance runs as it starts; the user's time in the
        // terminal is not spent holding the lock.
        std::unique_lock<MaintenanceLock> probe(OpenClawRuntimeMaintenance::lock(), std::try_to_lock);
        // The attempt returns at once instead of waiting, so a repair in progress becomes a
        // message for the user and not a blocked worker.
        if (!probe.owns_lock())
            throw MaintenanceError(QStringLiteral("Wait for the current OpenClaw repair to finish."), true);
    }
    const QString home = QDir::homePath();
    // Shared because the runner lambda below keeps its own reference while this function also uses
    // the engine directly on macOS.
    const auto engine = std::make_shared<InstallerEngine>();
    const OpenClawRuntimeMaintenance maintenance(home, platform::currentEnvironment(), [engine](const QString &command) {
        return engine->runShell(command, true, true);
    });
    const OpenClawPluginReviewSession session = OpenClawPluginReview::prepare(home, maintenance.installation());
    // Built ahead of the platform split because both branches can end without a terminal; it names
    // the script so the user can still run it by hand.
    const QString noTerminal = QStringLiteral("No terminal application was found on this system. Run %1 in a terminal yourself.")
                                   .arg(session.commandPath);
#ifdef Q_OS_MACOS
    const std::optional<QString> open = OpenClawPluginReview::terminalCommand(session.commandPath);
    if (!open)
        throw MaintenanceError(noTerminal, true);
    const ShellResult opened = engine->runShell(*open, true, true);
    if (opened.exitCode != 0)
        throw MaintenanceError(opened.output, true);
#else
    // A terminal emulator started apart from us says nothing about its window: only the script's
    // first status ("running") shows that the review is really open.
    const platform::TerminalWindow::Opening opening = platform::TerminalWindow::open(
        session.commandPath,
        [&session] { return readPluginReviewStatus(session.statusPath).trimmed() != QLatin1String("prepared"); },
        std::chrono::seconds(30));
    switch (opening.outcome) {
    case platform::TerminalWindow::Opening::Outcome::Started:
        break;
    case platform::TerminalWindow::Opening::Outcome::NoEmulator:
        throw MaintenanceError(noTerminal, true);
    case platform::TerminalWindow::Opening::Outcome::Failed:
        throw MaintenanceError(QStringLiteral("The plugin review could not be opened in a terminal. ") + opening.failure, true);
    }
#endif
    return session;
}

// Turns each failure it catches into a status text, so the pair holds either a session with the
// opened text or no session with a reason. Error texts are redacted because they can carry raw
// command output, as the failed open on macOS does.
std::pair<std::optional<OpenClawPluginReviewSession>, QString> preparePluginReview()
{
    try {
        return {preparePluginReviewOrThrow(), PluginRecoveryModel::openedText()};
    } catch (const MaintenanceError &error) {
        return {std::nullopt, SecretRedactor::redactConfigText(error.message())};
    } catch (const std::exception &error) {
        return {std::nullopt, SecretRedactor::redactConfigText(QString::fromLocal8Bit(error.what()))};
    }
}

} // namespace

PluginRecoveryModel::PluginRecoveryModel(QObject *parent)
    : PluginRecoveryModel(preparePluginReview, readPluginReviewStatus, pollIntervalMilliseconds, parent)
{
}

PluginRecoveryModel::PluginRecoveryModel(Prepare prepare, ReadStatus readStatus, int pollInterval, QObject *parent)
    : QObject(parent)
    , m_prepare(std::move(prepare))
    , m_readStatus(std::move(readStatus))
{
    m_pollTimer.setInterval(pollInterval);
    // Coarse timers may drift by about five percent; the precise type keeps the looks at the
    // interval asked for.
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &PluginRecoveryModel::poll);
}

// macOS opens the review in its Terminal application; elsewhere a window of the desktop's terminal
// emulator opens, which no user knows by that name.
QString PluginRecoveryModel::openedText()
{
    return (platform::hostIsMacOS() ? QStringLiteral("Terminal opened.") : QStringLiteral("A terminal window opened."))
           + QStringLiteral(" Complete or decline OpenClaw's review there; this window will detect the result.");
}

QString PluginRecoveryModel::guideText()
{
    return QStringLiteral("Step 1: review the exact plugin version and capabilities in ")
           + (platform::hostIsMacOS() ? QStringLiteral("OpenClaw's Terminal prompt")
                                      : QStringLiteral("OpenClaw's prompt in a terminal window"))
           + QStringLiteral(". Quillmere briefly stops its selected Gateway so Doctor can acquire maintenance ownership, then "
                            "restores and verifies it even if you decline. Step 2 stays locked until review succeeds. "
                            "Quillmere never accepts capabilities for you.");
}

QString PluginRecoveryModel::reviewButtonTitle() const
{
    // The session outlives its watch, so the title stays "Review Again" after a verdict and during
    // the next preparation. A failed preparation empties it and the first title returns.
    if (m_session)
        return QStringLiteral("1. Review Again");
    return platform::hostIsMacOS() ? QStringLiteral("1. Review in Terminal") : QStringLiteral("1. Review in a Terminal Window");
}

void PluginRecoveryModel::review()
{
    // Only a preparation under way blocks the call. During a watch, the old watch is dropped and a
    // new review begins.
    if (m_busy)
        return;
    stopMonitor();
    // Clearing this makes canFinish() false, so the second step locks again until the new review
    // succeeds.
    m_reviewCompleted = false;
    m_reviewRunning = false;
    m_busy = true;
    Q_EMIT stateChanged();
    const auto prepared = WorkerCall::start(*QThreadPool::globalInstance(), m_prepare);
    WorkerCall::whenAnswered(this, prepared, [this](const std::pair<std::optional<Session>, QString> &result) {
        m_session = result.first;
        m_status = result.second;
        m_busy = false;
        // Must be set before monitor(), whose immediate poll() returns without reading anything
        // while this is false.
        if (m_session)
            m_reviewRunning = true;
        // Sent before the watch starts, so listeners see the review as running even when the very
        // first look ends it.
        Q_EMIT stateChanged();
        if (m_session)
            monitor(*m_session);
        // Matters for a retired model whose preparation failed: no watch will follow, so no later
        // call would delete it. With a watch running, the active timer holds deletion back until
        // finishWatch().
        deleteWhenIdle();
    });
}

void PluginRecoveryModel::close()
{
    stopMonitor();
}

void PluginRecoveryModel::retire()
{
    // Set before the idle check, which does nothing for a model that is not retired. With the
    // timer stopped by close(), only a running preparation can still delay deletion.
    m_retired = true;
    close();
    deleteWhenIdle();
}

void PluginRecoveryModel::monitor(const Session &session)
{
    stopMonitor();
    m_session = session;
    // Each watch gets the full poll budget, whatever an earlier one used up.
    m_polls = 0;
    // The first look is at once, the later ones an interval apart.
    poll();
}

void PluginRecoveryModel::poll()
{
    if (!m_session || !m_reviewRunning)
        return;
    const QString text = m_readStatus(m_session->statusPath).trimmed();
    ++m_polls;
    // Success needs the whole trimmed text to equal this session's receipt, while failure needs
    // only the prefix: "failed 3" counts as failed, but a receipt with extra words after it is no
    // success.
    if (text == m_session->successReceipt) {
        finishWatch(true, QStringLiteral("Plugin review completed. You can now finish Gateway repair."));
        return;
    }
    if (text.startsWith(QLatin1String("failed"))) {
        finishWatch(false, QStringLiteral("Plugin review was declined or failed. No capability was accepted by Quillmere; use Review Again if you want to retry."));
        return;
    }
    // With the default interval the limit is about 15 minutes: the first look is immediate, then
    // 1199 waits of 750 ms make 899.25 seconds. The count includes the look just made, so a
    // receipt found on look 1200 still wins.
    if (m_polls >= pollLimit) {
        finishWatch(false, QStringLiteral("Plugin review is still not confirmed. Complete it in %1 or start the review again.")
                               .arg(platform::hostIsMacOS() ? QStringLiteral("Terminal") : QStringLiteral("the terminal window")));
        return;
    }
    // Reached only when no verdict was found. The timer repeats by itself, so it is started once,
    // after the first look, and left alone on later ticks.
    if (!m_pollTimer.isActive())
        m_pollTimer.start();
}

void PluginRecoveryModel::stopMonitor()
{
    m_pollTimer.stop();
}

void PluginRecoveryModel::finishWatch(bool completed, const QString &status)
{
    // The review's script stopped the gateway for the review and restored it (or failed to):
    // what the screens were told of it before is forgotten.
    GatewayStatusService::shared().clear();
    // The timer must be stopped before deleteWhenIdle() below, which refuses to delete while it is
    // active.
    stopMonitor();
    m_reviewRunning = false;
    m_reviewCompleted = completed;
    m_status = status;
    Q_EMIT stateChanged();
    deleteWhenIdle();
}

void PluginRecoveryModel::deleteWhenIdle()
{
    // Deferred deletion is needed because callers are still running inside this object, for
    // example in the timer's slot. A second request before the event loop acts on the first does
    // no harm.
    if (m_retired && !m_busy && !m_pollTimer.isActive())
        deleteLater();
}

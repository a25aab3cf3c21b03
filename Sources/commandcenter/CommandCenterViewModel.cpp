/*
 * Provides what the command centre's other operations rest on: a lifetime count, a way back to the
 * object's thread, replaceable engine calls, and redaction of what is logged or copied. Each
 * asynchronous operation raises the count with beginWork() and lowers it with endWork() after its
 * handler has run; discard() deletes the object at a count of zero, otherwise the last endWork()
 * does. Output from a reading thread returns through poster(), whose shared mailbox outlives the
 * object if it must.
 */
#include "commandcenter/CommandCenterViewModel.h"

#include "commandcenter/CommandCenterConfig.h"
#include "engine/SecretRedactor.h"
#include "platform/OwnThreadPool.h"
#include "platform/WorkerCall.h"

#include <QtCore/QThreadPool>
#include <QtNetwork/QNetworkAccessManager>

CommandCenterViewModel::CommandCenterViewModel(QObject *parent)
    : QObject(parent)
    , m_clipboard(TextClipboard::system())
    , m_network(new QNetworkAccessManager(this))
{
    m_mailbox->receiver = this;
}

CommandCenterViewModel::~CommandCenterViewModel()
{
    // Waits for a post in progress on another thread. Once the receiver is cleared, later posts
    // find null and drop their step.
    const QMutexLocker locker(&m_mailbox->lock);
    m_mailbox->receiver = nullptr;
}

std::function<void(std::function<void()>)> CommandCenterViewModel::poster() const
{
    // Captures the shared mailbox and not this object, so the returned function may be kept and
    // called after the object is gone.
    return [mailbox = m_mailbox](std::function<void()> step) {
        // Posting under the lock: the receiver cannot be destroyed between the check and the post,
        // and Qt drops the events of an object that is destroyed later.
        const QMutexLocker locker(&mailbox->lock);
        if (mailbox->receiver)
            QMetaObject::invokeMethod(mailbox->receiver, std::move(step), Qt::QueuedConnection);
    };
}

SystemUsageSnapshot CommandCenterViewModel::EngineCalls::systemUsage() const
{
    return services.systemUsage ? services.systemUsage() : engine->getSystemUsage();
}

QList<ProcessUsageItem> CommandCenterViewModel::EngineCalls::topProcesses(int limit) const
{
    return services.topProcesses ? services.topProcesses(limit) : engine->topProcesses(limit);
}

StepResult CommandCenterViewModel::EngineCalls::killProcess(qint64 pid, const std::optional<ProcessUsageItem> &seen) const
{
    // A replacement receives the pid alone; `seen` reaches only the engine's own call.
    return services.killProcess ? services.killProcess(pid) : engine->killProcess(pid, seen);
}

StepResult CommandCenterViewModel::EngineCalls::performanceAutopilot() const
{
    return services.performanceAutopilot ? services.performanceAutopilot() : engine->runPerformanceAutopilot();
}

StepResult CommandCenterViewModel::EngineCalls::doctorRepair() const
{
    // A fresh engine per repair: nothing an earlier run cached can steer this one.
    return services.doctorRepair ? services.doctorRepair() : InstallerEngine().runDoctorRepair();
}

StepResult CommandCenterViewModel::EngineCalls::verifiedUpdate(const InstallerEngine::Progress &report) const
{
    return services.verifiedUpdate ? services.verifiedUpdate(report) : engine->updateOpenClawIfInstalled(report);
}

QThreadPool &CommandCenterViewModel::workers()
{
    // Status checks wait up to 25 s and repairs for minutes: they never hold the general pool.
    static QThreadPool &pool = platform::newOwnThreadPool(8);
    return pool;
}

QString CommandCenterViewModel::rawValue(GatewayStatus status)
{
    switch (status) {
    case GatewayStatus::Online: return QStringLiteral("Online");
    case GatewayStatus::Offline: return QStringLiteral("Offline");
    case GatewayStatus::Error: return QStringLiteral("Error");
    case GatewayStatus::Unknown: return QStringLiteral("Unknown");
    case GatewayStatus::Checking: return QStringLiteral("Checking...");
    }
    return {};
}

std::optional<CommandCenterViewModel::GatewayStatus>
CommandCenterViewModel::gatewayStatusFromRawValue(const QString &raw)
{
    // Inverts rawValue() by trying each status, so the two cannot drift apart, but a new status
    // must be added to this list too. The match is exact: "Checking..." is found, "Checking" gives
    // nullopt.
    for (GatewayStatus status : {GatewayStatus::Online, GatewayStatus::Offline, GatewayStatus::Error,
                                 GatewayStatus::Unknown, GatewayStatus::Checking})
        if (rawValue(status) == raw)
            return status;
    return std::nullopt;
}

void CommandCenterViewModel::addLog(LogLevel level, const QString &message)
{
    LogEntry entry;
    entry.timestamp = QDateTime::currentDateTime();
    entry.level = level;
    entry.message = SecretRedactor::redactConfigText(message);
    m_log.append(std::move(entry));
}

void CommandCenterViewModel::discard()
{
    if (m_discarded)
        return;
    if (m_isMonitoring)
        stopMonitoring();
    m_discarded = true;
    // An action still waiting for the user's answer is dropped, together with whatever its closure
    // holds.
    m_pendingProcessAction = {};
    // With two operations running nothing is deleted here: their endWork() calls take the count
    // from 2 to 1 to 0, and the last one deletes.
    if (m_runningWork == 0)
        deleteLater();
}

void CommandCenterViewModel::endWork()
{
    --m_runningWork;
    if (m_discarded && m_runningWork == 0)
        deleteLater();
}

void CommandCenterViewModel::after(int milliseconds, std::function<void()> step)
{
    beginWork();
    QTimer::singleShot(milliseconds, this, [this, step = std::move(step)] {
        // The step runs before its own work is released. If it starts more work, the count goes 1,
        // 2, 1 and never touches zero in between, so a discarded object survives the whole chain.
        step();
        endWork();
    });
}

void CommandCenterViewModel::runStreaming(const QString &command, std::function<void(const QString &)> onLine,
                                          std::function<void(int)> onEnd)
{
    beginWork();
    // Both handlers are posted here from the reading thread, so the lines keep their order and the
    // end comes after the last of them.
    const auto post = poster();
    m_commandRunner.run(
        command, [post, onLine](const QString &line) { post([onLine, line] { onLine(line); }); },
        [this, post, onEnd](int exitCode) {
            // The count is not guarded by a lock, so endWork() is posted along with the handler
            // instead of being called on the reading thread. `this` is used only inside the posted
            // step, which is dropped once the object is gone.
            post([this, onEnd, exitCode] {
                onEnd(exitCode);
                endWork();
            });
        });
}

void CommandCenterViewModel::logSelectionRefusal(const QString &refusal)
{
    addLog(LogLevel::Error, CommandCenterConfig::ambiguousSelectionLine(refusal));
}

void CommandCenterViewModel::copyToClipboard(const QString &text, const QString &confirmation)
{
    // Redacts the joined text as a whole, which also covers report parts that never passed through
    // addLog().
    m_clipboard->setPlainText(SecretRedactor::redactConfigText(text));
    addLog(LogLevel::Success, confirmation);
}

#include "commandcenter/CommandCenterViewModel.h"

#include "commandcenter/CommandCenterConfig.h"
#include "engine/SecretRedactor.h"
#include "shell/WorkerCall.h"

#include <QtCore/QThreadPool>
#include <QtNetwork/QNetworkAccessManager>

CommandCenterViewModel::CommandCenterViewModel(QObject *parent)
    : QObject(parent)
    , m_clipboard(TextClipboard::system())
    , m_network(new QNetworkAccessManager(this))
{ }

CommandCenterViewModel::~CommandCenterViewModel() = default;

QThreadPool &CommandCenterViewModel::workers()
{
    // Status checks wait up to 25 s and repairs for minutes: they never hold the general pool.
    static QThreadPool *const pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(8);
        return created;
    }();
    return *pool;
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
    m_pendingProcessAction = {};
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
        step();
        endWork();
    });
}

void CommandCenterViewModel::runStreaming(const QString &command, std::function<void(const QString &)> onLine,
                                          std::function<void(int)> onEnd)
{
    beginWork();
    // Both handlers are posted to this object's thread from the reading thread, so the lines keep
    // their order and the end comes after the last of them.
    m_commandRunner.run(
        command,
        [this, onLine](const QString &line) {
            QMetaObject::invokeMethod(
                this, [onLine, line] { onLine(line); }, Qt::QueuedConnection);
        },
        [this, onEnd](int exitCode) {
            QMetaObject::invokeMethod(
                this,
                [this, onEnd, exitCode] {
                    onEnd(exitCode);
                    endWork();
                },
                Qt::QueuedConnection);
        });
}

void CommandCenterViewModel::logSelectionRefusal(const QString &refusal)
{
    addLog(LogLevel::Error, CommandCenterConfig::ambiguousSelectionLine(refusal));
}

void CommandCenterViewModel::copyToClipboard(const QString &text, const QString &confirmation)
{
    m_clipboard->setPlainText(SecretRedactor::redactConfigText(text));
    addLog(LogLevel::Success, confirmation);
}

#include "core/ApplicationCore.h"

#include "engine/GatewayProbe.h"
#include "goals/OpenClawGoalBridge.h"
#include "platform/WorkerCall.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QThreadPool>

#include <algorithm>

ApplicationCore::ApplicationCore(std::shared_ptr<RecoveryService> recovery, QObject *parent)
    : QObject(parent)
    , engine(std::make_shared<InstallerEngine>())
    , recoveryService(std::move(recovery))
    , goalProcessReset([] { OpenClawGoalBridge::shared().resetProcess().waitForFinished(); })
    , m_recovery(new RecoveryController(*this, this))
    , m_gatewayAnswerWatch(new GatewayAnswerWatch([] { return GatewayProbe::shared().read().ready(); }, this))
{
    connect(m_gatewayAnswerWatch, &GatewayAnswerWatch::answers, this, &ApplicationCore::refreshRuntimeSnapshot);
    connect(m_gatewayAnswerWatch, &GatewayAnswerWatch::asked, this, &ApplicationCore::followGatewayPortHolder);
}

void ApplicationCore::followGatewayPortHolder()
{
    const int port = GatewayProbe::shared().foreignPort().value_or(0);
    if (port != m_gatewayForeignPort)
        setGatewayForeignPort(port);
}

std::optional<QImage> ApplicationCore::imageFromClipboard(const TextClipboard &clipboard)
{
    const QImage image = clipboard.image();
    if (!image.isNull())
        return image;
    for (const auto &[mimeType, format] : {std::pair{"image/png", "PNG"}, std::pair{"image/tiff", "TIFF"}}) {
        const QByteArray data = clipboard.data(QString::fromLatin1(mimeType));
        QImage decoded;
        if (!data.isEmpty() && decoded.loadFromData(data, format) && !decoded.isNull())
            return decoded;
    }
    return std::nullopt;
}

// The shared log: one line per call, no time stamp, no level; each line carries its own prefix.
// On the way, the last model file and download percentage a line names feed the download display.
void ApplicationCore::append(const QString &line)
{
    // Appended in place, so that a long install's log grows in amortised constant time per line
    // instead of being copied whole at every line; announced like any assignment.
    if (!m_logs.isEmpty())
        m_logs += QLatin1Char('\n');
    m_logs += line;
    Q_EMIT logsChanged();

    static const QRegularExpression modelFile(QStringLiteral("([A-Za-z0-9._-]+\\.gguf)"));
    if (const QRegularExpressionMatch match = modelFile.match(line); match.hasMatch())
        setCurrentDownloadFile(match.captured(1));

    // One to three digits that do not continue a longer number, optional decimals, an optional
    // blank, then "%": "45%" at the end of a line or before a blank counts, "45.23%" reads 45.23,
    // and "1234%" is no percentage at all.
    static const QRegularExpression percentage(QStringLiteral("(?<![\\d.])(\\d{1,3}(?:\\.\\d+)?) ?%"));
    if (const QRegularExpressionMatch match = percentage.match(line); match.hasMatch()) {
        bool read = false;
        const double value = match.captured(1).toDouble(&read);
        if (read)
            setDownloadProgress(std::clamp(value / 100.0, 0.0, 1.0));
    }
}

void ApplicationCore::publishGatewayHealth(bool healthy, std::chrono::steady_clock::time_point askedAt, bool notAnswering)
{
    // An answer that arrives late but was asked earlier than the one shown says nothing newer.
    if (askedAt != std::chrono::steady_clock::time_point() && askedAt < m_gatewayHealthAskedAt)
        return;
    if (askedAt != std::chrono::steady_clock::time_point())
        m_gatewayHealthAskedAt = askedAt;
    setGatewayIsRunning(healthy);
    setGatewayNotAnswering(!healthy && notAnswering);
    followGatewayPortHolder();
    m_gatewayAnswerWatch->follow(healthy);
    if (!m_gatewayHasAnswered)
        setGatewayHasAnswered(true);
}

void ApplicationCore::refreshRuntimeSnapshot()
{
    if (m_runtimeSnapshotIsRefreshing)
        return;
    setRuntimeSnapshotIsRefreshing(true);
    const int connected = connectedChannelCount ? connectedChannelCount() : 0;

    // A capture that throws still answers, with nothing, so that the refresh ends and the next
    // request is not dropped forever; the published snapshot then stays as it was.
    const std::shared_ptr<RuntimeSnapshotResolver> resolver = runtimeSnapshotResolver;
    const QFuture<std::optional<RuntimeSnapshot>> capture =
        WorkerCall::start(*QThreadPool::globalInstance(), [resolver, connected]() -> std::optional<RuntimeSnapshot> {
            try {
                return resolver->capture(connected);
            } catch (...) {
                return std::nullopt;
            }
        });
    WorkerCall::whenAnswered(this, capture, [this](const std::optional<RuntimeSnapshot> &snapshot) {
        if (snapshot)
            applyRuntimeSnapshot(*snapshot);
        else
            setRuntimeSnapshotIsRefreshing(false);
    });
}

void ApplicationCore::applyRuntimeSnapshot(const RuntimeSnapshot &snapshot)
{
    setRuntimeSnapshot(snapshot);
    publishGatewayHealth(snapshot.gatewayReady, snapshot.gatewayAskedAt, snapshot.gatewayNotAnswering);
    setCurrentModel(snapshot.modelID);
    Q_EMIT runtimeSnapshotApplied(snapshot);
    setRuntimeSnapshotIsRefreshing(false);
}

void ApplicationCore::ensureRecordsRestored()
{
    if (m_recordsRestored || !m_restoreRecords)
        return;
    // In from now on: what the restore sets must not ask for the records again.
    m_recordsRestored = true;
    m_restoreRecords();
    Q_EMIT recordsRestoredChanged();
}

#include "core/ApplicationCore.h"

#include "engine/GatewayProbe.h"
#include "goals/OpenClawGoalBridge.h"
#include "platform/WorkerCall.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <utility>

ApplicationCore::ApplicationCore(std::shared_ptr<RecoveryService> recovery, QObject *parent)
    : QObject(parent)
    , engine(std::make_shared<InstallerEngine>())
    , recoveryService(std::move(recovery))
    , goalProcessReset([] { OpenClawGoalBridge::shared().resetProcess().waitForFinished(); })
    , m_recovery(new RecoveryController(*this, this))
    , m_gatewayAnswerWatch(new GatewayAnswerWatch([] { return GatewayProbe::shared().read().ready(); }, this))
{
    connect(m_gatewayAnswerWatch, &GatewayAnswerWatch::answers, this, [this] {
        // The gateway's own answer is the verdict now; the capture that follows fills in the rest,
        // after the one under way if need be.
        publishGatewayHealth(true, std::chrono::steady_clock::now());
        captureAgainSoon();
    });
    // Told on whatever thread ran the change; handled here, on the main thread, while the core lives.
    m_gatewayChangeListener = GatewayStatusService::shared().addChangeListener(
        [core = QPointer<ApplicationCore>(this)](const GatewayStatusService::ChangeEnded &ended) {
            QCoreApplication *const application = QCoreApplication::instance();
            if (!application)
                return;
            QMetaObject::invokeMethod(
                application,
                [core, ended] {
                    if (core)
                        core->gatewayChangeEnded(ended);
                },
                Qt::QueuedConnection);
        });
    connect(m_gatewayAnswerWatch, &GatewayAnswerWatch::asked, this, &ApplicationCore::followGatewayPortHolder);
}

ApplicationCore::~ApplicationCore()
{
    GatewayStatusService::shared().removeChangeListener(m_gatewayChangeListener);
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
    // An answer that arrives late but was asked earlier than the one shown says nothing newer, and
    // one asked before the gateway last changed describes a gateway that is no more.
    if (askedAt != std::chrono::steady_clock::time_point()
        && (askedAt < m_gatewayHealthAskedAt || askedAt < m_gatewayChangedAt))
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

void ApplicationCore::gatewayChangeEnded(const GatewayStatusService::ChangeEnded &ended)
{
    using Intent = GatewayStatusService::Intent;
    m_gatewayChangedAt = std::max(m_gatewayChangedAt, ended.at);
    const QFuture<GatewayProbe::Reading> probe
        = WorkerCall::start(*QThreadPool::globalInstance(), [] { return GatewayProbe::shared().freshRead(); });
    WorkerCall::whenAnswered(this, probe, [this, ended](const GatewayProbe::Reading &reading) {
        // A later change has spoken meanwhile: its own probe decides.
        if (ended.at < m_gatewayChangedAt)
            return;
        if (reading.ready()) {
            // It answers (started, restarted, or one started by hand that a stop left running).
            captureAgainSoon();
        } else if (ended.intent == Intent::Stop) {
            // Nothing answers after a stop: stopped, on every screen, now.
            setRuntimeSnapshot(m_runtimeSnapshot.withGatewayStopped(reading.askedAt));
            publishGatewayHealth(false, reading.askedAt);
        } else {
            // A start takes a while to answer: not answering yet (neither the "online" of before a
            // restart nor "offline"), and the probe is asked every second until it does, when every
            // screen says so. No status is run meanwhile.
            publishGatewayHealth(false, reading.askedAt, true);
            m_gatewayAnswerWatch->settle();
        }
    });
}

void ApplicationCore::captureAgainSoon()
{
    if (m_runtimeSnapshotIsRefreshing)
        m_captureAgain = true;
    else
        refreshRuntimeSnapshot();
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
        if (snapshot) {
            applyRuntimeSnapshot(*snapshot);
        } else {
            setRuntimeSnapshotIsRefreshing(false);
            if (std::exchange(m_captureAgain, false))
                refreshRuntimeSnapshot();
        }
    });
}

void ApplicationCore::applyRuntimeSnapshot(const RuntimeSnapshot &snapshot)
{
    const bool asked = snapshot.gatewayAskedAt != std::chrono::steady_clock::time_point();
    if (asked && snapshot.gatewayAskedAt < m_gatewayChangedAt && m_recapturedAfter != m_gatewayChangedAt) {
        // Captured around a change to the gateway: what it says of the gateway is history. Once.
        m_recapturedAfter = m_gatewayChangedAt;
        setRuntimeSnapshotIsRefreshing(false);
        m_captureAgain = false;
        refreshRuntimeSnapshot();
        return;
    }
    setRuntimeSnapshot(snapshot);
    publishGatewayHealth(snapshot.gatewayReady, snapshot.gatewayAskedAt, snapshot.gatewayNotAnswering);
    setCurrentModel(snapshot.modelID);
    Q_EMIT runtimeSnapshotApplied(snapshot);
    setRuntimeSnapshotIsRefreshing(false);
    if (std::exchange(m_captureAgain, false))
        refreshRuntimeSnapshot();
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

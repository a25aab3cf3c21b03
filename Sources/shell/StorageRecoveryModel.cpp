/*
 * Keeps the state of the storage recovery sheet by running two replaceable functions, a
 * measurement and a clean-up, on the global thread pool and applying their answers to the model.
 * The busy flag lets one job run at a time, and a clean-up leads on to a new measurement. The
 * texts and button states are worked out from the last snapshot and that flag when they are read,
 * so the order in which the change signals go out matters.
 */
#include "shell/StorageRecoveryModel.h"

#include "engine/InstallerEngine.h"
#include "engine/SecretRedactor.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "maintenance/RuntimeBackupFolder.h"
#include "platform/ByteCountFormatter.h"
#include "platform/Environment.h"
#include "platform/WorkerCall.h"

#include <QtCore/QDir>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include <utility>

namespace {

// Turns a failure into a message instead of letting it leave the worker. The reason is redacted
// here because the model shows it as its status.
std::pair<std::optional<StorageRecoveryModel::Snapshot>, QString> measureStorage(const QString &home)
{
    try {
        return {OpenClawStorageRecovery(home).snapshot(), QString()};
    } catch (const MaintenanceError &error) {
        return {std::nullopt, SecretRedactor::redactConfigText(error.message())};
    } catch (const std::exception &error) {
        return {std::nullopt, SecretRedactor::redactConfigText(QString::fromLocal8Bit(error.what()))};
    }
}

QString clearStorageCache(const QString &home)
{
    // A fresh engine of its own: the clean-up takes the maintenance lock itself and must not share
    // a runner with whatever the window is doing.
    const auto engine = std::make_shared<InstallerEngine>();
    // The lambda holds its own share of the engine, which so lives as long as the command runner
    // does.
    const OpenClawRuntimeMaintenance maintenance(home, platform::currentEnvironment(), [engine](const QString &command) {
        return engine->runShell(command);
    });
    return maintenance.clearDownloadCache(true).message;
}

} // namespace

StorageRecoveryModel::StorageRecoveryModel(QString home, QObject *parent)
    : StorageRecoveryModel(std::move(home), measureStorage, clearStorageCache, parent)
{
}

StorageRecoveryModel::StorageRecoveryModel(QString home, Measurement measure, Cleanup cleanup, QObject *parent)
    : QObject(parent)
    , m_home(std::move(home))
    , m_measure(std::move(measure))
    , m_cleanup(std::move(cleanup))
{
}

QString StorageRecoveryModel::availableText() const
{
    return m_snapshot ? platform::ByteCountFormatter::fileStyle(m_snapshot->available) : QString();
}

QString StorageRecoveryModel::requiredText() const
{
    return m_snapshot ? platform::ByteCountFormatter::fileStyle(m_snapshot->required) : QString();
}

// No measurement counts as not passed, which also keeps canRetryRepair() false.
bool StorageRecoveryModel::spaceCheckPassed() const
{
    return m_snapshot && m_snapshot->available >= m_snapshot->required;
}

QString StorageRecoveryModel::detail() const
{
    return m_snapshot ? m_snapshot->detail : QString();
}

QString StorageRecoveryModel::cacheText() const
{
    // The size can be missing within a snapshot too. A cache measured at 0 bytes is different: it
    // gets a size text here, while canClearCache() still refuses it.
    if (!m_snapshot || !m_snapshot->cacheBytes)
        return QStringLiteral("Unavailable or absent");
    return platform::ByteCountFormatter::fileStyle(*m_snapshot->cacheBytes);
}

QString StorageRecoveryModel::backupText() const
{
    if (!m_snapshot || !m_snapshot->backupBytes)
        return QStringLiteral("Not measured");
    return platform::ByteCountFormatter::fileStyle(*m_snapshot->backupBytes);
}

QString StorageRecoveryModel::metricsPlaceholder() const
{
    return m_busy ? QStringLiteral("Measuring disk usage...") : QStringLiteral("Disk usage is unavailable.");
}

bool StorageRecoveryModel::canClearCache() const
{
    return !m_busy && m_snapshot && m_snapshot->cacheBytes && *m_snapshot->cacheBytes > 0;
}

bool StorageRecoveryModel::canRetryRepair() const
{
    return !m_busy && spaceCheckPassed();
}

void StorageRecoveryModel::refresh()
{
    refresh({});
}

void StorageRecoveryModel::refresh(std::function<void()> finished)
{
    // A dropped call still runs `finished`, so a caller that waits for it is not left hanging.
    if (m_busy) {
        if (finished)
            finished();
        return;
    }
    setBusy(true);
    // The function and the folder are copied into the lambda, so the worker touches no member of
    // the model.
    const QFuture<std::pair<std::optional<Snapshot>, QString>> measured =
        WorkerCall::start(*QThreadPool::globalInstance(), [measure = m_measure, home = m_home] { return measure(home); });
    WorkerCall::whenAnswered(this, measured, [this, finished](const std::pair<std::optional<Snapshot>, QString> &result) {
        // A failure clears an earlier measurement; a success leaves the last message standing.
        m_snapshot = result.first;
        // The snapshot is replaced before setBusy(false) emits controlsChanged: canClearCache()
        // and canRetryRepair() depend on both, and in the other order the buttons would keep the
        // answer from the old snapshot.
        Q_EMIT snapshotChanged();
        if (!result.second.isEmpty())
            setStatus(result.second);
        setBusy(false);
        // Runs last, with the model idle again, so the callback may itself start a refresh or a
        // clean-up.
        if (finished)
            finished();
    });
}

void StorageRecoveryModel::clearCache()
{
    clearCache({});
}

void StorageRecoveryModel::clearCache(std::function<void()> finished)
{
    if (m_busy) {
        if (finished)
            finished();
        return;
    }
    setBusy(true);
    const QFuture<QString> cleared =
        WorkerCall::start(*QThreadPool::globalInstance(), [cleanup = m_cleanup, home = m_home] { return cleanup(home); });
    WorkerCall::whenAnswered(this, cleared, [this, finished](const QString &message) {
        setStatus(message);
        // Busy must be off before refresh(), which would otherwise drop the measurement and run
        // `finished` with the old numbers. The clean-up's message stays unless the measurement
        // fails with one of its own.
        setBusy(false);
        refresh(finished);
    });
}

void StorageRecoveryModel::reviewBackups()
{
    const QString folder = RuntimeBackupFolder::path(m_home);
    // fromLocalFile() escapes characters such as "#" that would otherwise cut the path short in a
    // URL.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        setStatus(QStringLiteral("The recovery backup folder is not available."));
}

void StorageRecoveryModel::openSystemStorage()
{
#ifdef Q_OS_MACOS
    // When the address cannot be opened, the status tells the user the way by hand.
    if (!QDesktopServices::openUrl(QUrl(QStringLiteral("x-apple.systempreferences:com.apple.settings.Storage"))))
        setStatus(QStringLiteral("Open System Settings > General > Storage."));
#else
    setStatus(QStringLiteral("macOS Storage settings are not available on this system."));
#endif
}

// The placeholder and the two button states are derived from the flag, so their signals go out
// with it.
void StorageRecoveryModel::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT busyChanged();
    Q_EMIT metricsPlaceholderChanged();
    Q_EMIT controlsChanged();
}

// Emits even when the same message comes again.
void StorageRecoveryModel::setStatus(const QString &status)
{
    m_status = status;
    Q_EMIT statusChanged();
}

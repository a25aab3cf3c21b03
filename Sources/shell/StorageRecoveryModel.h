#pragma once

#include "recovery/OpenClawStorageRecovery.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The storage recovery sheet's state: the last measurement of free space, package cache and runtime
// backups, whether a measurement or clean-up is running, and the last message for the user. Lives
// on the main thread for the life of the window; the measuring and the clean-up run on workers.
class StorageRecoveryModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application state object owns the storage recovery model.")

    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QString availableText READ availableText NOTIFY snapshotChanged)
    Q_PROPERTY(QString requiredText READ requiredText NOTIFY snapshotChanged)
    Q_PROPERTY(bool spaceCheckPassed READ spaceCheckPassed NOTIFY snapshotChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY snapshotChanged)
    Q_PROPERTY(QString cacheText READ cacheText NOTIFY snapshotChanged)
    Q_PROPERTY(QString backupText READ backupText NOTIFY snapshotChanged)
    Q_PROPERTY(QString metricsPlaceholder READ metricsPlaceholder NOTIFY metricsPlaceholderChanged)
    Q_PROPERTY(bool canClearCache READ canClearCache NOTIFY controlsChanged)
    Q_PROPERTY(bool canRetryRepair READ canRetryRepair NOTIFY controlsChanged)

public:
    using Snapshot = OpenClawStorageRecovery::Snapshot;
    // What a measurement gives: the snapshot, or none and the redacted reason.
    using Measurement = std::function<std::pair<std::optional<Snapshot>, QString>(const QString &home)>;
    // What a clean-up gives: the message of its step.
    using Cleanup = std::function<QString(const QString &home)>;

    explicit StorageRecoveryModel(QString home, QObject *parent = nullptr);
    // Tests replace the measuring and the clean-up.
    StorageRecoveryModel(QString home, Measurement measure, Cleanup cleanup, QObject *parent = nullptr);

    const QString &home() const { return m_home; }
    bool busy() const { return m_busy; }
    const QString &status() const { return m_status; }
    const std::optional<Snapshot> &snapshot() const { return m_snapshot; }

    bool hasSnapshot() const { return m_snapshot.has_value(); }
    QString availableText() const;
    QString requiredText() const;
    // Free space at least the estimate: equal passes.
    bool spaceCheckPassed() const;
    QString detail() const;
    QString cacheText() const;
    QString backupText() const;
    QString metricsPlaceholder() const;
    bool canClearCache() const;
    bool canRetryRepair() const;

    // Measures again on a worker; dropped while busy. `finished` runs once the result is applied
    // (or at once when dropped).
    Q_INVOKABLE void refresh();
    void refresh(std::function<void()> finished);
    // Clears npm's download cache on a worker, then measures again; dropped while busy.
    Q_INVOKABLE void clearCache();
    void clearCache(std::function<void()> finished);
    // Opens the runtime backups folder in the file manager.
    Q_INVOKABLE void reviewBackups();
    // Opens the system's storage settings where there are any.
    Q_INVOKABLE void openSystemStorage();

Q_SIGNALS:
    void busyChanged();
    void statusChanged();
    void snapshotChanged();
    void metricsPlaceholderChanged();
    void controlsChanged();

private:
    void setBusy(bool busy);
    void setStatus(const QString &status);

    const QString m_home;
    Measurement m_measure;
    Cleanup m_cleanup;
    std::optional<Snapshot> m_snapshot;
    bool m_busy = false;
    QString m_status;
};

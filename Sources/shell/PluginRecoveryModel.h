#pragma once

#include "recovery/OpenClawPluginReview.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The plugin permission sheet's state: preparing a review on a worker, opening it in a terminal and
// watching its status file until the success receipt, a failure or the time limit. One model serves
// one presentation of the sheet; a preparation that answers after the sheet closed still lands here
// (the object outlives the sheet until its work is done) and its watch ends on its own.
class PluginRecoveryModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application state object owns the plugin recovery model.")

    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool reviewRunning READ reviewRunning NOTIFY stateChanged)
    Q_PROPERTY(bool reviewCompleted READ reviewCompleted NOTIFY stateChanged)
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString reviewButtonTitle READ reviewButtonTitle NOTIFY stateChanged)
    Q_PROPERTY(bool canReview READ canReview NOTIFY stateChanged)
    Q_PROPERTY(bool canFinish READ canFinish NOTIFY stateChanged)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY stateChanged)
    // The sheet's guide to the two steps, naming what the review opens on this system.
    Q_PROPERTY(QString guide READ guideText CONSTANT)

public:
    using Session = OpenClawPluginReviewSession;
    // Prepares a review and opens it; the session, or none and the redacted reason. Runs on a worker.
    using Prepare = std::function<std::pair<std::optional<Session>, QString>()>;
    // The status file's text; empty when missing or unreadable.
    using ReadStatus = std::function<QString(const QString &path)>;

    static constexpr int pollLimit = 1200;
    static constexpr int pollIntervalMilliseconds = 750;

    explicit PluginRecoveryModel(QObject *parent = nullptr);
    // Tests replace the preparation, the status read and the poll interval.
    PluginRecoveryModel(Prepare prepare, ReadStatus readStatus, int pollInterval, QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    bool reviewRunning() const { return m_reviewRunning; }
    bool reviewCompleted() const { return m_reviewCompleted; }
    const QString &status() const { return m_status; }
    const std::optional<Session> &reviewSession() const { return m_session; }
    QString reviewButtonTitle() const;
    static QString guideText();
    // The status once the review is open.
    static QString openedText();
    bool canReview() const { return !m_busy && !m_reviewCompleted; }
    bool canFinish() const { return m_reviewCompleted && !m_busy; }
    bool showsProgress() const { return m_busy || m_reviewRunning; }
    int pollCount() const { return m_polls; }
    // Whether a review was ever started here: a fresh presentation then needs a fresh model.
    bool wasUsed() const { return m_busy || m_session.has_value() || !m_status.isEmpty(); }
    // Closes, and deletes the model once no preparation or watch is left.
    void retire();

    // "1. Review in Terminal" / "1. Review Again": prepares a new review; ignored while preparing.
    Q_INVOKABLE void review();
    // The sheet went away: the watch stops; a preparation under way still answers here.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void stateChanged();

private:
    void monitor(const Session &session);
    void poll();
    void stopMonitor();
    void finishWatch(bool completed, const QString &status);
    void deleteWhenIdle();

    Prepare m_prepare;
    ReadStatus m_readStatus;
    QTimer m_pollTimer;
    bool m_busy = false;
    bool m_reviewRunning = false;
    bool m_reviewCompleted = false;
    QString m_status;
    std::optional<Session> m_session;
    int m_polls = 0;
    bool m_retired = false;
};

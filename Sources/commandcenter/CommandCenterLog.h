#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

// One line of the command centre's log.
struct CommandCenterLogEntry
{
    // Severity and kind; the raw values are the labels shown and exported.
    enum class LogLevel {
        Info,    // "INFO": ordinary progress and command output
        Warning, // "WARN": degraded results
        Error,   // "ERROR": failures
        Success, // "OK": completed actions
        Command, // "CMD": the first line of each user action
    };

    QUuid id = QUuid::createUuid();
    QDateTime timestamp;
    LogLevel level = LogLevel::Info;
    QString message;

    static QString rawValue(LogLevel level);
    // Only the five raw values make a level.
    static std::optional<LogLevel> fromRawValue(const QString &raw);

    bool isProblem() const { return level == LogLevel::Warning || level == LogLevel::Error; }
    // The palette's name of the level's colour: accent, orange, red, green, muted.
    static QString colorName(LogLevel level);
    // "[HH:mm:ss] [LEVEL] message", the time in the local time zone.
    QString plainLine() const;
};

// The command centre's log, oldest first, capped at its newest `capacity` entries. A list model
// for the logs panel: roles id, time ("HH:mm:ss"), level (the raw value), levelColor (the palette's name for the level's colour) and message.
class CommandCenterLog : public QAbstractListModel
{
    Q_OBJECT
    // The newest entry's identity (empty when the log is empty). At the cap a new line leaves the
    // number of entries unchanged, so a view that follows the log follows this.
    Q_PROPERTY(QString newestId READ newestId NOTIFY newestIdChanged)

public:
    static constexpr int capacity = 500;

    enum Role { IdRole = Qt::UserRole + 1, TimeRole, LevelRole, MessageRole, LevelColorRole };

    explicit CommandCenterLog(QObject *parent = nullptr);

    const QList<CommandCenterLogEntry> &entries() const { return m_entries; }
    // Appends one entry; past the cap the oldest ones go in the same call.
    void append(CommandCenterLogEntry entry);
    Q_INVOKABLE void clear();
    QString newestId() const;

Q_SIGNALS:
    void newestIdChanged();

public:

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<CommandCenterLogEntry> m_entries;
};

/*
 * Keeps the log entries in memory as list rows and renders their time, level and colour as text.
 * Appending trims the front before adding at the back, and each step is announced to the attached
 * views separately. rawValue() is the one table of level labels, used for the rows, for plain
 * lines and, searched in reverse, by fromRawValue().
 */
#include "commandcenter/CommandCenterLog.h"

namespace {

using LogLevel = CommandCenterLogEntry::LogLevel;

QString clockTime(const QDateTime &timestamp)
{
    // Timestamps may be in any time zone, as they are converted here. The date is dropped, so
    // entries from different days can show the same time.
    return timestamp.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QString CommandCenterLogEntry::rawValue(LogLevel level)
{
    // Without a default case, a compiler can warn when a new level has no label.
    switch (level) {
    case LogLevel::Info: return QStringLiteral("INFO");
    case LogLevel::Warning: return QStringLiteral("WARN");
    case LogLevel::Error: return QStringLiteral("ERROR");
    case LogLevel::Success: return QStringLiteral("OK");
    case LogLevel::Command: return QStringLiteral("CMD");
    }
    return {};
}

std::optional<CommandCenterLogEntry::LogLevel> CommandCenterLogEntry::fromRawValue(const QString &raw)
{
    // Reuses rawValue() so that the labels are written once; a new level must be added to this
    // list too. The match is case-sensitive: "WARN" gives Warning, "warn" gives none.
    for (LogLevel level : {LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Success, LogLevel::Command})
        if (rawValue(level) == raw)
            return level;
    return std::nullopt;
}

QString CommandCenterLogEntry::colorName(LogLevel level)
{
    switch (level) {
    case LogLevel::Info: return QStringLiteral("accent");
    case LogLevel::Warning: return QStringLiteral("orange");
    case LogLevel::Error: return QStringLiteral("red");
    case LogLevel::Success: return QStringLiteral("green");
    case LogLevel::Command: return QStringLiteral("muted");
    }
    return QStringLiteral("muted");
}

QString CommandCenterLogEntry::plainLine() const
{
    return QLatin1Char('[') + clockTime(timestamp) + QStringLiteral("] [") + rawValue(level) + QStringLiteral("] ")
        + message;
}

CommandCenterLog::CommandCenterLog(QObject *parent)
    : QAbstractListModel(parent)
{
}

void CommandCenterLog::append(CommandCenterLogEntry entry)
{
    if (m_entries.size() >= capacity) {
        // Makes room for the entry about to come: at 500 entries the excess is 500 - 500 + 1 = 1,
        // so row 0 goes and the new entry becomes row 499.
        const int excess = int(m_entries.size()) - capacity + 1;
        beginRemoveRows({}, 0, excess - 1);
        m_entries.remove(0, excess);
        endRemoveRows();
    }
    // Counted after the trim, since the removal has moved the rows up.
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(std::move(entry));
    endInsertRows();
    Q_EMIT newestIdChanged();
}

QString CommandCenterLog::newestId() const
{
    return m_entries.isEmpty() ? QString() : m_entries.constLast().id.toString(QUuid::WithoutBraces).toUpper();
}

void CommandCenterLog::clear()
{
    // An empty log has no rows to reset and no newest id to change, so the views are left alone.
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
    Q_EMIT newestIdChanged();
}

int CommandCenterLog::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CommandCenterLog::data(const QModelIndex &index, int role) const
{
    // Invalid, out-of-range and child indexes end here, because at() below needs an existing row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CommandCenterLogEntry &entry = m_entries.at(index.row());
    switch (role) {
    case IdRole: return entry.id.toString(QUuid::WithoutBraces).toUpper();
    case TimeRole: return clockTime(entry.timestamp);
    case LevelRole: return CommandCenterLogEntry::rawValue(entry.level);
    case LevelColorRole: return CommandCenterLogEntry::colorName(entry.level);
    case Qt::DisplayRole:
    case MessageRole: return entry.message;
    default: return {};
    }
}

QHash<int, QByteArray> CommandCenterLog::roleNames() const
{
    return {{IdRole, "id"}, {TimeRole, "time"}, {LevelRole, "level"}, {MessageRole, "message"}, {LevelColorRole, "levelColor"}};
}

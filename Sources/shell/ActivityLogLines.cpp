#include "shell/ActivityLogLines.h"

#include <algorithm>
#include <cstring>

namespace {

// How many leading characters two texts share. Mostly one text holds the other whole (a log and
// the same log with a line more), which one comparison of memory answers; otherwise the first
// block that differs is halved down to a few characters.
qsizetype activityLogCommonPrefix(const QString &a, const QString &b)
{
    const qsizetype size = std::min(a.size(), b.size());
    const auto same = [&a, &b](qsizetype from, qsizetype length) {
        return std::memcmp(a.constData() + from, b.constData() + from, size_t(length) * sizeof(QChar)) == 0;
    };
    if (a.constData() == b.constData() || same(0, size))
        return size;
    qsizetype at = 0;
    qsizetype length = size;
    while (length > 16) {
        const qsizetype half = length / 2;
        if (same(at, half)) {
            at += half;
            length -= half;
        } else {
            length = half;
        }
    }
    while (at < size && a.constData()[at] == b.constData()[at])
        ++at;
    return at;
}

void activityLogAppendStarts(QList<qsizetype> &starts, const QString &text, qsizetype from)
{
    for (qsizetype at = text.indexOf(QLatin1Char('\n'), from); at >= 0; at = text.indexOf(QLatin1Char('\n'), at + 1))
        starts.append(at + 1);
}

} // namespace

ActivityLogLines::ActivityLogLines(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ActivityLogLines::setSource(QObject *source)
{
    if (m_source == source)
        return;
    m_source = source;
    follow();
}

void ActivityLogLines::setField(const QString &field)
{
    if (m_field == field)
        return;
    m_field = field;
    follow();
}

void ActivityLogLines::follow()
{
    disconnect(m_sourceConnection);
    m_sourceConnection = {};
    emit sourceChanged();
    if (!m_source || m_field.isEmpty())
        return;
    const QMetaObject *type = m_source->metaObject();
    const int index = type->indexOfProperty(m_field.toUtf8().constData());
    const QMetaProperty property = type->property(index);
    if (index < 0 || property.metaType() != QMetaType::fromType<QString>() || !property.hasNotifySignal()) {
        qWarning("ActivityLogLines: %s has no text property %s that announces its changes", type->className(),
                 qPrintable(m_field));
        return;
    }
    const int slot = staticMetaObject.indexOfMethod("readSource()");
    m_sourceProperty = property;
    m_sourceConnection = QMetaObject::connect(m_source, property.notifySignalIndex(), this, slot);
    readSource();
}

void ActivityLogLines::readSource()
{
    if (m_source)
        setText(m_sourceProperty.read(m_source).toString());
}

qsizetype ActivityLogLines::lineEnd(const QList<qsizetype> &starts, const QString &text, qsizetype row)
{
    return row + 1 < starts.size() ? starts.at(row + 1) - 1 : text.size();
}

void ActivityLogLines::setText(const QString &text)
{
    const qsizetype shared = activityLogCommonPrefix(m_text, text);
    if (shared == m_text.size() && shared == text.size())
        return;
    const int oldCount = count();

    // Rows before the one holding the first difference are unchanged, and so is that row when both
    // texts end its line exactly there. Only the starts of the lines from there on are looked for.
    qsizetype kept = 0;
    qsizetype firstChanged = 0;
    QList<qsizetype> tail;
    if (!m_starts.isEmpty() && !text.isEmpty()) {
        const qsizetype row = std::upper_bound(m_starts.cbegin(), m_starts.cend(), shared) - m_starts.cbegin() - 1;
        kept = row;
        activityLogAppendStarts(tail, text, m_starts.at(row));
        const qsizetype newRowEnd = tail.isEmpty() ? text.size() : tail.constFirst() - 1;
        const bool rowKept = lineEnd(m_starts, m_text, row) == shared && newRowEnd == shared;
        firstChanged = row + (rowKept ? 1 : 0);
        tail.prepend(m_starts.at(row));
    } else if (!text.isEmpty()) {
        tail.append(0);
        activityLogAppendStarts(tail, text, 0);
    }
    const int newCount = int(kept + tail.size());
    const auto takeText = [&] {
        m_text = text;
        m_starts.resize(kept);
        m_starts.append(tail);
    };

    // Rows that stay are changed while they are not next to rows coming or going: a view sees the
    // new lines of a longer text before the rows after them arrive, and the old lines of a shorter
    // text until the rows past its end are gone.
    if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        m_rows = newCount;
        endRemoveRows();
        takeText();
        if (firstChanged < newCount)
            emit dataChanged(index(int(firstChanged)), index(newCount - 1), {LineRole, Qt::DisplayRole});
    } else {
        takeText();
        if (firstChanged < oldCount)
            emit dataChanged(index(int(firstChanged)), index(oldCount - 1), {LineRole, Qt::DisplayRole});
        if (newCount > oldCount) {
            beginInsertRows({}, oldCount, newCount - 1);
            m_rows = newCount;
            endInsertRows();
        }
    }
    if (newCount != oldCount)
        emit countChanged();
    emit textChanged();
}

QString ActivityLogLines::line(int row) const
{
    if (row < 0 || row >= m_rows)
        return {};
    const qsizetype start = m_starts.at(row);
    return m_text.mid(start, lineEnd(m_starts, m_text, row) - start);
}

int ActivityLogLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ActivityLogLines::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == LineRole || role == Qt::DisplayRole)
        return line(index.row());
    return {};
}

QHash<int, QByteArray> ActivityLogLines::roleNames() const
{
    return {{LineRole, "line"}};
}

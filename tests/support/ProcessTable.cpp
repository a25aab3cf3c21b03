/*
 * Reads Linux's /proc afresh on every call and keeps nothing between calls. Folders with numeric
 * names are processes, and other entries are skipped. A process may end between the listing and
 * the reading, so one whose file no longer opens is left out or gives no value.
 */
#include "support/ProcessTable.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace process_table {
namespace {

// The fields of /proc/<pid>/stat after the command name, which may itself hold blanks.
QList<QByteArray> statFields(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The name may hold brackets, so the last one ends it: "42 (a) b) S 1 42" leaves S, 1, 42.
    // Index 0 is therefore field 3 of the file, the state.
    return text.mid(text.lastIndexOf(')') + 1).simplified().split(' ');
}

} // namespace

QList<pid_t> groupMembers(pid_t group)
{
    QList<pid_t> members;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QList<QByteArray> fields = statFields(entry);
        // Index 2 is field 5, the process group; the size check covers the empty list of a
        // vanished process.
        if (fields.size() > 2 && fields.at(2).toInt() == group && fields.at(0) != "Z")
            members.append(pid);
    }
    return members;
}

QList<QByteArray> commandLines()
{
    QList<QByteArray> lines;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile file(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (file.open(QIODevice::ReadOnly))
            lines.append(file.readAll().replace('\0', ' ').trimmed());
    }
    return lines;
}

std::optional<qint64> startTime(pid_t pid)
{
    const QList<QByteArray> fields = statFields(QString::number(pid));
    // Field 22 sits at index 22 - 3 = 19, which needs at least 20 entries.
    if (fields.size() < 20)
        return std::nullopt;
    return fields.at(19).toLongLong();
}

} // namespace process_table

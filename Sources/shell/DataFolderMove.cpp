#include "shell/DataFolderMove.h"

#include "platform/FileSystem.h"
#include "platform/GatewayServiceManager.h"
#include "platform/PropertyList.h"
#include "shell/SingleInstance.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QProcess>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::FileSystem;

// Hidden names of a move under way: a copy not yet compared (in the destination) and an original
// whose copy is in place (in the source). Both are finished by the next start.
const QString dataMoveCopyPrefix = QStringLiteral(".moving-");
const QString dataMoveDonePrefix = QStringLiteral(".moved-");

QStringList dataMoveEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A link's own target, as written (a relative one stays relative).
QByteArray dataMoveLinkTarget(const QString &path)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size()));
    return length < 0 ? QByteArray() : target.left(length);
}

bool dataMoveRemove(const QString &path)
{
    const auto status = FileSystem::linkStatus(path);
    if (!status)
        return true;
    if (status->isDirectory && !status->isSymbolicLink)
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool dataMoveSameFile(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    while (true) {
        const QByteArray x = first.read(1 << 20);
        const QByteArray y = second.read(1 << 20);
        if (x != y)
            return false;
        if (x.isEmpty())
            return true;
    }
}

// Whether two entries hold the same: kinds, modes, link targets, bytes, and folders' names.
bool dataMoveSameTree(const QString &a, const QString &b)
{
    struct stat x {};
    struct stat y {};
    if (::lstat(QFile::encodeName(a).constData(), &x) != 0 || ::lstat(QFile::encodeName(b).constData(), &y) != 0)
        return false;
    if ((x.st_mode & S_IFMT) != (y.st_mode & S_IFMT) || (x.st_mode & 07777) != (y.st_mode & 07777))
        return false;
    if (S_ISLNK(x.st_mode))
        return dataMoveLinkTarget(a) == dataMoveLinkTarget(b);
    if (S_ISREG(x.st_mode))
        return x.st_size == y.st_size && dataMoveSameFile(a, b);
    if (!S_ISDIR(x.st_mode))
        return false;
    const QStringList names = dataMoveEntries(a);
    if (names != dataMoveEntries(b))
        return false;
    for (const QString &name : names) {
        if (!dataMoveSameTree(a + QLatin1Char('/') + name, b + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

// Copies an entry with its mode (a link as a link); anything but files, folders and links refuses.
bool dataMoveCopyTree(const QString &from, const QString &to, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat status {};
    if (::lstat(source.constData(), &status) != 0) {
        *error = QStringLiteral("%1: %2").arg(from, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const mode_t mode = status.st_mode & 07777;
    if (S_ISLNK(status.st_mode)) {
        const QByteArray link = dataMoveLinkTarget(from);
        if (!link.isEmpty() && ::symlink(link.constData(), target.constData()) == 0)
            return true;
    } else if (S_ISDIR(status.st_mode)) {
        if (::mkdir(target.constData(), 0700) == 0) {
            for (const QString &name : dataMoveEntries(from)) {
                if (!dataMoveCopyTree(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name, error))
                    return false;
            }
            // The folder's own mode last: a read-only folder could not have been filled.
            if (::chmod(target.constData(), mode) == 0)
                return true;
        }
    } else if (S_ISREG(status.st_mode)) {
        QFile input(from);
        if (!input.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: %2").arg(from, input.errorString());
            return false;
        }
        const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode | 0600);
        if (out >= 0) {
            bool written = true;
            while (written) {
                const QByteArray chunk = input.read(1 << 20);
                if (chunk.isEmpty())
                    break;
                written = ::write(out, chunk.constData(), size_t(chunk.size())) == chunk.size();
            }
            // With its modification time: records that name a file check it by that time.
#if defined(__APPLE__)
            const struct timespec times[2] = {status.st_atimespec, status.st_mtimespec};
#else
            const struct timespec times[2] = {status.st_atim, status.st_mtim};
#endif
            written = written && input.error() == QFileDevice::NoError && ::fchmod(out, mode) == 0
                && ::futimens(out, times) == 0 && ::fsync(out) == 0;
            ::close(out);
            if (written)
                return true;
        }
    } else {
        *error = QStringLiteral("%1 is neither a file, a folder nor a link").arg(from);
        return false;
    }
    *error = QStringLiteral("%1: %2").arg(to, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// Moves `from` to `to`, never over anything. Where one rename cannot do it (another file system),
// a compared copy goes into place before the original is renamed to its done name and removed.
bool dataMoveEntry(const QString &from, const QString &to, const QString &copyName, const QString &doneName,
                   QString *error)
{
    bool exists = false;
    if (FileSystem::moveWithoutReplacing(from, to, error, &exists))
        return true;
    if (exists)
        return false;
    error->clear();
    dataMoveRemove(copyName);
    if (!dataMoveCopyTree(from, copyName, error) || !dataMoveSameTree(from, copyName)) {
        if (error->isEmpty())
            *error = QStringLiteral("the copy of %1 did not read back the same").arg(from);
        dataMoveRemove(copyName);
        return false;
    }
    if (!FileSystem::moveWithoutReplacing(copyName, to, error)) {
        dataMoveRemove(copyName);
        return false;
    }
    // The copy is in place: from here a crash leaves either the original beside an equal copy or
    // the original under its done name, both finished by the next start.
    if (FileSystem::moveWithoutReplacing(from, doneName, error))
        dataMoveRemove(doneName);
    return true;
}

// The path with its links resolved, for a path that may not exist yet: its nearest existing folder
// resolved, with the rest of the path as it is.
QString dataMoveResolvedPath(const QString &path)
{
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (true) {
        if (const std::optional<QString> real = FileSystem::realPath(existing))
            return QDir::cleanPath(*real + rest);
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return QDir::cleanPath(path);
        rest.prepend(QLatin1Char('/') + QFileInfo(existing).fileName());
        existing = parent;
    }
}

// Replaces `from` by `to` at the start of every string of a property list.
QVariant dataMoveRenamed(const QVariant &value, const QString &from, const QString &to, bool *changed)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == from || text.startsWith(from + QLatin1Char('/'))) {
            *changed = true;
            return QVariant(to + text.mid(from.size()));
        }
        return value;
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            *it = dataMoveRenamed(*it, from, to, changed);
        return map;
    }
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        QVariantList list = value.toList();
        for (QVariant &item : list)
            item = dataMoveRenamed(item, from, to, changed);
        return list;
    }
    return value;
}

// The gateway definitions that name the earlier folder (the Node installed there runs the gateway)
// name the moved one. A systemd user manager reads the units again.
void dataMoveRewriteServices(const QString &from, const QString &to, const QString &home, QStringList *log)
{
    const QString supervised = platform::GatewayServiceManager::definitionsFolder(
        platform::GatewayServiceManagerKind::Supervised, home);
    for (const QString &name : QDir(supervised).entryList({QStringLiteral("*.plist")}, QDir::Files)) {
        const QString path = supervised + QLatin1Char('/') + name;
        const std::optional<QVariant> definition = platform::PropertyList::readFile(path);
        bool changed = false;
        const QVariant renamed = definition ? dataMoveRenamed(*definition, from, to, &changed) : QVariant();
        QString error;
        if (changed && !FileSystem::writeFileAtomically(path, platform::PropertyList::toXml(renamed), 0600, &error))
            log->append(QStringLiteral("The gateway service %1 still names %2: %3").arg(path, from, error));
        else if (changed)
            log->append(QStringLiteral("The gateway service %1 now names %2.").arg(path, to));
    }

    const QString units = platform::GatewayServiceManager::definitionsFolder(
        platform::GatewayServiceManagerKind::Systemd, home);
    bool unitsChanged = false;
    for (const QString &name : QDir(units).entryList({QStringLiteral("openclaw-gateway*.service")}, QDir::Files)) {
        const QString path = units + QLatin1Char('/') + name;
        const std::optional<QByteArray> text = FileSystem::readRegularFile(path, 1024 * 1024);
        if (!text || !text->contains(QFile::encodeName(from)))
            continue;
        QByteArray renamed = *text;
        renamed.replace(QFile::encodeName(from + QLatin1Char('/')), QFile::encodeName(to + QLatin1Char('/')));
        const auto status = FileSystem::linkStatus(path);
        QString error;
        if (FileSystem::writeFileAtomically(path, renamed, status ? status->mode : 0644, &error)) {
            unitsChanged = true;
            log->append(QStringLiteral("The gateway service %1 now names %2.").arg(path, to));
        } else {
            log->append(QStringLiteral("The gateway service %1 still names %2: %3").arg(path, from, error));
        }
    }
    if (!unitsChanged)
        return;
    QProcess reload;
    reload.start(QStringLiteral("systemctl"), {QStringLiteral("--user"), QStringLiteral("daemon-reload")});
    if (!reload.waitForFinished(10000) || reload.exitStatus() != QProcess::NormalExit || reload.exitCode() != 0) {
        reload.kill();
        reload.waitForFinished(1000);
        log->append(QStringLiteral("systemd did not read the changed gateway service again; it does at the next login."));
    }
}

} // namespace

QString DataFolderMove::asideName(const QString &name, int attempt)
{
    return name + QStringLiteral(".earlier-build") + (attempt > 1 ? QStringLiteral("-%1").arg(attempt) : QString());
}

bool DataFolderMove::isPending(const QString &from, const QString &to)
{
    if (from.isEmpty() || QDir::cleanPath(from) == QDir::cleanPath(to))
        return false;
    // Compared by what the names reach, not by how they are spelt.
    const std::optional<FileSystem::Identity> earlier = FileSystem::identity(from);
    return earlier && earlier != FileSystem::identity(to);
}

DataFolderMove::Outcome DataFolderMove::run(const QString &from, const QString &to, const QString &home)
{
    Outcome outcome;
    QStringList &log = outcome.log;
    if (!isPending(from, to))
        return outcome;
    // Each entry of a folder that holds the other would be moved into itself.
    const QString resolvedFrom = dataMoveResolvedPath(from);
    const QString resolvedTo = dataMoveResolvedPath(to);
    if (resolvedTo.startsWith(resolvedFrom + QLatin1Char('/'))) {
        log.append(QStringLiteral("%1 is left where it is: the data folder %2 is inside it.").arg(from, to));
        return outcome;
    }
    if (resolvedFrom.startsWith(resolvedTo + QLatin1Char('/'))) {
        log.append(QStringLiteral("%1 is left where it is: it is inside the data folder %2.").arg(from, to));
        return outcome;
    }

    // An earlier build that runs holds this lock (one that died left a lock naming a process that
    // no longer runs, which is taken over); while it is held, the earlier build may still write.
    QLockFile earlierLock(SingleInstance::lockPath(from));
    earlierLock.setStaleLockTime(0);
    if (!earlierLock.tryLock(0)) {
        outcome.earlierHeld = earlierLock.error() == QLockFile::LockFailedError;
        if (outcome.earlierHeld)
            log.append(QStringLiteral("%1 is left where it is for now: an earlier Quillmere holds its lock. It moves to "
                                      "%2 at a start after that one has ended.")
                           .arg(from, to));
        else
            log.append(QStringLiteral("%1 is left where it is: its lock cannot be taken.").arg(from));
        return outcome;
    }
    QString error;
    if (!FileSystem::makeOwnerOnlyDirectory(to, &error)) {
        log.append(QStringLiteral("%1 is left where it is: %2").arg(from, error));
        return outcome;
    }

    // A copy that had not gone into place is made again; an original whose copy had is removed.
    for (const QString &name : dataMoveEntries(to)) {
        if (name.startsWith(dataMoveCopyPrefix))
            dataMoveRemove(to + QLatin1Char('/') + name);
    }
    const QString lockName = QFileInfo(SingleInstance::lockPath(from)).fileName();
    QStringList left;
    for (const QString &name : dataMoveEntries(from)) {
        const QString source = from + QLatin1Char('/') + name;
        if (name.startsWith(dataMoveDonePrefix)) {
            dataMoveRemove(source);
            continue;
        }
        if (name.startsWith(lockName))
            continue;
        const QString copyName = to + QLatin1Char('/') + dataMoveCopyPrefix + name;
        const QString doneName = from + QLatin1Char('/') + dataMoveDonePrefix + name;
        QString target = to + QLatin1Char('/') + name;
        if (FileSystem::linkStatus(target)) {
            if (dataMoveSameTree(source, target)) {
                // A copy that went into place before the start that made it ended.
                if (FileSystem::moveWithoutReplacing(source, doneName))
                    dataMoveRemove(doneName);
                continue;
            }
            // Never over what this build has written: the earlier one is kept beside it.
            for (int attempt = 1;; ++attempt) {
                target = to + QLatin1Char('/') + asideName(name, attempt);
                if (!FileSystem::linkStatus(target) || dataMoveSameTree(source, target))
                    break;
            }
            if (FileSystem::linkStatus(target)) {
                if (FileSystem::moveWithoutReplacing(source, doneName))
                    dataMoveRemove(doneName);
                continue;
            }
            log.append(QStringLiteral("%1 is in both %2 and %3: the one in %3 is kept and the earlier one is kept "
                                      "aside as %4.")
                           .arg(name, from, to, QFileInfo(target).fileName()));
        }
        QString reason;
        if (!dataMoveEntry(source, target, copyName, doneName, &reason)) {
            left.append(name);
            log.append(QStringLiteral("%1 is left in %2: %3").arg(name, from, reason));
        }
    }

    // Only once nothing is left behind: a Node that stayed must still be found where it is.
    if (left.isEmpty())
        dataMoveRewriteServices(from, to, home, &log);
    earlierLock.unlock();
    if (left.isEmpty() && QDir().rmdir(from)) {
        // The folders the earlier build made only to hold it go too, once nothing else is in them.
        const QString parent = QDir(home).relativeFilePath(QFileInfo(from).path());
        if (!parent.startsWith(QLatin1String("..")) && parent != QLatin1String("."))
            QDir(home).rmpath(parent);
        log.append(QStringLiteral("Quillmere's data moved from %1 to %2.").arg(from, to));
    } else
        log.append(QStringLiteral("Quillmere's data moved to %1; %2 keeps what could not move.").arg(to, from));
    return outcome;
}

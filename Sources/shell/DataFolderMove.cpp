#include "shell/DataFolderMove.h"

#include "platform/ByteCountFormatter.h"
#include "platform/DirectoryWalker.h"
#include "platform/FileSystem.h"
#include "platform/GatewayServiceManager.h"
#include "platform/PropertyList.h"
#include "platform/VolumeCapacity.h"
#include "shell/SingleInstance.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QProcess>
#include <QtCore/QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::ByteCountFormatter;
using platform::DirectoryWalker;
using platform::FileSystem;

// Hidden names of a move under way: a copy not yet in place (in the destination) and an original
// whose copy is in place (in the source). Both are finished by the next start.
const QString dataMoveCopyPrefix = QStringLiteral(".moving-");
const QString dataMoveDonePrefix = QStringLiteral(".moved-");
// The file being copied, beside the copy of the entry it belongs to.
const QString dataMoveScratchPrefix = QStringLiteral(".copying-");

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

const struct timespec &dataMoveModified(const struct stat &status)
{
#if defined(__APPLE__)
    return status.st_mtimespec;
#else
    return status.st_mtim;
#endif
}

// Whether a file of a copy is the compared copy of its original: a copied file takes its name only
// once compared, with its original's mode and modification time to the nanosecond, which an
// original changed since would no longer have. (On a file system that keeps coarser times, every
// file is copied again.)
bool dataMoveCopiedFile(const struct stat &original, const struct stat &copy)
{
    return S_ISREG(original.st_mode) && S_ISREG(copy.st_mode) && original.st_size == copy.st_size
        && (original.st_mode & 07777) == (copy.st_mode & 07777)
        && dataMoveModified(original).tv_sec == dataMoveModified(copy).tv_sec
        && dataMoveModified(original).tv_nsec == dataMoveModified(copy).tv_nsec;
}

enum class DataMoveFiles { Bytes, CopiedFiles };

// Whether two entries hold the same: kinds, modes, link targets, folders' names, and each file's
// bytes, or, for a copy whose files were compared as they were copied, each file's size and time.
bool dataMoveSameTree(const QString &a, const QString &b, DataMoveFiles files = DataMoveFiles::Bytes)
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
        return files == DataMoveFiles::CopiedFiles ? dataMoveCopiedFile(x, y)
                                                   : x.st_size == y.st_size && dataMoveSameFile(a, b);
    if (!S_ISDIR(x.st_mode))
        return false;
    const QStringList names = dataMoveEntries(a);
    if (names != dataMoveEntries(b))
        return false;
    for (const QString &name : names) {
        if (!dataMoveSameTree(a + QLatin1Char('/') + name, b + QLatin1Char('/') + name, files))
            return false;
    }
    return true;
}

QString dataMoveDescribe(const QString &path, int code)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(code)));
}

bool dataMoveFail(QString *error, const QString &path, int code)
{
    *error = dataMoveDescribe(path, code);
    return false;
}

bool dataMoveWriteAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += count;
    }
    return true;
}

// Whether the file open as `fd` reads back as `from` holds, read from its start.
bool dataMoveReadsBack(int fd, const QString &from)
{
    QFile original(from);
    if (!original.open(QIODevice::ReadOnly) || ::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    QByteArray copy(1 << 20, Qt::Uninitialized);
    while (true) {
        const QByteArray expected = original.read(1 << 20);
        if (original.error() != QFileDevice::NoError)
            return false;
        // At least one byte: a copy longer than its original shows at the end.
        const qsizetype wanted = std::max<qsizetype>(expected.size(), 1);
        qsizetype read = 0;
        while (read < wanted) {
            const ssize_t count = ::read(fd, copy.data() + read, size_t(wanted - read));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return false;
            if (count == 0)
                break;
            read += count;
        }
        if (expected.isEmpty())
            return read == 0;
        if (read != expected.size() || std::memcmp(copy.constData(), expected.constData(), size_t(read)) != 0)
            return false;
    }
}

// A copy across file systems that a later start goes on with: each file is written under a scratch
// name, compared with its original and only then given its name in the copy, so whatever a start
// that ended left under its name there need not be copied again.
struct DataMoveCopy
{
    QString scratch;
    const std::atomic<bool> *stop = nullptr;
    QString *error = nullptr;

    bool stopped() const { return stop && stop->load(); }
};

const QString dataMoveStoppedText = QStringLiteral("the move was stopped");

bool dataMoveCopyFile(const QString &from, const struct stat &status, const QString &to, const DataMoveCopy &copy)
{
    const QByteArray scratch = QFile::encodeName(copy.scratch);
    ::unlink(scratch.constData());
    QFile input(from);
    if (!input.open(QIODevice::ReadOnly)) {
        *copy.error = QStringLiteral("%1: %2").arg(from, input.errorString());
        return false;
    }
    const int out = ::open(scratch.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return dataMoveFail(copy.error, copy.scratch, errno);
    bool written = true;
    while (written && !copy.stopped()) {
        const QByteArray chunk = input.read(1 << 20);
        if (chunk.isEmpty())
            break;
        written = dataMoveWriteAll(out, chunk);
    }
    // Its mode and modification time (records that name a file check it by that time) are set on
    // the open file once it is compared: a mode that denies reading would keep it from being read.
    const struct timespec times[2] = {
#if defined(__APPLE__)
        status.st_atimespec,
#else
        status.st_atim,
#endif
        dataMoveModified(status)};
    QString problem;
    if (!written)
        problem = dataMoveDescribe(copy.scratch, errno);
    else if (input.error() != QFileDevice::NoError)
        problem = QStringLiteral("%1: %2").arg(from, input.errorString());
    else if (copy.stopped())
        problem = dataMoveStoppedText;
    else if (!dataMoveReadsBack(out, from))
        problem = QStringLiteral("the copy of %1 did not read back the same").arg(from);
    else if (::fchmod(out, status.st_mode & 07777) != 0 || ::futimens(out, times) != 0 || ::fsync(out) != 0)
        problem = dataMoveDescribe(copy.scratch, errno);
    ::close(out);
    // Compared and on disk: only now does it take its name.
    if (problem.isEmpty() && ::rename(scratch.constData(), QFile::encodeName(to).constData()) != 0)
        problem = dataMoveDescribe(to, errno);
    if (problem.isEmpty())
        return true;
    ::unlink(scratch.constData());
    *copy.error = problem;
    return false;
}

// Copies an entry to `to` with its modes (a link as a link), going on from what an earlier start
// copied there: a file under its name that is the compared copy of its original is kept, anything
// else that differs is replaced, and what the original no longer holds is removed. Anything but
// files, folders and links refuses.
bool dataMoveCopyTree(const QString &from, const QString &to, const DataMoveCopy &copy)
{
    if (copy.stopped()) {
        *copy.error = dataMoveStoppedText;
        return false;
    }
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat status {};
    if (::lstat(source.constData(), &status) != 0)
        return dataMoveFail(copy.error, from, errno);
    struct stat there {};
    bool have = ::lstat(target.constData(), &there) == 0;
    const mode_t mode = status.st_mode & 07777;
    if (S_ISLNK(status.st_mode)) {
        const QByteArray link = dataMoveLinkTarget(from);
        if (have && S_ISLNK(there.st_mode) && dataMoveLinkTarget(to) == link)
            return true;
        if (have)
            dataMoveRemove(to);
        if (!link.isEmpty() && ::symlink(link.constData(), target.constData()) == 0)
            return true;
        return dataMoveFail(copy.error, to, errno);
    }
    if (S_ISDIR(status.st_mode)) {
        if (have && !S_ISDIR(there.st_mode)) {
            dataMoveRemove(to);
            have = false;
        }
        // Open to this user while it is filled, one an earlier start made too: its own mode comes
        // last, as a read-only folder could not be filled.
        if (have ? ::chmod(target.constData(), 0700) != 0 : ::mkdir(target.constData(), 0700) != 0)
            return dataMoveFail(copy.error, to, errno);
        const QStringList names = dataMoveEntries(from);
        const QSet<QString> held(names.cbegin(), names.cend());
        for (const QString &name : dataMoveEntries(to)) {
            if (!held.contains(name))
                dataMoveRemove(to + QLatin1Char('/') + name);
        }
        for (const QString &name : names) {
            if (!dataMoveCopyTree(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name, copy))
                return false;
        }
        if (::chmod(target.constData(), mode) != 0)
            return dataMoveFail(copy.error, to, errno);
        return true;
    }
    if (S_ISREG(status.st_mode)) {
        if (have && dataMoveCopiedFile(status, there))
            return true;
        if (have)
            dataMoveRemove(to);
        return dataMoveCopyFile(from, status, to, copy);
    }
    *copy.error = QStringLiteral("%1 is neither a file, a folder nor a link").arg(from);
    return false;
}

// Moves `from` to `to`, never over anything. Where one rename cannot do it (another file system),
// the copy beside its destination is made or finished, checked whole, and put in place before the
// original is renamed to its done name and removed.
bool dataMoveEntry(const QString &from, const QString &to, const QString &copyName, const QString &doneName,
                   const DataMoveCopy &copy)
{
    bool exists = false;
    if (FileSystem::moveWithoutReplacing(from, to, copy.error, &exists))
        return true;
    if (exists)
        return false;
    copy.error->clear();
    // A copy that stopped half-way stays for the next start to go on with.
    if (!dataMoveCopyTree(from, copyName, copy))
        return false;
    if (!dataMoveSameTree(from, copyName, DataMoveFiles::CopiedFiles)) {
        *copy.error = QStringLiteral("the copy of %1 did not read back the same").arg(from);
        dataMoveRemove(copyName);
        return false;
    }
    if (!FileSystem::moveWithoutReplacing(copyName, to, copy.error)) {
        dataMoveRemove(copyName);
        return false;
    }
    // The copy is in place: from here a crash leaves either the original beside an equal copy or
    // the original under its done name, both finished by the next start.
    if (FileSystem::moveWithoutReplacing(from, doneName, copy.error))
        dataMoveRemove(doneName);
    return true;
}

// The path with its links resolved, for a path that may not exist yet: its nearest existing folder
// resolved, with the rest of the path as it is.
// The bytes under `folder` in regular files (none where it cannot be walked whole).
std::optional<qint64> dataMoveBytesUnder(const QString &folder, const std::function<bool(const QString &)> &counted)
{
    qint64 bytes = 0;
    const std::optional<QString> problem = DirectoryWalker::walk(folder, [&](const DirectoryWalker::Entry &entry) {
        if (entry.attributes && entry.attributes->isRegularFile() && counted(entry.path))
            bytes += entry.attributes->size;
        return true;
    });
    return problem ? std::nullopt : std::optional<qint64>(bytes);
}

// Why `to`'s disk cannot take the copy of what is left in `from`; none where both are one file
// system (a rename takes no room), or it can.
std::optional<QString> dataMoveLacksRoom(const QString &from, const QString &to)
{
    struct stat fromStatus {};
    struct stat toStatus {};
    if (::stat(QFile::encodeName(from).constData(), &fromStatus) != 0 || ::stat(QFile::encodeName(to).constData(), &toStatus) != 0
        || fromStatus.st_dev == toStatus.st_dev)
        return std::nullopt;
    const std::optional<qint64> needed = dataMoveBytesUnder(from, [](const QString &) { return true; });
    // What an earlier start copied already stays.
    const QString copies = to + QLatin1Char('/') + dataMoveCopyPrefix;
    const std::optional<qint64> copied = dataMoveBytesUnder(to, [&copies](const QString &path) { return path.startsWith(copies); });
    const std::optional<qint64> available = platform::availableCapacityForImportantUsage(to);
    if (!needed || !copied || !available || *needed - *copied <= *available)
        return std::nullopt;
    return QStringLiteral("%1 is left where it is for now: copying it to %2 needs %3, and that disk has %4 free. It moves "
                          "at a start after room is made there.")
        .arg(from, to, ByteCountFormatter::fileStyle(quint64(*needed - *copied)), ByteCountFormatter::fileStyle(quint64(*available)));
}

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

DataFolderMove::Outcome DataFolderMove::run(const QString &from, const QString &to, const QString &home,
                                            const std::atomic<bool> *stop)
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

    // A copy that had not gone into place is gone on with, unless its original has gone (moved by
    // a rename, say); a file that was being copied is copied again; an original whose copy had gone
    // into place is removed.
    const auto removeSpentCopies = [&from, &to] {
        for (const QString &name : dataMoveEntries(to)) {
            if ((name.startsWith(dataMoveCopyPrefix)
                 && !FileSystem::linkStatus(from + QLatin1Char('/') + name.mid(dataMoveCopyPrefix.size())))
                || name.startsWith(dataMoveScratchPrefix))
                dataMoveRemove(to + QLatin1Char('/') + name);
        }
    };
    removeSpentCopies();
    // Across file systems everything is copied before any original goes: a disk without room for it
    // would fill half-way, so the move waits for a start that has room, and says so.
    if (const std::optional<QString> problem = dataMoveLacksRoom(from, to)) {
        log.append(*problem);
        return outcome;
    }
    const QString lockName = QFileInfo(SingleInstance::lockPath(from)).fileName();
    QStringList left;
    for (const QString &name : dataMoveEntries(from)) {
        if (stop && stop->load()) {
            outcome.stopped = true;
            break;
        }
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
        const QString scratch = to + QLatin1Char('/') + dataMoveScratchPrefix + name;
        if (!dataMoveEntry(source, target, copyName, doneName, DataMoveCopy{scratch, stop, &reason})) {
            if (stop && stop->load()) {
                outcome.stopped = true;
                break;
            }
            left.append(name);
            log.append(QStringLiteral("%1 is left in %2: %3").arg(name, from, reason));
        }
    }

    removeSpentCopies();
    if (outcome.stopped) {
        log.append(QStringLiteral("The move of Quillmere's data from %1 to %2 was stopped; the next start goes on "
                                  "with it.")
                       .arg(from, to));
        return outcome;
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

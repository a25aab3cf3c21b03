/*
 * Wraps POSIX file calls for creating, replacing, reading and moving files, and reports failure as
 * false, none or an error number. Writing atomically first makes the missing folders through
 * makePrivateDirectory, then fills a temporary file and renames it over the target. Reading text
 * decodes what readRegularFile returns, so both share its type and size checks. The methods keep
 * no state between calls. Where cleanup follows a failed call, errno is saved first, because close
 * and unlink may overwrite it.
 */
#include "platform/FileSystem.h"

#include "platform/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Returns false so that a caller can set the message and leave in one statement.
bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString describe(const QString &path, int code)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(code)));
}

} // namespace

bool FileSystem::createFile(const QString &path, const QByteArray &contents, mode_t mode, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    auto fail = [&](int code) {
        if (error)
            *error = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
        return false;
    };
    // O_EXCL makes an existing entry, even a dangling link, fail with EEXIST. The umask may narrow
    // the mode given here, as no fchmod follows.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return fail(errno);
    qint64 written = 0;
    while (written < contents.size()) {
        const ssize_t count = ::write(fd, contents.constData() + written, size_t(contents.size() - written));
        // A signal arrived before anything was written; the same range is tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in for it. Treating 0 as failure
            // also keeps the loop from spinning without progress.
            const int code = count < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(name.constData());
            return fail(code);
        }
        written += count;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int code = errno;
        ::unlink(name.constData());
        return fail(code);
    }
    return true;
}

bool FileSystem::makePrivateDirectory(const QString &path, QString *error)
{
    return makeDirectory(path, 0700, error);
}

bool FileSystem::makeDirectory(const QString &path, mode_t mode, QString *error)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    QString current = clean;
    // Climbs until an existing folder is found, prepending so that parents are made before their
    // children. With only /a present, /a/b/c gives the list /a/b, /a/b/c. The root is its own
    // parent, which ends the climb.
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString &folder : missing) {
        // Only parents can get 0755 here; the requested folder takes the caller's mode even if it
        // is a shared one.
        const mode_t folderMode = folder != clean && Paths::isSharedFolder(folder) ? 0755 : mode;
        // EEXIST is accepted because another process may have made the folder since the look
        // above.
        if (::mkdir(QFile::encodeName(folder).constData(), folderMode) != 0 && errno != EEXIST)
            return failWith(error, describe(folder, errno));
    }
    // Catches a file or a dangling link in the folder's place, which the accepted EEXIST would
    // otherwise let through.
    if (!QFileInfo(clean).isDir())
        return failWith(error, describe(clean, ENOTDIR));
    return true;
}

bool FileSystem::makeOwnerOnlyDirectory(const QString &path, QString *error)
{
    if (!makePrivateDirectory(path, error))
        return false;
    // Needed because makePrivateDirectory leaves the mode of an existing folder alone.
    if (::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        return failWith(error, describe(path, errno));
    return true;
}

bool FileSystem::writeFileAtomically(const QString &path, const QByteArray &contents, mode_t mode, QString *error,
                                     const std::function<bool()> &beforeReplace)
{
    const QFileInfo target(path);
    if (!makePrivateDirectory(target.absolutePath(), error))
        return false;

    // The temporary file sits in the target's own folder because rename cannot cross volumes.
    QByteArray pattern = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                                           + QStringLiteral(".tmp-XXXXXX"));
    // Created 0600 and exclusively; the exact mode is set before any content. Close-on-exec from
    // the start: a child started meanwhile by another thread must not hold a handle to it.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return failWith(error, describe(path, errno));
    // By now mkostemp has replaced the X's in the pattern with the name it chose.
    const QByteArray temporary = pattern;
    // Takes the error number by value, so it is read before close and unlink run. Use it only
    // while the descriptor is still open.
    auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(temporary.constData());
        return failWith(error, describe(path, code));
    };
    // Unlike the mode passed to open, fchmod is not narrowed by the umask, so the file gets
    // exactly this mode.
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    qsizetype written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.constData() + written, size_t(contents.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        written += n;
    }
    if (::fsync(fd) != 0)
        return abandon(errno);
    // Closing can still report a write error. abandon must not be used here: it would close the
    // descriptor a second time, and another thread may have been given that number meanwhile.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        return failWith(error, describe(path, code));
    }
    if (beforeReplace && !beforeReplace()) {
        ::unlink(temporary.constData());
        return failWith(error, QStringLiteral("%1: the file changed while it was being replaced").arg(path));
    }
    // Replaces the directory entry itself: if the target is a symbolic link, the link is replaced
    // and the file it pointed to stays as it was.
    if (::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        return failWith(error, describe(path, code));
    }
    return true;
}

std::optional<QString> FileSystem::realPath(const QString &path)
{
    char resolved[PATH_MAX];
    // Also fails when links form a loop or a folder on the way cannot be searched.
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return std::nullopt;
    return QFile::decodeName(resolved);
}

std::optional<FileSystem::Identity> FileSystem::identity(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
}

std::optional<FileSystem::LinkStatus> FileSystem::linkStatus(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    LinkStatus status;
    status.isSymbolicLink = S_ISLNK(info.st_mode);
    status.isDirectory = S_ISDIR(info.st_mode);
    status.isRegularFile = S_ISREG(info.st_mode);
    status.mode = info.st_mode & 07777;
    status.size = qint64(info.st_size);
    status.owner = info.st_uid;
    return status;
}

std::optional<QByteArray> FileSystem::readRegularFile(const QString &path, qint64 limit, QString *error,
                                                      Identity *identity)
{
    auto fail = [error](const QString &reason) -> std::optional<QByteArray> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // Checking the type first and opening by path afterwards would leave a moment in which a FIFO
    // could take the file's place, and opening that would wait for a writer for ever. Opened
    // without waiting, the descriptor itself says what it is.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Closes the descriptor on each return below, early or not.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(info.st_mode))
        return fail(S_ISDIR(info.st_mode) ? QStringLiteral("Is a directory") : QStringLiteral("Not a regular file"));
    // Taken from the open descriptor, so it belongs to the bytes read even if the path is replaced
    // meanwhile. It is filled before reading starts, so it may be set although the call then
    // fails.
    if (identity)
        *identity = {info.st_dev, info.st_ino};

    // At most one byte past the limit: enough to know the file is too large, never more.
    QByteArray bytes;
    char buffer[65536];
    while (bytes.size() <= limit) {
        // With a limit of 10 and a file of 50 bytes, this asks for 11; the loop then ends with 11
        // bytes, and the check after it refuses the file.
        const qint64 wanted = std::min<qint64>(qint64(sizeof buffer), limit + 1 - bytes.size());
        const ssize_t n = ::read(fd, buffer, size_t(wanted));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
    }
    if (bytes.size() > limit)
        return fail(QStringLiteral("The file is larger than %1 bytes").arg(limit));
    return bytes;
}

bool FileSystem::isExecutableFile(const QString &path)
{
    struct stat info = {};
    const QByteArray encoded = QFile::encodeName(path);
    // The type test is needed because folders carry execute bits too, where they mean search
    // permission.
    return ::stat(encoded.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(encoded.constData(), X_OK) == 0;
}

std::optional<QString> FileSystem::readTextFile(const QString &path, qint64 limit)
{
    const std::optional<QByteArray> bytes = readRegularFile(path, limit);
    if (!bytes)
        return std::nullopt;
    // Stateless treats the bytes as the whole input, so a character cut off at the end counts as
    // an error instead of waiting for more.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool FileSystem::moveWithoutReplacing(const QString &from, const QString &to, QString *error, bool *alreadyExists)
{
    if (alreadyExists)
        *alreadyExists = false;
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#if defined(__APPLE__)
    const int moved = ::renamex_np(source.constData(), target.constData(), RENAME_EXCL);
#else
    int moved = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    // A file system that cannot refuse atomically (some network mounts): look, then rename.
    if (moved != 0 && errno == EINVAL) {
        // linkStatus does not follow links, so a dangling link at the target counts as taken.
        // Setting EEXIST lets the shared code below report it just like a refusal by the system.
        if (linkStatus(to)) {
            errno = EEXIST;
        } else {
            moved = ::rename(source.constData(), target.constData());
        }
    }
#endif
    if (moved == 0)
        return true;
    // Saved at once, before building the message can change errno.
    const int code = errno;
    if (alreadyExists)
        *alreadyExists = code == EEXIST;
    return failWith(error, describe(from, code));
}

int FileSystem::exchange(const QString &first, const QString &second)
{
    const QByteArray a = QFile::encodeName(first);
    const QByteArray b = QFile::encodeName(second);
#if defined(__APPLE__)
    const int exchanged = ::renamex_np(a.constData(), b.constData(), RENAME_SWAP);
#else
    // Both entries must exist; a missing one gives ENOENT.
    const int exchanged = ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
#endif
    return exchanged == 0 ? 0 : errno;
}

} // namespace platform

#include "engine/OpenClawFileLock.h"

#include "platform/ProcessIdentity.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using platform::FileSystem;
using platform::ProcessIdentity;
using namespace std::chrono_literals;

namespace {

// A lock without an owner process is stale once it is this old (the tool's rule for its
// configuration lock).
constexpr qint64 ownerlessLockStaleMilliseconds = 30'000;
// Lock payloads are a few hundred bytes; the tool reads at most this much of one.
constexpr qint64 largestLockPayload = 1024 * 1024;

QString lockSystemError(const QString &path)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

// A JSON number that is a whole number in a range the payload may hold.
std::optional<qint64> wholeNumber(const QJsonValue &value, qint64 least)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number || number < double(least) || number > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

// Whether the owner recorded in a lock payload has certainly gone, by the tool's own rule: a
// recorded start time that no longer matches the process of that number, or no such process; an
// ownerless lock older than the stale age, or with a time that cannot be read. A payload that is
// not an owner at all is never judged stale: somebody else's file is not ours to remove.
bool ownerHasGone(const QByteArray &raw)
{
    const QJsonDocument document = QJsonDocument::fromJson(raw);
    if (!document.isObject())
        return false;
    const QJsonObject owner = document.object();
    if (const auto pid = wholeNumber(owner.value(QLatin1String("pid")), 1)) {
        if (const auto recorded = wholeNumber(owner.value(QLatin1String("starttime")), 0)) {
            qint64 expected = *recorded;
#if defined(Q_OS_MACOS)
            // Some writers record microseconds there; the process table gives seconds.
            if (expected > 10'000'000'000LL)
                expected /= 1'000'000;
#endif
            const auto observed = ProcessIdentity::startTime(pid_t(*pid));
            if (observed && *observed != expected)
                return true; // the number now belongs to a later process
        }
        return ProcessIdentity::isDefinitelyGone(pid_t(*pid));
    }
    const QJsonValue createdAt = owner.value(QLatin1String("createdAt"));
    if (!createdAt.isString())
        return false;
    const QDateTime created = QDateTime::fromString(createdAt.toString(), Qt::ISODateWithMs);
    return !created.isValid()
        || QDateTime::currentMSecsSinceEpoch() - created.toMSecsSinceEpoch() > ownerlessLockStaleMilliseconds;
}

// The lock file's bytes and identity, when it is a regular file (a link or anything else in its
// place is left alone, as the tool leaves it).
std::optional<std::pair<QByteArray, FileSystem::Identity>> lockSnapshot(const QString &lockPath)
{
    const auto status = FileSystem::linkStatus(lockPath);
    if (!status || !status->isRegularFile)
        return std::nullopt;
    FileSystem::Identity identity;
    const auto raw = FileSystem::readRegularFile(lockPath, largestLockPayload, nullptr, &identity);
    if (!raw)
        return std::nullopt;
    return std::pair(*raw, identity);
}

std::optional<FileSystem::Identity> identityOf(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileSystem::Identity{info.st_dev, info.st_ino};
}

} // namespace

OpenClawFileLock::OpenClawFileLock(const QString &path)
    : m_lockPath(lockPathFor(path))
{
}

OpenClawFileLock::~OpenClawFileLock()
{
    release();
}

QString OpenClawFileLock::lockPathFor(const QString &path)
{
    const QFileInfo file(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    const QString folder = FileSystem::realPath(file.path()).value_or(file.path());
    return QDir::cleanPath(folder + QLatin1Char('/') + file.fileName() + QStringLiteral(".lock"));
}

QByteArray OpenClawFileLock::ownerPayload()
{
    // The tool's layout: indented JSON, then a line of tabs and blanks that marks this owner's
    // copy, so that a file with the same owner written again is told apart.
    const pid_t pid = ::getpid();
    QByteArray payload = "{\n  \"pid\": " + QByteArray::number(qint64(pid)) + ",\n  \"createdAt\": \""
        + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1() + "\"";
    if (const auto started = ProcessIdentity::startTime(pid))
        payload += ",\n  \"starttime\": " + QByteArray::number(*started);
    payload += "\n}\n" + QByteArray(8, '\t');
    for (int i = 0; i < 4; ++i) {
        const quint32 bits = QRandomGenerator::system()->generate();
        for (int bit = 31; bit >= 0; --bit)
            payload += (bits >> bit) & 1 ? '\t' : ' ';
    }
    return payload + '\n';
}

bool OpenClawFileLock::acquire(std::chrono::milliseconds patience, QString *error)
{
    if (isHeld())
        return true;
    const QByteArray lockFile = QFile::encodeName(m_lockPath);
    const QByteArray reclaimFolder = lockFile + ".reclaim";
    const auto deadline = std::chrono::steady_clock::now() + patience;
    auto wait = 25ms;
    std::optional<QByteArray> holder;
    for (;;) {
        // A reclaimer at work: the lock is about to change hands, whoever's it was.
        struct stat reclaiming = {};
        if (::lstat(reclaimFolder.constData(), &reclaiming) != 0) {
            const QByteArray payload = ownerPayload();
            const int fd = ::open(lockFile.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0) {
                struct stat info = {};
                const bool written = ::write(fd, payload.constData(), size_t(payload.size())) == payload.size()
                    && ::fstat(fd, &info) == 0;
                if (!written) {
                    const QString reason = lockSystemError(m_lockPath);
                    ::close(fd);
                    ::unlink(lockFile.constData());
                    if (error)
                        *error = reason;
                    return false;
                }
                m_fd = fd;
                m_identity = {info.st_dev, info.st_ino};
                return true;
            }
            if (errno != EEXIST) {
                if (error)
                    *error = lockSystemError(m_lockPath);
                return false;
            }
            if (const auto snapshot = lockSnapshot(m_lockPath))
                holder = snapshot->first;
            if (reclaimIfStale())
                continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            if (error) {
                QString owner;
                const QJsonValue pid = QJsonDocument::fromJson(holder.value_or(QByteArray())).object().value(
                    QLatin1String("pid"));
                if (pid.isDouble())
                    owner = QStringLiteral(" by process %1").arg(qint64(pid.toDouble()));
                *error = QStringLiteral("%1 is held%2; OpenClaw is changing the file. Nothing was changed.")
                             .arg(m_lockPath, owner);
            }
            return false;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(wait, deadline - now));
        wait = std::min(std::chrono::duration_cast<std::chrono::milliseconds>(wait * 1.2), 250ms);
    }
}

bool OpenClawFileLock::reclaimIfStale()
{
    const auto observed = lockSnapshot(m_lockPath);
    if (!observed)
        return !FileSystem::linkStatus(m_lockPath); // gone meanwhile: try again at once
    if (!ownerHasGone(observed->first))
        return false;
    // The tool's guard: one reclaimer at a time, and nobody takes the lock while one works.
    const QByteArray reclaimFolder = QFile::encodeName(m_lockPath + QStringLiteral(".reclaim"));
    if (::mkdir(reclaimFolder.constData(), 0700) != 0)
        return false;
    bool removed = false;
    const auto current = lockSnapshot(m_lockPath);
    if (current && current->second == observed->second && current->first == observed->first)
        removed = ::unlink(QFile::encodeName(m_lockPath).constData()) == 0;
    ::rmdir(reclaimFolder.constData());
    return removed || !current;
}

void OpenClawFileLock::release()
{
    if (!isHeld())
        return;
    // Only the file this object made: a lock reclaimed and taken by another is theirs.
    if (identityOf(m_lockPath) == std::optional(m_identity))
        ::unlink(QFile::encodeName(m_lockPath).constData());
    ::close(m_fd);
    m_fd = -1;
}

#include "shell/SingleInstance.h"

#include "platform/FileSystem.h"
#include "platform/OwnThreadPool.h"
#include "platform/Paths.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QByteArrayView singleInstanceRaise = "raise\n";

// What a lock file says of its holder: QLockFile writes the process id, the application's name,
// the host name and the machine's unique id, one per line (older files stop after the host name).
struct SingleInstanceHolder
{
    QString hostName;
    QByteArray machineId;
    QDateTime renewedAt;
};

// The lock file opened without ever waiting: no link followed, and nothing but a regular file (a
// FIFO would hold an open, or a read, for ever). -1 otherwise.
int openSingleInstanceLock(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status{};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether a lock file can be kept at `path`: nothing there, or a regular file (not a link).
bool singleInstanceLockPathUsable(const QString &path)
{
    struct stat status{};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

SingleInstanceHolder singleInstanceHolder(const QString &path)
{
    SingleInstanceHolder holder;
    const int fd = openSingleInstanceLock(path, O_RDONLY);
    if (fd < 0)
        return holder;
    QByteArray bytes(4096, Qt::Uninitialized);
    const ssize_t got = ::read(fd, bytes.data(), bytes.size());
    struct stat status{};
    const bool stated = ::fstat(fd, &status) == 0;
    ::close(fd);
    bytes.resize(got > 0 ? got : 0);
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() > 2)
        holder.hostName = QString::fromUtf8(lines.at(2)).trimmed();
    if (lines.size() > 3)
        holder.machineId = lines.at(3).trimmed();
    if (stated)
        holder.renewedAt = QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec);
    return holder;
}

// Whether the holder runs on another machine; only then can its process not be asked after.
bool singleInstanceHolderIsElsewhere(const SingleInstanceHolder &holder)
{
    if (!holder.machineId.isEmpty())
        return holder.machineId != QSysInfo::machineUniqueId();
    return !holder.hostName.isEmpty() && holder.hostName != QSysInfo::machineHostName();
}

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{
    m_renewal.setInterval(renewalInterval);
    connect(&m_renewal, &QTimer::timeout, this, &SingleInstance::renew);
}

SingleInstance::~SingleInstance()
{
    if (!holdsLock())
        return;
    m_renewal.stop();
    QThreadPool::globalInstance()->waitForDone();
    platform::waitForOwnThreadPools();
    m_lock.reset();
    releaseFolder();
}

bool SingleInstance::lockFolder()
{
    if (m_folderLock >= 0)
        return true;
    // Not inherited: a gateway this process starts must not keep the next start out.
    const int fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true; // nothing to hold, as with no folder
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    m_folderLock = fd;
    return true;
}

void SingleInstance::releaseFolder()
{
    if (m_folderLock >= 0)
        ::close(std::exchange(m_folderLock, -1));
}

QString SingleInstance::lockPath(const QString &folder)
{
    return folder + QStringLiteral("/Quillmere.lock");
}

QString SingleInstance::serverName(const QString &folder)
{
    // Short enough for a socket path wherever the home folder is.
    return QStringLiteral("quillmere-") + platform::Paths::dataFolderTag(folder);
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!platform::FileSystem::makePrivateDirectory(m_folder))
        return Claim::Claimed; // no folder to hold a lock in: better one window than none
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Anything but a regular file where the lock file goes (a FIFO, a folder, a link) is refused
    // without being opened, as a lock file that cannot be made is: the folder itself is locked.
    if (!singleInstanceLockPathUsable(lockPath(m_folder))) {
        if (!lockFolder())
            return askFirstToRaise() ? Claim::RaisedFirst : Claim::FirstSilent;
        listen();
        return Claim::Claimed;
    }
    m_lock = std::make_unique<QLockFile>(lockPath(m_folder));
    // Held for the program's whole life: on this machine only a holder that no longer runs makes
    // it stale, never its age.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError) {
            // The folder cannot hold a lock file (read-only, full): the folder itself is locked,
            // which takes no room, so that a second start still finds this one.
            m_lock.reset();
            if (!lockFolder())
                return askFirstToRaise() ? Claim::RaisedFirst : Claim::FirstSilent;
            listen();
            return Claim::Claimed;
        }
        const SingleInstanceHolder holder = singleInstanceHolder(lockPath(m_folder));
        m_holderMachine = holder.hostName;
        m_holderRenewedAt = holder.renewedAt;
        if (!singleInstanceHolderIsElsewhere(holder))
            return askFirstToRaise() ? Claim::RaisedFirst : Claim::FirstSilent;
        const bool renewedLately = holder.renewedAt.isValid()
            && holder.renewedAt.secsTo(QDateTime::currentDateTime()) < std::chrono::seconds(foreignLockLifetime).count();
        if (renewedLately || !(m_lock->removeStaleLockFile() && m_lock->tryLock(0)))
            return Claim::HeldElsewhere;
    }
    // A first start that could make no lock file holds the folder itself.
    if (!lockFolder()) {
        m_lock.reset();
        return askFirstToRaise() ? Claim::RaisedFirst : Claim::FirstSilent;
    }
    listen();
    return Claim::Claimed;
}

bool SingleInstance::claimAnyway()
{
    if (!m_lock)
        return false;
    if (!m_lock->isLocked() && !(m_lock->removeStaleLockFile() && m_lock->tryLock(0)))
        return false;
    if (!lockFolder()) {
        m_lock->unlock();
        return false;
    }
    listen();
    return true;
}

void SingleInstance::release()
{
    m_renewal.stop();
    delete std::exchange(m_server, nullptr);
    m_lock.reset();
    releaseFolder();
}

void SingleInstance::listen()
{
    m_renewal.start();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left behind by an instance that died would refuse the name.
    QLocalServer::removeServer(serverName(m_folder));
    m_server->listen(serverName(m_folder));
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(singleInstanceRaise.trimmed().toByteArray()))
                    emit raiseRequested();
                socket->disconnectFromServer();
            });
        }
    });
}

void SingleInstance::renew()
{
    // A new modification time tells a start on another machine that the holder still runs. On a
    // worker: the home folder may be on the network.
    QThreadPool::globalInstance()->start([path = lockPath(m_folder)] {
        const int fd = openSingleInstanceLock(path, O_RDONLY);
        if (fd < 0)
            return;
        const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
        ::futimens(fd, times);
        ::close(fd);
    });
}

bool SingleInstance::askFirstToRaise() const
{
    // The first instance may still be starting and not listen yet: try for a few seconds. No
    // window exists in this process, so waiting here freezes nothing.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName(m_folder));
        if (socket.waitForConnected(1000)) {
            socket.write(singleInstanceRaise.data(), singleInstanceRaise.size());
            const bool sent = socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(100);
    }
    return false;
}

#include "shell/SingleInstance.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

namespace {

constexpr QByteArrayView singleInstanceRaise = "raise\n";

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &folder)
{
    // Short enough for a socket path wherever the home folder is.
    const QByteArray digest = QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("quillmere-") + QString::fromLatin1(digest.toHex().left(24));
}

bool SingleInstance::claim()
{
    if (!QDir().mkpath(m_folder))
        return true; // no folder to hold a lock in: better one window than none
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/Quillmere.lock"));
    // Held for the program's whole life: only a holder that no longer runs makes it stale, never its age.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            askFirstToRaise();
            return false;
        }
        // The folder cannot hold a lock (read-only, full): run without one rather than not at all.
        m_lock.reset();
        return true;
    }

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
    return true;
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

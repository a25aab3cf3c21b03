#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QLockFile>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <chrono>
#include <memory>

class QLocalServer;

// One instance of the program per user: two would each write their whole lists of discussions,
// notes, projects, usage records, receipts and cards, and whichever saved last would erase what the
// other added. The first start holds a lock file in the application-support folder for its whole
// life and listens on a local socket named after that folder; a later start finds the lock held,
// asks the first to raise its window, and leaves. A lock left behind by an instance that died is
// taken over.
//
// A folder that cannot hold a lock file (a full disk) is locked itself, which needs no room, so a
// second start never writes the same records beside the first; every start takes that lock too.
//
// A home folder can be shared by several machines (a network home, a home restored from a backup
// taken while the program ran), and whether a process on another machine still runs cannot be
// asked. The holder therefore renews its lock file's modification time every few minutes; a lock of
// another machine that has not been renewed for an hour is taken over, and a younger one is left to
// the user, who is told which machine holds it and may start anyway.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        Claimed,         // this process holds the lock and listens for later starts
        RaisedFirst,     // a live instance on this machine holds it and was asked for its window
        FirstSilent,     // a live instance on this machine holds it but did not answer
        HeldElsewhere,   // an instance on another machine holds it and renewed it recently
    };

    static constexpr std::chrono::minutes renewalInterval{10};
    static constexpr std::chrono::minutes foreignLockLifetime{60};

    // `folder` holds the lock file and names the socket (the application-support folder).
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    // Releases the lock once the work still running on the application's worker pools (the last
    // records being written) has finished: a start that follows must never read them half-written.
    ~SingleInstance() override;

    Claim claim();
    // The user chose to start although the lock is held (HeldElsewhere): the lock is taken over.
    // False when it still cannot be taken (the program then runs without one).
    bool claimAnyway();

    // Gives the lock back now (the socket too).
    void release();
    // Whether this process holds the lock now (the lock file, or the folder where none could be made).
    bool holdsLock() const { return (m_lock && m_lock->isLocked()) || m_folderLock >= 0; }

    // Who holds the lock, as its file says: filled when claim() did not return Claimed.
    QString holderMachine() const { return m_holderMachine; }
    QDateTime holderRenewedAt() const { return m_holderRenewedAt; }

    // The lock file's path in a folder.
    static QString lockPath(const QString &folder);
    // The socket's name for a folder: the same for every start of one user, different per home.
    static QString serverName(const QString &folder);

signals:
    // A later start asked for the window.
    void raiseRequested();

private:
    bool askFirstToRaise() const;
    void listen();
    void renew();
    // Locks the folder itself (a lock of the open folder, which needs no room on the disk): false
    // when another process holds it.
    bool lockFolder();
    void releaseFolder();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    int m_folderLock = -1; // the folder's descriptor while this process holds it locked
    QLocalServer *m_server = nullptr;
    QTimer m_renewal;
    QString m_holderMachine;
    QDateTime m_holderRenewedAt;
};

#pragma once

#include <QtCore/QLockFile>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class QLocalServer;

// One instance of the program per user: two would each write their whole lists of discussions,
// notes, projects, usage records, receipts and cards, and whichever saved last would erase what the
// other added. The first start holds a lock file in the application-support folder for its whole
// life and listens on a local socket named after that folder; a later start finds the lock held,
// asks the first to raise its window, and leaves. A lock left behind by an instance that died is
// taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `folder` holds the lock file and names the socket (the application-support folder).
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process now holds the lock (and listens for later starts); false when another
    // live instance holds it, which has then been asked to raise its window where it could be
    // reached.
    bool claim();

    // The socket's name for a folder: the same for every start of one user, different per home.
    static QString serverName(const QString &folder);

signals:
    // A later start asked for the window.
    void raiseRequested();

private:
    bool askFirstToRaise() const;

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

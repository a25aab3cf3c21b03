#include "engine/BlockingHttpClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>

namespace {

// The thread that owns the network access manager; started on first use and stopped when the
// application object goes away.
class NetworkThread
{
public:
    NetworkThread()
    {
        m_thread.setObjectName(QStringLiteral("Quillmere network"));
        m_anchor = new QObject;
        m_anchor->moveToThread(&m_thread);
        m_thread.start();
    }

    // Runs `work` on the network thread with its network access manager.
    void post(std::function<void(QNetworkAccessManager &)> work)
    {
        QObject *anchor = m_anchor;
        QMetaObject::invokeMethod(
            anchor,
            [anchor, work = std::move(work)] {
                auto *manager = anchor->findChild<QNetworkAccessManager *>();
                if (!manager)
                    manager = new QNetworkAccessManager(anchor);
                work(*manager);
            },
            Qt::QueuedConnection);
    }

    void stop()
    {
        QObject *anchor = m_anchor;
        QMetaObject::invokeMethod(anchor, [anchor] { delete anchor; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

private:
    QThread m_thread;
    QObject *m_anchor = nullptr;
};

QMutex networkThreadLock;
NetworkThread *runningNetworkThread = nullptr;

void stopNetworkThread()
{
    QMutexLocker locker(&networkThreadLock);
    if (!runningNetworkThread)
        return;
    runningNetworkThread->stop();
    delete std::exchange(runningNetworkThread, nullptr);
}

NetworkThread &networkThread()
{
    QMutexLocker locker(&networkThreadLock);
    if (!runningNetworkThread) {
        runningNetworkThread = new NetworkThread;
        qAddPostRoutine(stopNetworkThread);
    }
    return *runningNetworkThread;
}

// Where the network thread leaves the answer for the waiting thread.
struct HttpReplyBox
{
    QMutex lock;
    BlockingHttpClient::Reply reply;
    QSemaphore done;
};

BlockingHttpClient::Reply sendBlocking(const QByteArray &method, const QUrl &url, const QByteArray &json,
                                       std::chrono::milliseconds limit)
{
    auto box = std::make_shared<HttpReplyBox>();
    networkThread().post([box, method, url, json, limit](QNetworkAccessManager &manager) {
        QNetworkRequest request(url);
        // The waiter gives up at the limit; the request itself may linger a while longer, so that
        // a late answer is never mistaken for an error, but not for ever.
        request.setTransferTimeout(int(2 * limit.count() + 1000));
        if (!json.isNull())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = json.isNull() ? manager.get(request) : manager.sendCustomRequest(request, method, json);
        QObject::connect(reply, &QNetworkReply::finished, reply, [box, reply] {
            {
                QMutexLocker locker(&box->lock);
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                // An HTTP error status is an answer, not a transport failure.
                if (status.isValid())
                    box->reply.status = status.toInt();
                else
                    box->reply.error = reply->errorString();
                box->reply.body = reply->readAll();
            }
            box->done.release();
            reply->deleteLater();
        });
    });

    if (!box->done.tryAcquire(1, int(limit.count())))
        return BlockingHttpClient::Reply{.waitExpired = true};
    QMutexLocker locker(&box->lock);
    return box->reply;
}

} // namespace

BlockingHttpClient::Reply BlockingHttpClient::get(const QUrl &url, std::chrono::milliseconds limit)
{
    return sendBlocking(QByteArrayLiteral("GET"), url, QByteArray(), limit);
}

BlockingHttpClient::Reply BlockingHttpClient::postJSON(const QUrl &url, const QByteArray &json,
                                                       std::chrono::milliseconds limit)
{
    // An empty body is still a body: keep it apart from the GET marker.
    return sendBlocking(QByteArrayLiteral("POST"), url, json.isNull() ? QByteArray("") : json, limit);
}

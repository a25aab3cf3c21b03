#include "engine/BlockingHttpClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>
#include <atomic>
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
    bool abandoned = false; // the waiter gave up: the request is aborted as soon as it is seen
    // The request, on the network thread only.
    QPointer<QNetworkReply> request;
};

std::atomic<int> requestCount{0};

// Whether a finished reply carries a whole HTTP answer: it has a status, and what failed (if
// anything) is what the server answered (a 4xx or 5xx), not the connection (closed in the middle,
// reset, timed out) or a proxy.
bool isWholeAnswer(const QNetworkReply &reply)
{
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const int error = reply.error();
    return error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied;
}

BlockingHttpClient::Reply sendBlocking(const QByteArray &method, const QUrl &url, const QByteArray &json,
                                       std::chrono::milliseconds limit, BlockingHttpClient::Bounds bounds)
{
    auto box = std::make_shared<HttpReplyBox>();
    networkThread().post([box, method, url, json, limit, bounds](QNetworkAccessManager &manager) {
        {
            QMutexLocker locker(&box->lock);
            if (box->abandoned)
                return;
        }
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             bounds.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                    : QNetworkRequest::ManualRedirectPolicy);
        // The waiter gives up at the limit and aborts the request; the network side's own bounds
        // (a connection gone quiet, the overall deadline below) fall just after it, so that a
        // silent server reads as no answer, not as a failure of the transport.
        const std::chrono::milliseconds deadline = limit + std::chrono::seconds(1);
        request.setTransferTimeout(int(deadline.count()));
        if (!json.isNull())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = json.isNull() ? manager.get(request) : manager.sendCustomRequest(request, method, json);
        box->request = reply;
        ++requestCount;
        // What Qt holds for us is small; what we keep is counted against the bound as it comes.
        reply->setReadBufferSize(std::min<qint64>(bounds.largestAnswer + 1, 64 * 1024));
        auto received = std::make_shared<QByteArray>();
        auto failure = std::make_shared<QString>();
        const auto take = [reply, received, failure, bounds] {
            if (!failure->isEmpty())
                return;
            const QByteArray chunk = reply->read(bounds.largestAnswer + 1 - received->size());
            received->append(chunk);
            if (received->size() > bounds.largestAnswer) {
                *failure = QStringLiteral("the answer is larger than %1 bytes").arg(bounds.largestAnswer);
                received->clear();
                reply->abort();
            }
        };
        QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
        // The overall deadline, however slowly the answer trickles in.
        QTimer::singleShot(deadline, reply, [reply, failure, limit] {
            if (failure->isEmpty())
                *failure = QStringLiteral("no whole answer within %1 ms").arg(limit.count());
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [box, reply, received, failure, take] {
            while (failure->isEmpty() && reply->bytesAvailable() > 0)
                take();
            {
                QMutexLocker locker(&box->lock);
                if (failure->isEmpty() && isWholeAnswer(*reply)) {
                    box->reply.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    box->reply.body = *received;
                } else {
                    box->reply.error = failure->isEmpty() ? reply->errorString() : *failure;
                }
            }
            --requestCount;
            box->done.release();
            reply->deleteLater();
        });
    });

    if (box->done.tryAcquire(1, int(limit.count()))) {
        QMutexLocker locker(&box->lock);
        return box->reply;
    }
    {
        QMutexLocker locker(&box->lock);
        box->abandoned = true;
    }
    // Nobody reads its answer any more: the request ends now rather than at its own deadline.
    networkThread().post([box](QNetworkAccessManager &) {
        if (box->request)
            box->request->abort();
    });
    return BlockingHttpClient::Reply{.waitExpired = true};
}

} // namespace

BlockingHttpClient::Reply BlockingHttpClient::get(const QUrl &url, std::chrono::milliseconds limit)
{
    return get(url, limit, Bounds());
}

BlockingHttpClient::Reply BlockingHttpClient::get(const QUrl &url, std::chrono::milliseconds limit, Bounds bounds)
{
    return sendBlocking(QByteArrayLiteral("GET"), url, QByteArray(), limit, bounds);
}

BlockingHttpClient::Reply BlockingHttpClient::postJSON(const QUrl &url, const QByteArray &json,
                                                       std::chrono::milliseconds limit)
{
    // An empty body is still a body: keep it apart from the GET marker.
    return sendBlocking(QByteArrayLiteral("POST"), url, json.isNull() ? QByteArray("") : json, limit, Bounds());
}

int BlockingHttpClient::requestsInFlight()
{
    return requestCount.load();
}

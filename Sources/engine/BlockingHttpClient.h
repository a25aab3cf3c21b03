#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <optional>

// HTTP for blocking engine steps. Requests run on one network thread that owns the network access
// manager; the calling thread waits on a semaphore for at most the step's limit, with no event
// loop of its own, so it may be any worker thread. A request that outlives the wait is left to
// finish (or to give up at twice the limit) on the network thread; nobody reads its answer.
class BlockingHttpClient
{
public:
    BlockingHttpClient() = delete;

    struct Reply
    {
        std::optional<QString> error; // the transport failed (refused, reset, timed out on the wire)
        std::optional<int> status;    // the HTTP status, when a response arrived
        QByteArray body;
        bool waitExpired = false;     // nothing arrived within the limit
    };

    static Reply get(const QUrl &url, std::chrono::milliseconds limit);
    // POSTs `json` with Content-Type application/json.
    static Reply postJSON(const QUrl &url, const QByteArray &json, std::chrono::milliseconds limit);
};

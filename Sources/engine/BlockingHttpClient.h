#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <optional>

// HTTP for blocking engine steps. Requests run on one network thread that owns the network access
// manager; the calling thread waits on a semaphore for at most the step's limit, with no event
// loop of its own, so it may be any worker thread. Every request is bounded: it is aborted when
// its waiter gives up (the limit is also its overall deadline, however slowly bytes trickle in),
// and at most `Bounds::largestAnswer` bytes of its answer are kept (a larger one is aborted and
// reads as a failure), so no server can make it grow or linger.
class BlockingHttpClient
{
public:
    BlockingHttpClient() = delete;

    struct Reply
    {
        std::optional<QString> error; // the transport failed (refused, reset, timed out on the wire, too large)
        std::optional<int> status;    // the HTTP status, when a whole response arrived
        QByteArray body;
        bool waitExpired = false;     // nothing arrived within the limit
    };

    // Enough for the manifests and model lists the application reads.
    static constexpr qint64 defaultLargestAnswer = 8 * 1024 * 1024;

    struct Bounds
    {
        qint64 largestAnswer = defaultLargestAnswer;
        // A redirect is followed only to an address no less safe; with false it is refused (its
        // 3xx status is the answer).
        bool followRedirects = true;
    };

    // With the default bounds.
    static Reply get(const QUrl &url, std::chrono::milliseconds limit);
    static Reply get(const QUrl &url, std::chrono::milliseconds limit, Bounds bounds);
    // POSTs `json` with Content-Type application/json, with the default bounds.
    static Reply postJSON(const QUrl &url, const QByteArray &json, std::chrono::milliseconds limit);

    // How many requests are on the network thread now (for the tests that check none lingers).
    static int requestsInFlight();
};

#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// OpenRouter's two endpoints the application asks: its model list and its key check. Requests start
// on the calling thread's event loop (the main thread's) and answer there; the key only travels in
// an Authorization header, never in an address or a log.
class OpenRouterService
{
public:
    // The prefix every OpenRouter API key carries.
    static inline const QString keyPrefix = QStringLiteral("sk-or-");
    static inline const QUrl defaultBaseAddress{QStringLiteral("https://openrouter.ai")};
    // Sent as HTTP-Referer with the model list.
    static inline const QByteArray productAddress = QByteArrayLiteral("https://quillmere.app");

    explicit OpenRouterService(QUrl baseAddress = defaultBaseAddress,
                               std::chrono::milliseconds modelListTimeout = std::chrono::seconds(15),
                               std::chrono::milliseconds keyCheckTimeout = std::chrono::seconds(10));
    ~OpenRouterService();
    OpenRouterService(const OpenRouterService &) = delete;
    OpenRouterService &operator=(const OpenRouterService &) = delete;

    struct Reply
    {
        std::optional<QString> error; // no answer: refused, timed out, cancelled
        std::optional<int> status;    // the HTTP status when one arrived
        QByteArray body;
    };
    using Answer = std::function<void(const Reply &)>;

    // GET /api/v1/models; the key goes along only when it carries OpenRouter's prefix.
    void fetchModels(QObject *receiver, const QString &key, Answer answer);
    // GET /api/v1/auth/key with the key.
    void checkKey(QObject *receiver, const QString &key, Answer answer);

    const QUrl &baseAddress() const { return m_base; }

private:
    void send(QObject *receiver, const QString &path, const QList<std::pair<QByteArray, QByteArray>> &headers,
              std::chrono::milliseconds timeout, Answer answer);

    QUrl m_base;
    std::chrono::milliseconds m_modelListTimeout;
    std::chrono::milliseconds m_keyCheckTimeout;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

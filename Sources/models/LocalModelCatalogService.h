#pragma once

#include "models/LocalModelCatalogDocument.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// Fetches, checks and caches the catalog of local models, so that the advisor learns of new models
// without a new release. Only the one trusted origin is ever asked, only a catalog that passes every
// check reaches the cache, and the cache keeps the bytes exactly as they were served.
class LocalModelCatalogService
{
public:
    // The one place the catalog may come from. The application never changes it; tests point the
    // service at a loopback server.
    struct TrustedOrigin
    {
        QString scheme = QStringLiteral("https");
        QString host = QStringLiteral("quillmere.app");
        int port = 443;
    };

    enum class Failure {
        InvalidEndpoint,
        InvalidResponse,
        UnsupportedSchema,
        InvalidCatalog,
        Unreadable, // the JSON or one of its fields could not be read
        Transport,  // no connection, refused, timed out
    };

    struct Outcome
    {
        std::optional<LocalModelCatalogDocument> document;
        Failure failure = Failure::InvalidResponse; // meaningful only without a document
        QString detail;                             // what went wrong reading or reaching it

        // The user's words for the failure; the four catalog refusals have fixed texts.
        QString message() const;
    };

    static constexpr qsizetype byteLimit = 512000;
    static constexpr std::chrono::milliseconds defaultTimeout{12000};

    // The cache lies in the application's data folder.
    static QString defaultCachePath();

    // The fixed origin, cache and time-out of the application.
    LocalModelCatalogService();
    LocalModelCatalogService(TrustedOrigin origin, QString cachePath, std::chrono::milliseconds timeout = defaultTimeout);
    ~LocalModelCatalogService();
    LocalModelCatalogService(const LocalModelCatalogService &) = delete;
    LocalModelCatalogService &operator=(const LocalModelCatalogService &) = delete;

    const QUrl &endpoint() const { return m_endpoint; }
    const QString &cachePath() const { return m_cachePath; }

    // Starts the download on the calling thread's event loop (the main thread's, in the application)
    // and returns at once. The checks and the cache write run on a worker; `answer` is called once
    // on `receiver`'s thread, never after the receiver is gone.
    void fetch(QObject *receiver, std::function<void(const Outcome &)> answer);

    // Reads and checks a catalog's bytes; pure. The cached file at start-up passes through it too.
    static Outcome decodeAndValidate(const QByteArray &data);

    bool isTrustedEndpoint(const QUrl &url) const;
    static bool isTrustedEndpoint(const QUrl &url, const TrustedOrigin &origin);

    // A slash-separated path of components that start with a letter or digit and hold only
    // letters, digits, ".", "_" and "-", optionally followed by "@" and a quantization tag of the
    // same form; 1 to 200 bytes in UTF-8, no surrounding white space. Nothing that passes can carry
    // a quote, a blank or a line break into a command line.
    static bool isValidSlugPath(const QString &value, bool allowsQuantization);

private:
    static Outcome acceptBody(const QByteArray &body, const QString &cachePath);

    TrustedOrigin m_origin;
    QUrl m_endpoint;
    QString m_cachePath;
    std::chrono::milliseconds m_timeout;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

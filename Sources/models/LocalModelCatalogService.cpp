/*
 * Downloads the catalog from its one origin and delivers a single outcome to the receiver. fetch()
 * checks the address, gathers the reply in a shared buffer on the calling thread's event loop, and
 * judges the status and final address once it has finished. The bytes then go to a pool thread,
 * where acceptBody() validates them and writes the cache. Early failures and worker results leave
 * through the same queued delivery. The slug rules here are also what the validation applies to
 * each model.
 */
#include "models/LocalModelCatalogService.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QThreadPool>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace {

constexpr qsizetype slugByteLimit = 200;

bool isSlugComponent(const QString &component)
{
    // Anchored: a plain "$" would also match before a final line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9._-]*")));
    if (component == QLatin1String(".") || component == QLatin1String(".."))
        return false;
    return pattern.match(component).hasMatch();
}

} // namespace

// "maker/model@q4" splits at "@" into a path and a tag, and the path splits at "/". Empty parts
// are kept and fail the component check, so "a//b", "/a" and "a@" are all refused.
bool LocalModelCatalogService::isValidSlugPath(const QString &value, bool allowsQuantization)
{
    if (value != value.trimmed())
        return false;
    // Counted in UTF-8 bytes, not characters; an empty value fails here with 0.
    const qsizetype bytes = value.toUtf8().size();
    if (bytes < 1 || bytes > slugByteLimit)
        return false;

    const QStringList pieces = value.split(QLatin1Char('@'));
    if (pieces.size() > (allowsQuantization ? 2 : 1))
        return false;
    const QStringList components = pieces.first().split(QLatin1Char('/'));
    for (const QString &component : components) {
        if (!isSlugComponent(component))
            return false;
    }
    return pieces.size() == 1 || isSlugComponent(pieces[1]);
}

QString LocalModelCatalogService::defaultCachePath()
{
    return platform::Paths::applicationSupport() + QStringLiteral("/local-model-catalog-v1.json");
}

LocalModelCatalogService::LocalModelCatalogService()
    : LocalModelCatalogService(TrustedOrigin(), defaultCachePath())
{
}

LocalModelCatalogService::LocalModelCatalogService(TrustedOrigin origin, QString cachePath,
                                                   std::chrono::milliseconds timeout)
    : m_origin(std::move(origin)), m_cachePath(std::move(cachePath)), m_timeout(timeout)
{
    m_endpoint.setScheme(m_origin.scheme);
    m_endpoint.setHost(m_origin.host);
    // The standard port is left out of the address. QUrl then reports -1, which
    // isTrustedEndpoint() accepts.
    if (m_origin.port != 443)
        m_endpoint.setPort(m_origin.port);
    m_endpoint.setPath(QStringLiteral("/downloads/local-model-catalog-v1.json"));
}

LocalModelCatalogService::~LocalModelCatalogService() = default;

bool LocalModelCatalogService::isTrustedEndpoint(const QUrl &url) const
{
    return isTrustedEndpoint(url, m_origin);
}

// Only the URL's side is lowered, so the origin's scheme and host must be given in lower case.
// User names and passwords are refused as well.
bool LocalModelCatalogService::isTrustedEndpoint(const QUrl &url, const TrustedOrigin &origin)
{
    // Exact host only: a subdomain or a look-alike suffix could be anyone's.
    return url.isValid() && url.scheme().toLower() == origin.scheme && url.host().toLower() == origin.host
        && url.userName().isEmpty() && url.password().isEmpty() && (url.port() == -1 || url.port() == origin.port);
}

// Validation comes before the write, so a refused body leaves the earlier cache file as it was.
// Being static, this uses no member of the service from the worker thread.
LocalModelCatalogService::Outcome LocalModelCatalogService::acceptBody(const QByteArray &body, const QString &cachePath)
{
    Outcome outcome = decodeAndValidate(body);
    // The cache is a convenience: a catalog that cannot be kept is still this run's catalog.
    if (outcome.document)
        platform::FileSystem::writeFileAtomically(cachePath, body, 0600);
    return outcome;
}

void LocalModelCatalogService::fetch(QObject *receiver, std::function<void(const Outcome &)> answer)
{
    // Answers always arrive later on the receiver's thread, and never for a receiver that is gone.
    auto deliver = [target = QPointer<QObject>(receiver), answer](const Outcome &outcome) {
        // The object passed first decides the thread the answer runs on. With the receiver already
        // gone, the application object stands in and the posted call does nothing.
        QMetaObject::invokeMethod(
            target ? target.data() : QCoreApplication::instance(),
            [target, answer, outcome] {
                if (target)
                    answer(outcome);
            },
            Qt::QueuedConnection);
    };
    if (!isTrustedEndpoint(m_endpoint)) {
        deliver({std::nullopt, Failure::InvalidEndpoint, {}});
        return;
    }
    // Created on the first fetch and bound to that thread, so later fetches must come from the
    // same one.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();

    QNetworkRequest request(m_endpoint);
    // Limits the time without any transfer, not the whole download: a slow reply that keeps moving
    // is not cut off.
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Redirects are followed; where they end is judged below by the same trust rule.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);

    // Shared because both handlers need the same buffer and flag, and both run after fetch() has
    // returned.
    auto body = std::make_shared<QByteArray>();
    auto oversized = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, oversized] {
        body->append(reply->readAll());
        if (body->size() >= byteLimit && !*oversized) {
            // A catalog is small; a body this large is not one, and is not read further.
            *oversized = true;
            // abort() emits finished before it returns, so the handler below runs inside this call
            // and needs the flag already set.
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, body, oversized, deliver] {
        // Deferred, because the reply is still emitting the signal being handled.
        reply->deleteLater();
        // Picks up bytes not yet announced by readyRead. After an abort the reply is closed and
        // has nothing to read.
        if (!*oversized && reply->isOpen())
            body->append(reply->readAll());
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means no HTTP response arrived, so the network's own error text is kept. A 404
        // also sets an error but has a status, and becomes InvalidResponse below.
        if (!*oversized && !status.isValid() && reply->error() != QNetworkReply::NoError) {
            deliver({std::nullopt, Failure::Transport, reply->errorString()});
            return;
        }
        const int code = status.toInt();
        // reply->url() is the address after redirects. A missing status reads as 0 and fails the
        // range.
        if (*oversized || code < 200 || code > 299 || !isTrustedEndpoint(reply->url()) || body->size() >= byteLimit) {
            deliver({std::nullopt, Failure::InvalidResponse, {}});
            return;
        }
        // The worker gets its own copies of the bytes and the path, and does not reach back into
        // the service.
        QThreadPool::globalInstance()->start(
            [bytes = *body, cachePath = m_cachePath, deliver] { deliver(acceptBody(bytes, cachePath)); });
    });
}

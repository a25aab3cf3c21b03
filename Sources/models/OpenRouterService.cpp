/*
 * Sends GET requests under one base address and hands each outcome to a callback. The public
 * methods choose only path, headers and time limit; send builds the request, starts it and turns
 * the finished reply into a Reply. The requests share one network manager, which owns its replies,
 * so destroying the service also deletes those still under way.
 */
#include "models/OpenRouterService.h"

#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

OpenRouterService::OpenRouterService(QUrl baseAddress, std::chrono::milliseconds modelListTimeout,
                                     std::chrono::milliseconds keyCheckTimeout)
    : m_base(std::move(baseAddress))
    , m_modelListTimeout(modelListTimeout)
    , m_keyCheckTimeout(keyCheckTimeout)
{
}

OpenRouterService::~OpenRouterService() = default;

void OpenRouterService::fetchModels(QObject *receiver, const QString &key, Answer answer)
{
    QList<std::pair<QByteArray, QByteArray>> headers = {
        {"Accept", "application/json"},
        {"HTTP-Referer", productAddress},
        {"X-Title", "Quillmere"},
    };
    if (key.startsWith(keyPrefix))
        headers.append({"Authorization", "Bearer " + key.toUtf8()});
    send(receiver, QStringLiteral("/api/v1/models"), headers, m_modelListTimeout, std::move(answer));
}

void OpenRouterService::checkKey(QObject *receiver, const QString &key, Answer answer)
{
    send(receiver, QStringLiteral("/api/v1/auth/key"), {{"Authorization", "Bearer " + key.toUtf8()}}, m_keyCheckTimeout,
         std::move(answer));
}

void OpenRouterService::send(QObject *receiver, const QString &path,
                             const QList<std::pair<QByteArray, QByteArray>> &headers, std::chrono::milliseconds timeout,
                             Answer answer)
{
    // Made on first use, the manager belongs to the thread of the first request, so later requests
    // must come from that thread too.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QUrl url = m_base;
    // This replaces the whole path of the base address: a base ending in /proxy would lose that
    // part.
    url.setPath(path);
    QNetworkRequest request(url);
    // Qt counts this limit as time without transfer progress, so a slow but steady answer may take
    // longer; zero turns it off.
    request.setTransferTimeout(int(timeout.count()));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = m_network->get(request);
    // The reply, not the receiver, is the connection's context, so the handler still runs and
    // frees the reply after the receiver is gone; the QPointer is then null and the answer is
    // dropped.
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, target = QPointer<QObject>(receiver), answer = std::move(answer)] {
                         reply->deleteLater();
                         if (!target)
                             return;
                         Reply result;
                         const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         // An HTTP error status is an answer, not a transport failure.
                         if (status.isValid())
                             result.status = status.toInt();
                         else
                             result.error = reply->errorString();
                         result.body = reply->readAll();
                         answer(result);
                     });
}

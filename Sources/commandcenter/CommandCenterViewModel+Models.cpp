// Which kind of chat model the selected configuration names, and the size of OpenRouter's public
// model list.
#include "commandcenter/CommandCenterViewModel.h"

#include "commandcenter/CommandCenterConfig.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace {

using LogLevel = CommandCenterViewModel::LogLevel;

} // namespace

// Reports whether the configured chat model is local or in the cloud, and which model ids the
// public catalog offers. Mode detection reads the configuration on a worker, logs its finding and
// then calls the continuation, so a caller can chain further steps. The catalog path sends one
// asynchronous request, hands the body of a successful reply to a strict parser, and publishes
// either the resulting ids or an empty list.
void CommandCenterViewModel::syncModeFromConfig(std::function<void()> then)
{
    struct Detected
    {
        QString refusal;
        std::optional<QString> model;
    };
    onWorker(
        [] {
            const auto path = CommandCenterConfig::configPath();
            if (!path.value)
                return Detected{path.refusal, std::nullopt};
            // A configuration that cannot be read yields neither a refusal nor a model, so nothing
            // is logged, yet the continuation still runs.
            const auto configuration = CommandCenterConfig::readObject(*path.value);
            if (!configuration)
                return Detected{};
            return Detected{{}, InstallerEngine::configuredChatModel(*configuration)};
        },
        [this, then = std::move(then)](const Detected &detected) {
            if (!detected.refusal.isEmpty())
                logSelectionRefusal(detected.refusal);
            else if (detected.model)
                addLog(LogLevel::Info, detected.model->startsWith(QLatin1String("lmstudio/"))
                                           ? QStringLiteral("Detected current mode: Local")
                                           : QStringLiteral("Detected current mode: Cloud"));
            if (then)
                then();
        });
}

// Returns nullopt for a body that is not an object holding a data array, so the caller can tell an
// unusable answer from a valid empty list, which gives zero ids.
std::optional<QStringList> CommandCenterViewModel::openRouterModelIds(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue data = document.object().value(QStringLiteral("data"));
    if (!document.isObject() || !data.isArray())
        return std::nullopt;
    QStringList ids;
    for (const QJsonValue &item : data.toArray()) {
        const QJsonObject model = item.toObject();
        const QJsonValue id = model.value(QStringLiteral("id"));
        const QJsonValue name = model.value(QStringLiteral("name"));
        // One malformed item makes the whole list unusable, as a strict decoder would; a name that
        // is absent or null is no name, and the model is known by its id.
        if (!item.isObject() || !id.isString() || !(name.isString() || name.isNull() || name.isUndefined()))
            return std::nullopt;
        // A blank id is dropped without failing the list. Trimming serves the test alone: "a/b"
        // becomes "openrouter/a/b", and spaces around an id would be kept.
        if (!id.toString().trimmed().isEmpty())
            ids.append(QStringLiteral("openrouter/") + id.toString());
    }
    return ids;
}

void CommandCenterViewModel::refreshOpenRouterModels()
{
    QNetworkRequest request(m_openRouter.modelsURL);
    request.setTransferTimeout(m_openRouter.timeoutMilliseconds);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("HTTP-Referer", m_openRouter.referer.toUtf8());
    request.setRawHeader("X-Title", "Quillmere");
    // The public list needs no key, and none is sent.
    QNetworkReply *reply = m_network->get(request);
    // Balanced by endWork at the end of the handler, which success and failure both reach.
    beginWork();
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Stays empty on a network error, a missing status or one outside 200 to 299, so these end
        // in the same branch as a body the parser refuses.
        std::optional<QStringList> ids;
        if (reply->error() == QNetworkReply::NoError && status.isValid() && status.toInt() >= 200
            && status.toInt() <= 299)
            ids = openRouterModelIds(reply->readAll());
        if (ids) {
            setAvailableModels(*ids);
            addLog(LogLevel::Success, QStringLiteral("Loaded %1 models from OpenRouter").arg(ids->size()));
        } else {
            // An emptied list also makes the next startMonitoring request the catalog again.
            setAvailableModels({});
            addLog(LogLevel::Error, QStringLiteral("Could not load OpenRouter model catalog"));
        }
        endWork();
    });
}

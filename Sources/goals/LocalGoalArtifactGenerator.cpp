/*
 * Gets the content of a goal's output file from LM Studio with one blocking HTTP POST. The
 * destination is checked first, then endpoint and key are read from the OpenClaw configuration,
 * the prompt and JSON body are built, and a local event loop waits for the reply. Because the body
 * is complete before anything is sent, a plan too large for the context throws without any network
 * traffic. A 2xx reply is parsed into text and token counts, and any other outcome is thrown as a
 * server error. Nothing is written to disk here; the caller gets the raw generated text.
 */
#include "goals/LocalGoalArtifactGenerator.h"

#include "engine/OpenClawRuntimeInstallation.h"
#include "goals/GoalExecutionPlan.h"
#include "platform/FileSystem.h"
#include "platform/OwnThreadPool.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace {

// Qt restarts this limit whenever bytes move, so it bounds silence and not the whole request. With
// streaming off the server may stay silent while it generates, so the limit has to outlast a
// complete generation.
constexpr int localArtifactTransferMilliseconds = 360'000;
// Bounds the whole request, even one whose bytes keep trickling in. It is longer than the transfer
// limit, so a server that never answers meets the 360 s limit first.
constexpr int localArtifactAbortMilliseconds = 390'000;
constexpr qint64 localArtifactConfigLimit = 8 * 1024 * 1024;

LocalGoalArtifactError localArtifactServerError(const QString &message)
{
    return LocalGoalArtifactError(LocalGoalArtifactError::Kind::server, message);
}

} // namespace

LocalGoalArtifactGenerator::Settings LocalGoalArtifactGenerator::lmStudioSettings(const QString &home,
                                                                                const platform::Environment &environment)
{
    QUrl base(QStringLiteral("http://127.0.0.1:1234/v1"));
    std::optional<QString> key;
    const std::optional<QByteArray> config = platform::FileSystem::readRegularFile(
        OpenClawRuntimeInstallation::selectedConfig(home, environment), localArtifactConfigLimit);
    if (config) {
        // Qt gives an empty object for a missing or wrongly typed value, so broken JSON or an
        // absent section falls through this chain and leaves the default server without a key.
        const QJsonValue lmstudio = QJsonDocument::fromJson(*config)
                                        .object()
                                        .value(QLatin1String("models"))
                                        .toObject()
                                        .value(QLatin1String("providers"))
                                        .toObject()
                                        .value(QLatin1String("lmstudio"));
        if (lmstudio.isObject()) {
            const QJsonObject provider = lmstudio.toObject();
            const QUrl configured(provider.value(QLatin1String("baseUrl")).toString(), QUrl::StrictMode);
            // A valid URL alone is not enough: "localhost:1234/v1" parses with "localhost" as its
            // scheme and no host, so it is rejected here and the default stays.
            if (provider.value(QLatin1String("baseUrl")).isString() && configured.isValid()
                && !configured.scheme().isEmpty() && !configured.host().isEmpty())
                base = configured;
            // Read independently of the URL. An empty key is kept as it is, and generate then
            // sends no Authorization header.
            if (provider.value(QLatin1String("apiKey")).isString())
                key = provider.value(QLatin1String("apiKey")).toString();
        }
    }
    // The configured address usually ends in the /v1 base, while the chat endpoint has its own
    // prefix, so that ending is removed first. "/v1" becomes "" and then "/api/v1/chat";
    // "/proxy/v1/" becomes "/proxy" and then "/proxy/api/v1/chat".
    QString path = base.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    if (path.endsWith(QLatin1String("/v1")))
        path.chop(3);
    if (!path.endsWith(u'/'))
        path += u'/';
    base.setPath(path + QStringLiteral("api/v1/chat"));
    return {base, key};
}

QString LocalGoalArtifactGenerator::prompt(const GoalExecutionPlan &plan, const QString &destination,
                                           const std::optional<QString> &existingContent)
{
    QStringList criteria;
    for (const QString &criterion : plan.output.completionCriteria)
        criteria.append(QStringLiteral("- ") + criterion);
    // With existing content the model is asked to correct that file and return it whole; without
    // it, to create the file from nothing.
    const QString task = existingContent
        ? QStringLiteral("Review the existing file below against every completion criterion. Correct all functional, "
                         "structural, and syntax problems, then return the complete corrected file.\n\nExisting "
                         "file:\n<existing_file>\n")
            + *existingContent + QStringLiteral("\n</existing_file>")
        : QStringLiteral("Create the complete approved file now.");
    // In a review the file text takes up much of the prompt, so the objective is cut to its first
    // 1200 UTF-16 units; a new file gets it in full.
    const QString objective = existingContent ? plan.objective.left(1200) : plan.objective;
    // Only the file name goes into the prompt, not the folder it will land in.
    return task + QStringLiteral("\n\nObjective:\n") + objective + QStringLiteral("\n\nOutput type: ") + plan.output.type
        + QStringLiteral("\nFormat: ") + plan.output.format + QStringLiteral("\nFilename: ")
        + QFileInfo(destination).fileName() + QStringLiteral("\nCompletion criteria:\n") + criteria.join(u'\n')
        + QStringLiteral("\n\nReturn only the exact raw contents of that one file. Do not use Markdown fences, JSON "
                         "wrappers, commentary, placeholders, TODOs, or tool calls. The file must be complete and "
                         "usable as delivered.");
}

QJsonObject LocalGoalArtifactGenerator::requestBody(const QString &modelID, const QString &prompt, qint64 contextTokens)
{
    // Removes the provider prefix in any letter case: sizeof counts the closing NUL, so 10 - 1 = 9
    // characters go and "LMStudio/a/b" becomes "a/b".
    const QString model =
        modelID.toLower().startsWith(QLatin1String("lmstudio/")) ? modelID.mid(int(sizeof("lmstudio/")) - 1) : modelID;
    // Streaming is off because parseResponse reads the answer as one JSON document. The token
    // budget depends on this very prompt, and computing it throws when the prompt leaves too
    // little room.
    return {{QStringLiteral("model"), model},
            {QStringLiteral("input"), prompt},
            {QStringLiteral("system_prompt"), QStringLiteral("You generate complete standalone file contents. Output "
                                                             "only the requested file, with no explanation and no tool "
                                                             "calls.")},
            {QStringLiteral("reasoning"), QStringLiteral("off")},
            {QStringLiteral("temperature"), 0.15},
            {QStringLiteral("max_output_tokens"), LocalGoalArtifactSupport::outputTokenBudget(prompt, contextTokens)},
            {QStringLiteral("stream"), false}};
}

LocalGoalArtifactGeneration LocalGoalArtifactGenerator::generate(const QString &modelID, const GoalExecutionPlan &plan,
                                                                 const std::optional<QString> &existingContent,
                                                                 qint64 contextTokens, const QString &home,
                                                                 const platform::Environment &environment)
{
    // Only the name of this path is used below, but checking it first avoids a long generation
    // whose result could not be placed.
    const std::optional<QString> destination = LocalGoalArtifactSupport::destination(plan, home);
    if (!destination)
        throw LocalGoalArtifactError(LocalGoalArtifactError::Kind::unsupportedDestination);
    const Settings settings = lmStudioSettings(home, environment);
    const QByteArray body =
        QJsonDocument(requestBody(modelID, prompt(plan, *destination, existingContent), contextTokens))
            .toJson(QJsonDocument::Compact);

    // A manager of this request's own on this thread, gone with the request however it ends.
    QNetworkAccessManager network;
    QNetworkRequest request(settings.endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (settings.apiKey && !settings.apiKey->isEmpty())
        request.setRawHeader("Authorization", "Bearer " + settings.apiKey->toUtf8());
    request.setTransferTimeout(localArtifactTransferMilliseconds);
    QNetworkReply *reply = network.post(request, body);
    QEventLoop loop;
    QTimer abort;
    abort.setSingleShot(true);
    // Aborting makes the reply emit finished, so a time-out leaves the loop by the same path as a
    // normal answer.
    QObject::connect(&abort, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    abort.start(localArtifactAbortMilliseconds);
    // A quit sent before exec has no effect, so entering the loop with a reply that has already
    // finished would wait for a signal that does not come again.
    if (!reply->isFinished())
        loop.exec();
    // All that is needed later is copied out before the reply is deleted. The deletion is direct
    // since nothing here runs an event loop again to carry out a deferred one.
    const QByteArray answer = reply->readAll();
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    delete reply;

    // No status means no HTTP answer arrived, as with a refused connection. A 404 also sets a
    // network error but has a status, so it goes on below, where the server's own explanation can
    // be used.
    if (!statusValue.isValid() && error != QNetworkReply::NoError)
        throw localArtifactServerError(QStringLiteral("LM Studio did not finish the direct file generation: ")
                                       + errorText);
    const int status = statusValue.toInt();
    if (status >= 200 && status < 300)
        return LocalGoalArtifactSupport::parseResponse(answer);
    QString detail;
    // An error answer normally holds no file content, so parsing throws and the raw body becomes
    // the detail. Bytes that are not UTF-8 do not survive the round trip back to bytes, and then
    // only the status is named, such as "HTTP 502".
    try {
        detail = LocalGoalArtifactSupport::parseResponse(answer).content;
    } catch (const LocalGoalArtifactError &) {
        const QString text = QString::fromUtf8(answer);
        detail = text.isValidUtf16() && text.toUtf8() == answer ? text : QStringLiteral("HTTP %1").arg(status);
    }
    throw localArtifactServerError(QStringLiteral("LM Studio could not generate the approved file: ") + detail.left(500));
}

QThreadPool &LocalGoalArtifactGenerator::pool()
{
    // Set up once, on first use. generate does not enter this pool by itself: the one-at-a-time
    // order holds only for calls that are submitted here.
    static QThreadPool &pool = platform::newOwnThreadPool(1);
    return pool;
}

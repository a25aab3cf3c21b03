/*
 * Builds one RuntimeSnapshot by questioning the engine and judging what the answers mean for the
 * next request. The configured model id decides the route, and the route decides which checks
 * count: provider authentication for remote models, or LM Studio's installed and loaded models for
 * local ones. The helpers classify ids and compare names without touching the engine; capture()
 * and openAIUsesOAuth() do the asking. Findings are gathered first, because the overall health is
 * derived from their severities.
 */
#include "engine/RuntimeSnapshotResolver.h"

#include "engine/GatewayStatusService.h"
#include "engine/OpenClawCompatibility.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

// The comparison is case-sensitive, so callers pass text that is already lowercased.
bool startsWithAny(const QString &text, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes)
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// The label that tells the user where the route's readiness stands.
QString runtimeAuthLabel(RuntimeRoute route, bool authReady, bool modelAvailable)
{
    // Local reports whether the model is available instead of authentication, since capture()
    // counts a local route as authenticated from the start. Custom words a missing credential more
    // softly, matching capture(), which raises no "auth" issue for that route.
    switch (route) {
    case RuntimeRoute::Cloud:
    case RuntimeRoute::OAuth:
        return authReady ? QStringLiteral("Authentication ready") : QStringLiteral("Authentication missing");
    case RuntimeRoute::Local:
        return modelAvailable ? QStringLiteral("Model available") : QStringLiteral("Model not available");
    case RuntimeRoute::Custom:
        return authReady ? QStringLiteral("Authentication ready") : QStringLiteral("Check authentication");
    case RuntimeRoute::Unavailable:
        return QStringLiteral("No model selected");
    }
    return {};
}

RuntimeIssue blockingIssue(const char *id, QString title, QString detail)
{
    return {QLatin1String(id), std::move(title), std::move(detail), RuntimeIssue::Severity::Blocking};
}

} // namespace

// Texts that can stand where a model id is expected but name no model. Entries must be lowercase,
// because route() looks them up with a lowercased id. The "Not configured" that capture() stores
// as modelID therefore maps back to Unavailable.
const QStringList &RuntimeSnapshotResolver::sentinelModelIDs()
{
    static const QStringList sentinels{QStringLiteral("not configured"), QStringLiteral("unknown"),
                                       QStringLiteral("profile selection required"),
                                       QStringLiteral("agent selection required")};
    return sentinels;
}

// Classifies by prefix, ignoring case and surrounding blanks. An id that is neither known, empty
// nor a sentinel is Custom, so a new provider prefix lands there until it is listed.
RuntimeRoute RuntimeSnapshotResolver::route(const QString &modelID, bool openAIUsesOAuth)
{
    const QString model = modelID.trimmed().toLower();
    // Must come before the Cloud list, which also holds "openai/": with the flag set "openai/x" is
    // OAuth, without it Cloud.
    if (openAIUsesOAuth && model.startsWith(QLatin1String("openai/")))
        return RuntimeRoute::OAuth;
    if (model.startsWith(QLatin1String("lmstudio/")))
        return RuntimeRoute::Local;
    if (startsWithAny(model, {"openai-codex/", "google-gemini-cli/"}))
        return RuntimeRoute::OAuth;
    if (startsWithAny(model, {"openrouter/", "openai/", "anthropic/", "google/", "x-ai/"}))
        return RuntimeRoute::Cloud;
    if (model.isEmpty() || sentinelModelIDs().contains(model))
        return RuntimeRoute::Unavailable;
    return RuntimeRoute::Custom;
}

// Gives the provider key under which credentials are looked up, or none when there is no model or
// the provider is LM Studio, which needs no credentials.
std::optional<QString> RuntimeSnapshotResolver::authProvider(const QString &modelID)
{
    // Only the Unavailable result matters here, and the OAuth flag cannot change that, so false
    // spares the caller the question.
    if (route(modelID, false) == RuntimeRoute::Unavailable)
        return std::nullopt;
    // The first non-empty piece before a slash; an id without a slash is taken whole.
    const QStringList pieces = modelID.trimmed().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // An id made only of slashes passes route() as Custom but leaves no pieces, and first() on an
    // empty list is invalid.
    if (pieces.isEmpty())
        return std::nullopt;
    // The prefix in a model id is not always the credential key: "google-gemini-cli/x" is looked
    // up as "google" and "x-ai/x" as "xai".
    const QString provider = pieces.first().toLower();
    if (provider == QLatin1String("google-gemini-cli"))
        return QStringLiteral("google");
    if (provider == QLatin1String("x-ai"))
        return QStringLiteral("xai");
    if (provider == QLatin1String("lmstudio"))
        return std::nullopt;
    return provider;
}

// Tells whether the model is among the names, allowing either side to carry an extra publisher
// path.
bool RuntimeSnapshotResolver::localModel(const QString &modelID, const QStringList &names)
{
    QString model = modelID.trimmed().toLower();
    if (model.startsWith(QLatin1String("lmstudio/")))
        model.remove(0, int(qstrlen("lmstudio/")));
    // A bare "lmstudio/" names no model; without this check it would match an empty name or one
    // ending in a slash.
    if (model.isEmpty())
        return false;
    for (const QString &rawName : names) {
        const QString name = rawName.toLower();
        // The slash keeps matches on whole path segments: "lmstudio/acme/tiny" becomes "acme/tiny"
        // and matches "tiny", but not "iny".
        if (name == model || name.endsWith(QLatin1Char('/') + model) || model.endsWith(QLatin1Char('/') + name))
            return true;
    }
    return false;
}

bool RuntimeSnapshotResolver::openAIUsesOAuth() const
{
    // An unreadable configuration counts as an empty one, so the decision then rests on the
    // provider status.
    const QJsonObject configuration = m_engine.readOpenClawConfig().value_or(QJsonObject());
    const InstallerEngine::ProviderAuthStatus status = m_engine.providersConfiguredByOpenClawStatus();
    const QString openai = QStringLiteral("openai");
    // OpenAI must be in both lists; an OAuth entry for a provider not reported as configured does
    // not count.
    const bool oauthAvailable = status.configuredProviders.contains(openai) && status.oauthProviders.contains(openai);
    return OpenClawCompatibility::openAIUsesOAuth(configuration, oauthAvailable);
}

RuntimeSnapshot RuntimeSnapshotResolver::capture(int connectedChannels) const
{
    // The status Home or another screen asked for moments ago serves the snapshot too.
    const GatewayStatusService::Answer status = GatewayStatusService::status(m_engine);
    const bool gatewayReady = status.healthy;
    // A status cut off by its time limit is no answer: the gateway may be busy, not down.
    const bool gatewayNotAnswering = !gatewayReady && status.timedOut;
    // The probe says whether it answers; what only the status knows (its service) comes from the
    // last full status, when one was read: a capture starts no status for a gateway that answers.
    const QString gatewayDetail = status.probed && status.result.output.isEmpty()
        ? QStringLiteral("Gateway ready (it answered its own readiness probe)")
        : m_engine.gatewayStatusSummary(status.result.output);

    const QString modelID = m_engine.getCurrentModel().trimmed();
    // Exactly this spelling: only the model ids OpenClaw itself writes for OpenAI ask the slower
    // sign-in question.
    const bool signIn = modelID.startsWith(QLatin1String("openai/")) && openAIUsesOAuth();
    // route() ignores case, so "OpenAI/x" skips the sign-in question above and still comes out as
    // Cloud.
    const RuntimeRoute modelRoute = route(modelID, signIn);
    const bool local = modelRoute == RuntimeRoute::Local;

    const QString version = m_engine.installedVersion(QStringLiteral("openclaw"));
    const bool openClawInstalled = version != QLatin1String("Not installed");

    const bool lmStudioInstalled = m_engine.isLMStudioPresent();

    const std::optional<LoadedLMStudioModel> loaded = m_engine.loadedLMStudioModelInfo();
    // The installed list is requested only for a local route; other routes never read it.
    const QStringList installedLocalModels = local ? m_engine.listLMStudioLLMModelIds() : QStringList();

    bool authReady = local;
    if (!local) {
        const std::optional<QString> provider = authProvider(modelID);
        // Without a provider, as when no model is selected, this stays false and the engine is not
        // asked.
        authReady = provider && m_engine.hasProviderAuth(*provider);
    }
    // True for every non-local route, even Unavailable, which is why modelReady below also tests
    // for that.
    const bool modelAvailable = !local || localModel(modelID, installedLocalModels);
    const bool loadedMatches = loaded && localModel(modelID, QStringList{loaded->model});

    QList<RuntimeIssue> issues;
    // One chain, so at most one finding: a missing OpenClaw hides the gateway's state, and a
    // timeout only warns where an offline gateway blocks.
    if (!openClawInstalled)
        issues.append(blockingIssue("openclaw", QStringLiteral("OpenClaw is not installed"),
                                    QStringLiteral("Install or update the OpenClaw runtime before using Quillmere.")));
    else if (gatewayNotAnswering)
        issues.append({QStringLiteral("gateway"), QStringLiteral("Gateway is not answering"),
                       QStringLiteral("Its status did not answer in time; a busy machine can be that slow. Quillmere "
                                      "asks again at the next check."),
                       RuntimeIssue::Severity::Warning});
    else if (!gatewayReady)
        issues.append(blockingIssue("gateway", QStringLiteral("Gateway is offline"), gatewayDetail));

    if (modelRoute == RuntimeRoute::Unavailable)
        issues.append(blockingIssue("model", QStringLiteral("No active model"),
                                    QStringLiteral("Choose a model before sending a request.")));
    else if ((modelRoute == RuntimeRoute::Cloud || modelRoute == RuntimeRoute::OAuth) && !authReady)
        issues.append(blockingIssue("auth", QStringLiteral("Authentication is missing"),
                                    QStringLiteral("Connect the account or API key required by ") + modelID
                                        + QLatin1Char('.')));

    // Ordered from the most basic obstacle, so only the first one to solve is shown. A model that
    // is merely not loaded is a warning, as it can be loaded on demand.
    if (local && !lmStudioInstalled)
        issues.append(blockingIssue("lmstudio", QStringLiteral("LM Studio is not installed"),
                                    QStringLiteral("Local models require LM Studio.")));
    else if (local && !modelAvailable)
        issues.append(blockingIssue("local-model", QStringLiteral("Local model is not available"),
                                    QStringLiteral("Download the configured model or choose an installed model before "
                                                   "the next local request.")));
    else if (local && !loadedMatches)
        issues.append({QStringLiteral("local-load"), QStringLiteral("Local model is not loaded"),
                       QStringLiteral("Quillmere can load it on demand, but the first request may take longer."),
                       RuntimeIssue::Severity::Warning});

    RuntimeSnapshot snapshot;
    const bool blocked = std::any_of(issues.cbegin(), issues.cend(), [](const RuntimeIssue &issue) {
        return issue.severity == RuntimeIssue::Severity::Blocking;
    });
    // One blocking finding outweighs any number of warnings; a lone "local-load" warning gives
    // Attention.
    snapshot.health = blocked ? RuntimeHealth::Blocked : issues.isEmpty() ? RuntimeHealth::Ready : RuntimeHealth::Attention;
    // Taken after the engine's answers, so the age shown counts from the end of the capture, while
    // gatewayAskedAt keeps the earlier moment of the status question.
    snapshot.capturedAt = platform::ReferenceDate::now();
    snapshot.gatewayReady = gatewayReady;
    snapshot.gatewayNotAnswering = gatewayNotAnswering;
    snapshot.gatewayAskedAt = status.askedAt;
    snapshot.gatewayDetail = gatewayDetail;
    snapshot.openClawInstalled = openClawInstalled;
    snapshot.openClawVersion = openClawInstalled ? version : QStringLiteral("Not installed");
    snapshot.route = modelRoute;
    const bool unavailable = modelRoute == RuntimeRoute::Unavailable;
    snapshot.modelID = unavailable ? QStringLiteral("Not configured") : modelID;
    snapshot.modelReady = !unavailable && modelAvailable;
    snapshot.authReady = authReady;
    snapshot.authLabel = runtimeAuthLabel(modelRoute, authReady, modelAvailable);
    snapshot.lmStudioInstalled = lmStudioInstalled;
    // Reported whatever the route, so a cloud model's snapshot can also name a model loaded in LM
    // Studio.
    if (loaded)
        snapshot.loadedLocalModel = loaded->model;
    snapshot.connectedChannels = connectedChannels;
    snapshot.issues = issues;
    return snapshot;
}

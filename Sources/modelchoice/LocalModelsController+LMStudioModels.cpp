/*
 * Reads LM Studio's models on worker threads, publishes them in the controller's fields and
 * derives the selected model from them. Each refresh takes a number, and an answer is applied only
 * while its number is the newest. Keeping a choice and resolving a model both run as the refresh's
 * callback, so they work on published fields rather than on the worker's data. Model ids are
 * compared through ModelIdentifier, where an empty match means none. The last part writes the
 * credential profile that older OpenClaw versions need.
 */
#include "modelchoice/LocalModelsController.h"

#include "core/ApplicationCore.h"

#include "engine/BlockingHttpClient.h"
#include "engine/LMStudioSettings.h"
#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "models/ModelIdentifier.h"
#include "platform/Paths.h"
#include "platform/WorkerCall.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace std::chrono_literals;

namespace {

// The id of the first model LM Studio's server lists; "" for any failure, as a silent query gives.
QString liveLMStudioModel()
{
    // Only the path is replaced; scheme, host and port stay those of the current settings.
    QUrl url = LMStudioSettings::current().serverAddress;
    url.setPath(QStringLiteral("/v1/models"));
    const BlockingHttpClient::Reply reply = BlockingHttpClient::get(url, 5s);
    if (reply.error || reply.waitExpired)
        return {};
    // Qt's conversions turn invalid JSON, a missing "data" or a wrong type into an empty value, so
    // none needs its own check. Only an empty array must be caught, because first() requires an
    // element.
    const QJsonArray data = QJsonDocument::fromJson(reply.body).object().value(QLatin1String("data")).toArray();
    return data.isEmpty() ? QString() : data.first().toObject().value(QLatin1String("id")).toString().trimmed();
}

} // namespace

void LocalModelsController::refreshLocalLMStudioModels(std::function<void()> then)
{
    // Counted before the worker starts. With requests 4 and 5 under way, answer 4 is dropped even
    // when it arrives last.
    const int request = ++m_lmStudioListingRequest;
    // The worker gets its own shared pointer and not `this`, so the engine outlives the call
    // whatever happens to the controller.
    const std::shared_ptr<InstallerEngine> listingEngine = m_core.engine;
    const QFuture<LMStudioListing> listing = WorkerCall::start(*QThreadPool::globalInstance(), [listingEngine] {
        // The list first, then the loaded model, as LM Studio reports them.
        LMStudioListing answer;
        answer.models = listingEngine->listLMStudioLLMModelIds();
        answer.loaded = listingEngine->loadedLMStudioModelInfo();
        return answer;
    });
    WorkerCall::whenAnswered(this, listing, [this, request, then](const LMStudioListing &answer) {
        // A later refresh's answer is the newer picture; this one is not applied over it.
        if (request == m_lmStudioListingRequest)
            applyLMStudioListing(answer);
        // Runs for a superseded answer too, so its caller is not left waiting; it then reads
        // whatever list is published at that moment.
        if (then)
            then();
    });
}

void LocalModelsController::applyLMStudioListing(const LMStudioListing &listing)
{
    const QStringList &models = listing.models;
    setLocalLMStudioModels(models);
    setActiveLocalLMStudioModel(listing.loaded ? listing.loaded->model : QString());
    setActiveLocalLMStudioContext(listing.loaded ? listing.loaded->context : std::nullopt);

    // Reads the field set just above, so the setters must come first. The order of preference is
    // the loaded model, the configured one, a selection still listed, then the first in the list.
    const QString loadedMatch = ModelIdentifier::localModelMatch(m_activeLocalLMStudioModel, models);
    if (!loadedMatch.isEmpty()) {
        setSelectedLocalLMStudioModel(loadedMatch);
    } else if (m_core.currentModel().startsWith(QLatin1String("lmstudio/"))) {
        const QString configured = ModelIdentifier::localModelMatch(m_core.currentModel(), models);
        // A configured LM Studio model that is not listed gives way to the first listed one, even
        // if the present selection is still in the list.
        setSelectedLocalLMStudioModel(!configured.isEmpty() ? configured : models.value(0));
    } else if (!m_selectedLocalLMStudioModel.isEmpty() && models.contains(m_selectedLocalLMStudioModel)) {
        // Still listed: left as it is, without a change the views would hear.
    } else {
        // With models "a" and "b", nothing loaded, a cloud model configured and "c" selected, the
        // selection becomes "a". For an empty list value(0) is "", which clears it.
        setSelectedLocalLMStudioModel(models.value(0));
    }
}

// `key` is set as given, without checking that the fresh list contains it.
void LocalModelsController::keepLocalLMStudioChoice(const QString &key)
{
    // This refresh is the newest, so the listings the mode switch started are not applied; its own
    // answer is, and the choice is put back over it.
    refreshLocalLMStudioModels([this, key] { setSelectedLocalLMStudioModel(key); });
}

std::optional<QString> LocalModelsController::installedLocalModelID(const LocalModelCandidate &candidate) const
{
    const QString byProvider = ModelIdentifier::localModelMatch(candidate.providerId, m_localLMStudioModels);
    if (!byProvider.isEmpty())
        return byProvider;
    // The part before "@" is the slug: "maker/model@q4" is looked up as "maker/model". A query
    // that is empty or only "@" leaves no pieces, and the provider id is used again.
    const QStringList pieces = candidate.query.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    const QString slug = pieces.isEmpty() ? candidate.providerId : pieces.first();
    const QString bySlug = ModelIdentifier::localModelMatch(slug, m_localLMStudioModels);
    return bySlug.isEmpty() ? std::nullopt : std::optional(bySlug);
}

bool LocalModelsController::localLMStudioModelIsReady(const QString &modelID) const
{
    // Both sides go through the same conversion, so either id form compares equal. An empty key is
    // refused first, since it could otherwise equal the empty name of no loaded model.
    const QString key = ModelIdentifier::localLMStudioModelID(modelID);
    if (key.isEmpty() || ModelIdentifier::localLMStudioModelID(m_activeLocalLMStudioModel) != key)
        return false;
    // The prefix is tested on the unconverted name, so a model of the same name under another
    // provider does not count as ready.
    return m_core.currentModel().startsWith(QLatin1String("lmstudio/"))
        && ModelIdentifier::localLMStudioModelID(m_core.currentModel()) == key;
}

void LocalModelsController::resolveLocalLMStudioModelId(bool preferLive, std::function<void(const QString &)> answer)
{
    // The live query starts only after the refresh has answered, so its result is matched against
    // the list published by then.
    refreshLocalLMStudioModels([this, preferLive, answer] {
        if (!preferLive) {
            answer(resolveLocalLMStudioModelIdAfterLiveAnswer({}));
            return;
        }
        // In-process and bounded: a server that never answers cannot hold the switch for long.
        WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), liveLMStudioModel),
                                 [this, answer](const QString &live) { answer(resolveLocalLMStudioModelIdAfterLiveAnswer(live)); });
    });
}

QString LocalModelsController::resolveLocalLMStudioModelIdAfterLiveAnswer(const QString &liveModel)
{
    const QStringList &models = m_localLMStudioModels;
    // The server's answer goes before the user's selection, and a name counts only if it matches a
    // listed model.
    for (const QString &wanted : {liveModel, m_selectedLocalLMStudioModel}) {
        const QString match = ModelIdentifier::localModelMatch(wanted, models);
        if (!match.isEmpty())
            return match;
    }
    if (m_core.currentModel().startsWith(QLatin1String("lmstudio/"))) {
        const QString configured = ModelIdentifier::localModelMatch(m_core.currentModel(), models);
        if (!configured.isEmpty())
            return configured;
    }
    // Resolving has a side effect: an empty catalog selection is filled with the recommendation or
    // the first catalog name, because the lookup below needs a name.
    if (m_selectedModel.isEmpty())
        setSelectedModel(!m_recommendation.isEmpty() ? m_recommendation : modelOptions().value(0));
    const QString provided = localProviderModelIds().value(m_selectedModel);
    const QString byCatalog = ModelIdentifier::localModelMatch(provided, models);
    return !byCatalog.isEmpty() ? byCatalog : models.value(0);
}

bool LocalModelsController::installedOpenClawKeepsModelScopedState() const
{
    // 2026.8.1 itself counts, as the comparison gives 0. A version that cannot be compared gives
    // false, so the credential profile is still written for it.
    const std::optional<int> order = InstallerEngine::compareVersion(m_core.openclawInstalledVersion(), QStringLiteral("2026.8.1"));
    return order && *order >= 0;
}

std::optional<QString> LocalModelsController::selectedStateOrRefuse(const QString &refusal)
{
    // Only MaintenanceError becomes an empty result; any other exception passes through to the
    // caller.
    try {
        return OpenClawRuntimeInstallation::selectedState(platform::Paths::home(), platform::currentEnvironment());
    } catch (const MaintenanceError &) {
        m_core.appendControlCenterLog(QStringLiteral("[FAIL] ") + refusal + QLatin1Char('\n'));
        return std::nullopt;
    }
}

void LocalModelsController::ensureLMStudioAuthProfileForMainAgent()
{
    if (installedOpenClawKeepsModelScopedState())
        return;
    const std::optional<QString> state
        = selectedStateOrRefuse(QStringLiteral("Select one OpenClaw profile before updating local credentials"));
    // The refusal is already in the log, so nothing more is reported here.
    if (!state)
        return;
    const QString path = *state + QStringLiteral("/agents/main/agent/auth-profiles.json");
    const OpenClawConfigWriter::Result result
        = OpenClawConfigWriter::updateJson(path, OpenClawConfigWriter::WhenMissing::StartEmpty, [](QJsonObject &root) {
              // toObject() returns a copy, so the changed profiles must be inserted into the root
              // again below. Other profiles are carried over, while an existing "lmstudio" entry
              // is replaced as a whole.
              QJsonObject profiles = root.value(QLatin1String("profiles")).toObject();
              profiles.insert(QStringLiteral("lmstudio"),
                              QJsonObject{{QStringLiteral("provider"), QStringLiteral("lmstudio")},
                                          {QStringLiteral("type"), QStringLiteral("api_key")},
                                          {QStringLiteral("key"), QLatin1String(lmStudioPlaceholderKey)}});
              root.insert(QStringLiteral("profiles"), profiles);
              // A version already in the file is kept; 1 is written only where there is none.
              if (!root.contains(QLatin1String("version")))
                  root.insert(QStringLiteral("version"), 1);
              return OpenClawConfigWriter::Change::Write;
          });
    // Another tool's file that is not an object keeps the profiles it holds: it is never replaced.
    if (result.outcome == OpenClawConfigWriter::Outcome::NotAnObject)
        m_core.appendControlCenterLog(
            QStringLiteral("[FAIL] The main agent's auth-profiles.json is not a JSON object. Nothing was changed.\n"));
}

/*
 * Holds the local-model catalog, ranks it for this machine and builds the advisor's texts. A
 * cached file and a download both fill the downloaded candidates, but only a download also ranks
 * them and moves the recommendation. The query and id maps, the options and the ranking are built
 * anew from the merged list of localModelCatalog() on each call, with the candidate's name as the
 * key. Downloads are numbered, so that an answer from a replaced service is ignored.
 */
#include "modelchoice/LocalModelsController.h"

#include "core/ApplicationCore.h"

#include "platform/FileSystem.h"
#include "platform/HostSystem.h"
#include "core/ViewModelUtilities.h"
#include "platform/WorkerCall.h"

#include <QtCore/QHash>

#include <cmath>

namespace {

const QString advisorSeparator = QStringLiteral(" \u00b7 ");

} // namespace

void LocalModelsController::replaceLocalModelCatalogService(std::shared_ptr<LocalModelCatalogService> service)
{
    m_localModelCatalogService = std::move(service);
    // The new number makes a running fetch's answer stale. That answer then returns before it
    // clears the refreshing flag, so the flag is cleared here; otherwise later refreshes would be
    // turned away.
    ++m_localModelCatalogRequest;
    setLocalModelCatalogIsRefreshing(false);
}

QFuture<std::optional<LocalModelCatalogDocument>> LocalModelsController::startCachedCatalogProbe() const
{
    // Taken before the worker starts, which then holds only a string and touches neither the
    // controller nor the service.
    const QString path = m_localModelCatalogService->cachePath();
    return WorkerCall::start(*QThreadPool::globalInstance(), [path]() -> std::optional<LocalModelCatalogDocument> {
        // The read is bounded by the catalog's byte limit. An unreadable file and a document that
        // fails validation both end as an empty result.
        const std::optional<QByteArray> bytes
            = platform::FileSystem::readRegularFile(path, LocalModelCatalogService::byteLimit);
        if (!bytes)
            return std::nullopt;
        return LocalModelCatalogService::decodeAndValidate(*bytes).document;
    });
}

void LocalModelsController::loadCachedLocalModelCatalog()
{
    WorkerCall::whenAnswered(this, startCachedCatalogProbe(),
                             [this](const std::optional<LocalModelCatalogDocument> &document) {
                                 applyCachedLocalModelCatalog(document);
                             });
}

void LocalModelsController::applyCachedLocalModelCatalog(const std::optional<LocalModelCatalogDocument> &document)
{
    // A missing or refused cache changes nothing and stays on disk until a download replaces it.
    if (!document)
        return;
    // Recommendation and selection stay as they are; only the candidates and the status text
    // change.
    setRemoteLocalModelCandidates(document->models);
    setLocalModelCatalogStatus(QStringLiteral("Catalog v%1").arg(document->catalogVersion) + advisorSeparator
                               + QStringLiteral("cached ") + ViewModelUtilities::shortDateTime(document->generatedAt));
}

void LocalModelsController::refreshLocalModelCatalog()
{
    // The flag is set before the fetch starts and cleared by its answer, so at most one download
    // of the current service runs.
    if (m_localModelCatalogIsRefreshing)
        return;
    setLocalModelCatalogIsRefreshing(true);
    const int request = ++m_localModelCatalogRequest;
    m_localModelCatalogService->fetch(this, [this, request](const LocalModelCatalogService::Outcome &outcome) {
        if (request != m_localModelCatalogRequest)
            return;
        // A failure keeps the candidates already held, from the cache or an earlier download; only
        // the status text tells of it.
        if (outcome.document) {
            applyLocalModelCatalog(*outcome.document);
        } else if (m_remoteLocalModelCandidates.isEmpty()) {
            setLocalModelCatalogStatus(QStringLiteral("Built-in catalog") + advisorSeparator + QStringLiteral("offline fallback"));
        } else if (!m_localModelCatalogStatus.endsWith(advisorSeparator + QStringLiteral("offline"))) {
            // Said once: a second failed refresh leaves the text as it is.
            setLocalModelCatalogStatus(m_localModelCatalogStatus + advisorSeparator + QStringLiteral("offline"));
        }
        // Reached on success and failure alike, so a failed download can be tried again.
        setLocalModelCatalogIsRefreshing(false);
    });
}

void LocalModelsController::applyLocalModelCatalog(const LocalModelCatalogDocument &document)
{
    // Saved before setRecommendation() overwrites it, because the test at the end needs the old
    // advice. If "A" was both advised and selected and "B" now ranks first, the selection moves to
    // "B"; a selected "C" stays.
    const QString previousRecommendation = m_recommendation;
    setRemoteLocalModelCandidates(document.models);
    setLocalModelCatalogStatus(QStringLiteral("Catalog v%1").arg(document.catalogVersion) + advisorSeparator
                               + QStringLiteral("updated ") + ViewModelUtilities::shortDateTime(document.generatedAt));
    QList<LocalModelScoringInput> inputs;
    for (const LocalModelCandidate &model : document.models)
        inputs.append(model.scoringInput());
    // Ranks the document's own models only, without the built-in ones that localModelCatalog()
    // adds.
    const QList<LocalModelMatch> ranked
        = InstallerEngine::rankLocalModels(inputs, m_detectedHardwareProfile, m_dependencies.recommendationWorkload());
    // Without a ranked model the new candidates and status stand, and the earlier recommendation
    // and selection remain.
    if (ranked.isEmpty())
        return;
    const QString best = ranked.constFirst().model.name;
    setRecommendation(best);
    // The user's own choice stays; a selection that merely followed the advice follows it still.
    if (m_selectedModel.isEmpty() || m_selectedModel == previousRecommendation)
        setSelectedModel(best);
}

QList<LocalModelCandidate> LocalModelsController::localModelCatalog() const
{
    if (m_remoteLocalModelCandidates.isEmpty())
        return LocalModelCandidate::builtIn();
    QList<LocalModelCandidate> list;
    for (const LocalModelCandidate &candidate : LocalModelCandidate::builtIn()) {
        const bool latest = candidate.badges.contains(QStringLiteral("Latest"));
        // Compared by provider id and not by name, so a downloaded entry replaces its built-in
        // counterpart even under another name.
        const bool present = std::any_of(m_remoteLocalModelCandidates.cbegin(), m_remoteLocalModelCandidates.cend(),
                                         [&candidate](const LocalModelCandidate &remote) {
                                             return remote.providerId == candidate.providerId;
                                         });
        if (latest && !present)
            list.append(candidate);
    }
    return list + m_remoteLocalModelCandidates;
}

QMap<QString, QString> LocalModelsController::modelQueries() const
{
    QMap<QString, QString> queries;
    // insert() overwrites, so the value already stored is looked up and written back. Two
    // candidates "M" with queries "q1" and "q2" leave "M" at "q1".
    for (const LocalModelCandidate &candidate : localModelCatalog())
        queries.insert(candidate.name, queries.value(candidate.name, candidate.query));
    return queries;
}

QMap<QString, QString> LocalModelsController::localProviderModelIds() const
{
    QMap<QString, QString> ids;
    // Keeps the first id of a repeated name in the same way, so query and id come from the same
    // candidate.
    for (const LocalModelCandidate &candidate : localModelCatalog())
        ids.insert(candidate.name, ids.value(candidate.name, candidate.providerId));
    return ids;
}

QStringList LocalModelsController::modelOptions() const
{
    QStringList names;
    // A repeated name is listed as often as it occurs, unlike in the maps above.
    for (const LocalModelCandidate &candidate : localModelCatalog())
        names.append(candidate.name);
    return names;
}

QList<LocalModelsController::LocalModelRecommendation> LocalModelsController::recommendedLocalModels(LocalModelWorkload workload) const
{
    const QList<LocalModelCandidate> candidates = localModelCatalog();
    // The ranking returns scoring inputs, not candidates; this index leads from a ranked name back
    // to its full candidate.
    QHash<QString, qsizetype> byName;
    byName.reserve(candidates.size());
    QList<LocalModelScoringInput> inputs;
    inputs.reserve(candidates.size());
    for (qsizetype index = 0; index < candidates.size(); ++index) {
        byName.insert(candidates[index].name, byName.value(candidates[index].name, index)); // the first wins
        inputs.append(candidates[index].scoringInput());
    }
    QList<LocalModelRecommendation> recommendations;
    recommendations.reserve(candidates.size());
    for (const LocalModelMatch &match : InstallerEngine::rankLocalModels(inputs, m_detectedHardwareProfile, workload)) {
        // A match whose name is not in the index is skipped. The ranking's order is kept.
        const auto found = byName.constFind(match.model.name);
        if (found != byName.cend())
            recommendations.append({candidates[*found], match});
    }
    return recommendations;
}

QString LocalModelsController::localModelAdvisorSummary() const
{
    const HardwareProfile &profile = m_detectedHardwareProfile;
    if (!profile.isAppleSilicon)
        return profile.chip + advisorSeparator + QStringLiteral("LM Studio requires Apple Silicon on macOS");
    // A fifth of the memory, rounded, but at least 4 GB: 16 GB gives 3.2, so 4 is shown, and 64 GB
    // gives 12.8, so 13.
    const auto reserve = std::max<qint64>(4, static_cast<qint64>(std::round(profile.memoryGB * 0.2)));
    // Only a Mac's memory is unified, and only there is the system it is kept for macOS.
    if (!platform::hostIsMacOS())
        return profile.chip + advisorSeparator + QStringLiteral("%1 GB memory").arg(profile.memoryGB) + advisorSeparator
            + QStringLiteral("keeps about %1 GB for the system").arg(reserve);
    return profile.chip + advisorSeparator + QStringLiteral("%1 GB unified memory").arg(profile.memoryGB) + advisorSeparator
        + QStringLiteral("keeps about %1 GB for macOS").arg(reserve);
}

QList<ModelHealthRow> LocalModelsController::modelHealthRows() const
{
    // The backend selection is asked for at each call, so the rows follow its present state.
    return ModelHealthRow::rows(m_core.currentModel(), m_selectedLocalLMStudioModel, m_activeLocalLMStudioModel,
                                m_localLMStudioModels, m_dependencies.cloudLikeInference());
}

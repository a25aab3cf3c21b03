/*
 * Ranks up to four local models for the chosen workload and turns them into maps a view can
 * display, together with the health, catalog and hardware texts around them. setState links the
 * model choice and connects its change signals to a rebuild: rank() runs first, then changed()
 * tells readers to read again. rank() fills m_recommendations and m_rows in step, so one index
 * means the same model in both, which useOrDownload relies on. Health, catalog and hardware values
 * are not cached here but read from the local models at each call.
 */
#include "modelchoice/views/LocalModelAdvisorModel.h"

#include "core/ApplicationCore.h"
#include "modelchoice/views/ModelMarks.h"

namespace {

// The order is a contract: workloads() lists the names in it, and workloadIndex() and
// chooseWorkload() translate positions by it, so index 2 is Coding in all three.
const LocalModelWorkload allWorkloads[] = {LocalModelWorkload::Automatic, LocalModelWorkload::General,
                                           LocalModelWorkload::Coding,    LocalModelWorkload::Reasoning,
                                           LocalModelWorkload::LongContext, LocalModelWorkload::Fast};

bool unusable(LocalModelFit fit)
{
    return fit == LocalModelFit::TooLarge || fit == LocalModelFit::Unsupported;
}

} // namespace

LocalModelAdvisorModel::LocalModelAdvisorModel(QObject *parent)
    : QObject(parent)
{
}

// Works from its arguments alone; rank counts from 1. badges and badgeColors must grow together,
// since rank() pairs them by index. An installed model at rank 1 gets three badges: "Best match"
// in green, its fit in the fit's colour and "Installed" in blue.
LocalModelAdvisorModel::Row LocalModelAdvisorModel::row(const Recommendation &recommendation, int rank, bool installed,
                                                        bool applyInProgress)
{
    const LocalModelMatch &match = recommendation.match;
    Row result;
    if (rank == 1) {
        result.badges.append(QStringLiteral("Best match"));
        result.badgeColors.append(QStringLiteral("green"));
    }
    result.badges.append(rawValue(match.fit));
    result.badgeColors.append(ModelMarks::localModelFitColor(match.fit));
    if (installed) {
        result.badges.append(QStringLiteral("Installed"));
        result.badgeColors.append(QStringLiteral("blue"));
    }
    result.detail = QStringLiteral("%1 · %2% match · %3K working context")
                        .arg(recommendation.model.summary)
                        .arg(match.score)
                        .arg(match.targetContextK);
    result.action = installed ? QStringLiteral("Use") : QStringLiteral("Download ") + recommendation.model.size();
    // Muting depends on the fit alone, while enabled also drops during an apply, so a running
    // apply disables a usable model's action without muting it.
    result.actionMuted = unusable(match.fit);
    result.enabled = !applyInProgress && !unusable(match.fit);
    return result;
}

void LocalModelAdvisorModel::setState(ModelsController *state)
{
    // A false result leaves before the connects below; connecting the same lambda again would run
    // rank() once more per signal.
    if (!m_state.relinkWithNeighbours(state, &ModelsController::neighbours))
        return;
    if (m_state) {
        // The rows are rebuilt before changed() goes out, so whoever reads in response gets the
        // new ones.
        const auto rerank = [this] {
            rank();
            emit changed();
        };
        // The braced list needs signals of one member-pointer type; a signal with another
        // signature needs a connect of its own.
        for (auto signal : {&ModelsController::modelsRecommendationFilterChanged,
                            &ModelsController::modelsApplyInProgressChanged, &ModelsController::inferenceModeChanged})
            connect(m_state.get(), signal, this, rerank);
        for (auto signal : {&LocalModelsController::detectedHardwareProfileChanged,
                            &LocalModelsController::remoteLocalModelCandidatesChanged,
                            &LocalModelsController::localLMStudioModelsChanged,
                            &LocalModelsController::localModelCatalogIsRefreshingChanged,
                            &LocalModelsController::localModelCatalogStatusChanged,
                            &LocalModelsController::selectedLocalLMStudioModelChanged,
                            &LocalModelsController::activeLocalLMStudioModelChanged})
            connect(m_state->localModels(), signal, this, rerank);
        connect(m_state->core(), &ApplicationCore::currentModelChanged, this, rerank);
    }
    // Also runs for a null state, where it just empties the rows.
    rank();
    emit stateChanged();
    emit changed();
}

void LocalModelAdvisorModel::rank()
{
    m_recommendations.clear();
    m_rows.clear();
    if (!m_state)
        return;
    // The order received becomes the rank. mid() returns a shorter list whole, so fewer than four
    // rows are possible.
    m_recommendations = m_state->localModels()->recommendedLocalModels(m_state->modelsRecommendationFilter()).mid(0, 4);
    for (qsizetype index = 0; index < m_recommendations.size(); ++index) {
        const Recommendation &recommendation = m_recommendations[index];
        const bool installed = m_state->localModels()->installedLocalModelID(recommendation.model).has_value();
        const Row shown = row(recommendation, int(index + 1), installed, m_state->modelsApplyInProgress());
        QVariantList badges;
        for (qsizetype badge = 0; badge < shown.badges.size(); ++badge)
            badges.append(QVariantMap{{QStringLiteral("text"), shown.badges[badge]}, {QStringLiteral("colour"), shown.badgeColors[badge]}});
        m_rows.append(QVariantMap{{QStringLiteral("name"), recommendation.model.name},
                                  {QStringLiteral("family"), recommendation.model.family},
                                  {QStringLiteral("rank"), int(index + 1)},
                                  {QStringLiteral("badges"), badges},
                                  {QStringLiteral("detail"), shown.detail},
                                  {QStringLiteral("rationale"), recommendation.match.rationale},
                                  {QStringLiteral("action"), shown.action},
                                  {QStringLiteral("actionMuted"), shown.actionMuted},
                                  {QStringLiteral("enabled"), shown.enabled}});
    }
}

QVariantList LocalModelAdvisorModel::healthRows() const
{
    QVariantList rows;
    if (!m_state)
        return rows;
    for (const ModelHealthRow &row : m_state->localModels()->modelHealthRows())
        rows.append(QVariantMap{{QStringLiteral("title"), row.title},
                                {QStringLiteral("detail"), row.detail},
                                {QStringLiteral("status"), row.status},
                                {QStringLiteral("icon"), row.icon},
                                {QStringLiteral("healthy"), row.healthy}});
    return rows;
}

QStringList LocalModelAdvisorModel::workloads() const
{
    QStringList names;
    for (LocalModelWorkload workload : allWorkloads)
        names.append(rawValue(workload));
    return names;
}

// The filter's position in allWorkloads, 0 without a state. A workload absent from that array
// would give its size, one past the last valid index.
int LocalModelAdvisorModel::workloadIndex() const
{
    return m_state ? int(std::find(std::begin(allWorkloads), std::end(allWorkloads), m_state->modelsRecommendationFilter())
                         - std::begin(allWorkloads))
                   : 0;
}

bool LocalModelAdvisorModel::refreshing() const
{
    return m_state && m_state->localModels()->localModelCatalogIsRefreshing();
}

// While a refresh runs, the fixed text takes the place of the stored status.
QString LocalModelAdvisorModel::catalogLine() const
{
    if (!m_state)
        return {};
    return refreshing() ? QStringLiteral("Refreshing model catalog...") : m_state->localModels()->localModelCatalogStatus();
}

QString LocalModelAdvisorModel::hardwareLine() const
{
    return m_state ? m_state->localModels()->localModelAdvisorSummary() : QString();
}

bool LocalModelAdvisorModel::hardwareSupported() const
{
    return m_state && m_state->localModels()->detectedHardwareProfile().isAppleSilicon;
}

// Ignores an index outside the array. The list is not ranked here: the filter's change signal,
// connected in setState, does that.
void LocalModelAdvisorModel::chooseWorkload(int index)
{
    if (m_state && index >= 0 && index < int(std::size(allWorkloads)))
        m_state->setModelsRecommendationFilter(allWorkloads[index]);
}

void LocalModelAdvisorModel::refreshCatalog()
{
    if (m_state && !refreshing())
        m_state->localModels()->refreshLocalModelCatalog();
}

void LocalModelAdvisorModel::useOrDownload(int index)
{
    if (!m_state || index < 0 || index >= m_recommendations.size())
        return;
    // Checks the flag stored by the last rank(), so a call for a disabled row, such as one whose
    // model is too large, starts nothing.
    if (!m_rows[index].toMap().value(QStringLiteral("enabled")).toBool())
        return;
    m_state->selectOrDownloadLocalModel(m_recommendations[index]);
}

/*
 * Computes what the usage pill shows from one optional usage snapshot, taken from a fixed report
 * text or from the linked controller. look() works only on its arguments, the time included, while
 * current() gathers those arguments and calls it anew for each property read. setState and
 * setReport announce through the shared changed signal, so bindings read label, tone and help
 * again together.
 */
#include "modelchoice/views/OAuthUsagePillModel.h"

OAuthUsagePillModel::OAuthUsagePillModel(QObject *parent)
    : QObject(parent)
{
}

OAuthUsagePillModel::Look OAuthUsagePillModel::look(const std::optional<OAuthUsageSnapshot> &snapshot, bool loading,
                                                    const QDateTime &now)
{
    Look result;
    result.noWindows = !snapshot || snapshot->windows.isEmpty();
    // noWindows guards first(), which must not be called on an empty list. Only the first window
    // decides the tone.
    const qint64 firstUsed = result.noWindows ? 0 : snapshot->windows.first().usedPercent;
    result.label = loading ? QStringLiteral("Usage...") : snapshot ? snapshot->buttonLabel() : QStringLiteral("Usage");
    // Both limits are exclusive: 74 gives Accent, 75 and 89 give Orange, and 90 gives Red.
    result.tone = result.noWindows ? Tone::Muted : firstUsed > 89 ? Tone::Red : firstUsed > 74 ? Tone::Orange : Tone::Accent;
    result.help = snapshot ? snapshot->tooltipLabel(now) : QStringLiteral("Refresh OAuth usage");
    return result;
}

void OAuthUsagePillModel::setState(ModelsController *state)
{
    if (!m_state.relinkWithNeighbours(state, &ModelsController::neighbours))
        return;
    if (state) {
        for (auto signal : {&ModelsController::oauthUsageSnapshotChanged, &ModelsController::oauthUsageIsLoadingChanged,
                            &ModelsController::inferenceModeChanged, &ModelsController::selectedCloudAuthModeChanged,
                            &ModelsController::selectedProviderChanged, &ModelsController::openAIAuthMethodChanged})
            connect(state, signal, this, &OAuthUsagePillModel::changed);
    }
    emit stateChanged();
    emit changed();
}

void OAuthUsagePillModel::setReport(const QString &report)
{
    m_report = report;
    emit changed();
}

bool OAuthUsagePillModel::shown() const
{
    return !m_report.isEmpty() || (m_state && m_state->isOpenAIOAuthMode());
}

bool OAuthUsagePillModel::loading() const
{
    // A report is fixed text, so it never counts as loading, even while the controller runs a
    // query.
    return m_report.isEmpty() && m_state && m_state->oauthUsageIsLoading();
}

OAuthUsagePillModel::Look OAuthUsagePillModel::current() const
{
    const std::optional<OAuthUsageSnapshot> snapshot
        = !m_report.isEmpty() ? OAuthUsageSnapshot::fromJSON(m_report.toUtf8(), QStringLiteral("openai-codex"))
        : m_state          ? m_state->oauthUsageSnapshot()
                           : std::nullopt;
    return look(snapshot, loading(), QDateTime::currentDateTimeUtc());
}

void OAuthUsagePillModel::refresh()
{
    if (m_state && !loading())
        m_state->refreshOAuthUsage(true);
}

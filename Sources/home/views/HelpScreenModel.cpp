/*
 * Turns the core's runtime snapshot and health log into the texts, tint and rows of the Help
 * screen. setState links two core signals to the one changed signal, after which bindings call the
 * getters again. Without a controller the getters fall back to a checking snapshot and an empty
 * log.
 */
#include "home/views/HelpScreenModel.h"

#include "home/HelpRules.h"
#include "home/HomeDashboardRules.h"

HelpScreenModel::HelpScreenModel(QObject *parent)
    : QObject(parent)
{
}

void HelpScreenModel::setState(HomeController *state)
{
    if (!m_state.relink(state))
        return;
    // A null state connects nothing, yet both signals below still go out, so the bindings drop the
    // old controller's values.
    if (m_state) {
        connect(m_state->core(), &ApplicationCore::healthLogsChanged, this, &HelpScreenModel::changed);
        connect(m_state->core(), &ApplicationCore::runtimeSnapshotChanged, this, &HelpScreenModel::changed);
    }
    emit stateChanged();
    emit changed();
}

QStringList HelpScreenModel::tabs()
{
    QStringList raw;
    for (const HelpTab tab : HelpRules::allTabs())
        raw << rawValue(tab);
    return raw;
}

int HelpScreenModel::tabIndex(const QString &raw)
{
    const std::optional<HelpTab> tab = helpTabFromRawValue(raw);
    // The position comes from the same list that tabs() walks, so the two agree: the second tab's
    // raw value gives 1, and an unknown text gives 0.
    return tab ? int(HelpRules::allTabs().indexOf(*tab)) : 0;
}

int HelpScreenModel::guideColumns(double width)
{
    return HelpRules::guideColumns(width);
}

QString HelpScreenModel::healthTint() const
{
    return HomeDashboardRules::healthTint(m_state ? m_state->core()->runtimeSnapshot().health : RuntimeHealth::Checking);
}

QString HelpScreenModel::badge() const
{
    // The badge reads the health's own word, which is also the log's.
    return rawValue(m_state ? m_state->core()->runtimeSnapshot().health : RuntimeHealth::Checking);
}

QString HelpScreenModel::statusTitle() const
{
    return (m_state ? m_state->core()->runtimeSnapshot() : RuntimeSnapshot::checking()).statusTitle();
}

QVariantList HelpScreenModel::statusLines() const
{
    QVariantList lines;
    // The map keys are the names the view reads.
    for (const HelpRules::StatusLine &line :
         HelpRules::statusLines(m_state ? m_state->core()->runtimeSnapshot() : RuntimeSnapshot::checking()))
        lines.append(QVariantMap{{QStringLiteral("title"), line.title},
                                 {QStringLiteral("value"), line.value},
                                 {QStringLiteral("ok"), line.ok}});
    return lines;
}

QString HelpScreenModel::logText() const
{
    const QString log = m_state ? m_state->core()->healthLogs() : QString();
    return log.isEmpty() ? QStringLiteral("No diagnostic run yet.") : log;
}

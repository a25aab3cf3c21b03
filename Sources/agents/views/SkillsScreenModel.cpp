/*
 * Computes the Skills screen's counts, titles and empty texts from a linked SkillsController and
 * hands the user's choices back to it. Counts are cached and renewed when a list resets, while the
 * texts are read from the controller each time and announced through changed(). A filter is an
 * index on the screen and a text in the controller, with filters() as the table between them.
 */
#include "agents/views/SkillsScreenModel.h"

SkillsScreenModel::SkillsScreenModel(QObject *parent)
    : QObject(parent)
{
}

void SkillsScreenModel::setState(SkillsController *state)
{
    if (!m_state.relink(state))
        return;
    if (m_state) {
        SkillsController *linked = m_state.get();
        // The visible list is left out on purpose: the counts cover all installed skills, whatever
        // the filter hides.
        for (QAbstractItemModel *list : {static_cast<QAbstractItemModel *>(linked->installedSkillsModel()),
                                         static_cast<QAbstractItemModel *>(linked->clawHubSkillsModel())})
            connect(list, &QAbstractItemModel::modelReset, this, &SkillsScreenModel::updateCounts);
        for (auto signal : {&SkillsController::skillsCatalogFilterChanged, &SkillsController::skillsIsLoadingChanged,
                            &SkillsController::skillsSearchQueryChanged})
            connect(linked, signal, this, &SkillsScreenModel::changed);
    }
    updateCounts();
    emit stateChanged();
    emit changed();
}

void SkillsScreenModel::updateCounts()
{
    m_counts = m_state ? SkillScreenRules::counts(m_state->installedSkills(), int(m_state->clawHubSkills().size()))
                       : SkillScreenRules::Counts();
    emit countsChanged();
}

QStringList SkillsScreenModel::filters()
{
    // The order fixes the indexes used by filterIndex() and chooseFilter(), so 2 means "Needs
    // setup". The first text is also the controller's starting filter.
    return {QStringLiteral("Installed"), QStringLiteral("Ready"), QStringLiteral("Needs setup"), QStringLiteral("Broken")};
}

int SkillsScreenModel::filterIndex() const
{
    // Gives -1 when the controller holds a filter text that is not in the list.
    return m_state ? int(filters().indexOf(m_state->skillsCatalogFilter())) : 0;
}

QString SkillsScreenModel::installedTitle() const
{
    return SkillScreenRules::installedTitle(m_state ? m_state->skillsCatalogFilter() : filters().first());
}

QString SkillsScreenModel::installedEmptyText() const
{
    return SkillScreenRules::installedEmptyText(m_state && m_state->skillsIsLoading());
}

QString SkillsScreenModel::clawHubEmptyText() const
{
    return SkillScreenRules::clawHubEmptyText(m_state ? m_state->skillsSearchQuery() : QString());
}

bool SkillsScreenModel::searchEnabled() const
{
    return m_state && SkillScreenRules::searchButtonEnabled(m_state->skillsSearchQuery());
}

QVariantList SkillsScreenModel::badges(bool clawHubOrigin, bool active, bool disabled, bool eligible, bool installPanel) const
{
    QVariantList list;
    for (const SkillScreenRules::Badge &badge : SkillScreenRules::badges(clawHubOrigin, active, disabled, eligible, installPanel))
        list << badge.toVariant();
    return list;
}

void SkillsScreenModel::chooseFilter(int index)
{
    if (m_state && index >= 0 && index < filters().size())
        m_state->setSkillsCatalogFilter(filters().at(index));
}

void SkillsScreenModel::submitSearch()
{
    if (m_state)
        m_state->searchClawHubSkills();
}

void SkillsScreenModel::searchPressed()
{
    // searchEnabled() is false without a controller, so the pointer needs no check of its own
    // here.
    if (searchEnabled())
        m_state->searchClawHubSkills();
}

void SkillsScreenModel::shown()
{
    // Emptiness is the test, so an agent without skills is asked again on each visit; the
    // controller ignores the call while a refresh runs.
    if (m_state && m_state->installedSkills().isEmpty())
        m_state->refreshSkills();
}

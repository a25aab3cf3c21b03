/*
 * Turns the updates controller's snapshot into values QML can bind to and passes the screen's
 * button presses back to the controller. Nothing is cached: each getter takes a new snapshot
 * through inputs(), lets UpdateScreenRules derive the result and, for lists, copies it into maps.
 * A single signal, changed(), makes QML read all the derived properties again, so it has to fire
 * for every input the rules use. Without a controller the getters work from default inputs and the
 * buttons do nothing.
 */
#include "updates/views/UpdatesScreenModel.h"

namespace {

using UpdateCardKind = UpdateScreenRules::CardKind;

} // namespace

UpdatesScreenModel::UpdatesScreenModel(QObject *parent)
    : QObject(parent)
{
}

// The list must name the change signal of each controller field that updateScreenInputs() copies.
// The download address is left out because the snapshot does not carry it. When relink() returns
// false, neither signal below is emitted.
void UpdatesScreenModel::setState(UpdatesController *state)
{
    // The controller forwards what else its inputs read (the core's run flag, gateway status,
    // installed version and chat turn, the model switch), so that a replaced controller no longer reaches this model.
    if (!m_state.relink(state,
                        {&UpdatesController::openclawLatestVersionChanged,
                         &UpdatesController::openclawUpdateStatusChanged, &UpdatesController::brewVersionChanged,
                         &UpdatesController::nodeVersionChanged, &UpdatesController::lmStudioVersionChanged,
                         &UpdatesController::brewUpToDateChanged, &UpdatesController::nodeUpToDateChanged,
                         &UpdatesController::lmStudioUpToDateChanged, &UpdatesController::installerCurrentVersionChanged,
                         &UpdatesController::installerBuildNumberChanged, &UpdatesController::installerLatestVersionChanged,
                         &UpdatesController::installerLatestBuildChanged, &UpdatesController::installerUpdateStatusChanged,
                         &UpdatesController::installerExpectedSHA256Changed, &UpdatesController::screenInputsChanged},
                        this, &UpdatesScreenModel::changed))
        return;
    emit stateChanged();
    // The derived properties notify through changed() alone, so without this they would go on
    // showing the previous controller's values.
    emit changed();
}

UpdateScreenRules::Inputs UpdatesScreenModel::inputs() const
{
    // Default inputs stand in while no controller is set, which spares the getters a null check of
    // their own.
    return m_state ? m_state->updateScreenInputs() : UpdateScreenRules::Inputs{};
}

// The keys are the names QML reads. The compiler does not check them: after a rename on one side
// only, QML gets undefined.
QVariantList UpdatesScreenModel::safetyRows() const
{
    QVariantList rows;
    for (const UpdateScreenRules::SafetyRow &row : UpdateScreenRules::safetyRows(inputs()))
        rows.append(QVariantMap{{QStringLiteral("title"), row.title},
                                {QStringLiteral("ok"), row.ok},
                                {QStringLiteral("detail"), row.detail}});
    return rows;
}

// The maps carry no card kind, while runCard() reads its number as one. The order of this list is
// therefore the only link between a card and its action, and it has to match the values of
// CardKind.
QVariantList UpdatesScreenModel::cards() const
{
    QVariantList cards;
    for (const UpdateScreenRules::Card &card : UpdateScreenRules::cards(inputs()))
        cards.append(QVariantMap{{QStringLiteral("icon"), card.icon},
                                 {QStringLiteral("title"), card.title},
                                 {QStringLiteral("detail"), card.detail},
                                 {QStringLiteral("status"), card.status},
                                 {QStringLiteral("primary"), card.primary},
                                 {QStringLiteral("caption"), card.caption},
                                 {QStringLiteral("enabled"), card.enabled}});
    return cards;
}

// Flattens the nested row state into the row's own map, so QML reads "tint" and not "state.tint".
// The installed version is given twice, as it is and as the finished line to display, with the
// line's colour worked out from both state and version.
QVariantList UpdatesScreenModel::versionRows() const
{
    QVariantList rows;
    for (const UpdateScreenRules::VersionRow &row : UpdateScreenRules::versionRows(inputs()))
        rows.append(QVariantMap{{QStringLiteral("name"), row.name},
                                {QStringLiteral("installed"), row.installed},
                                {QStringLiteral("target"), row.target},
                                {QStringLiteral("installedKnown"), row.state.installedKnown},
                                {QStringLiteral("installedLine"), UpdateScreenRules::installedLine(row.installed)},
                                {QStringLiteral("installedTint"), UpdateScreenRules::installedLineTint(row.state, row.installed)},
                                {QStringLiteral("symbol"), row.state.symbol},
                                {QStringLiteral("tint"), row.state.tint},
                                {QStringLiteral("tintOpacity"), row.state.tintOpacity},
                                {QStringLiteral("status"), row.state.status}});
    return rows;
}

// Takes its own snapshot, separate from that of cards() and versionRows(); the three lists agree
// because changed() has QML read them all again.
QVariantList UpdatesScreenModel::planRows() const
{
    QVariantList rows;
    for (const UpdateScreenRules::PlanRow &row : UpdateScreenRules::planRows(inputs()))
        rows.append(QVariantMap{{QStringLiteral("title"), row.title},
                                {QStringLiteral("detail"), row.detail},
                                {QStringLiteral("status"), row.status},
                                {QStringLiteral("tint"), row.tint},
                                {QStringLiteral("symbol"), row.symbol}});
    return rows;
}

void UpdatesScreenModel::updateAll()
{
    if (m_state)
        m_state->updateAll();
}

// Returns before any result is known; new versions reach the screen later, as field changes that
// emit changed().
void UpdatesScreenModel::check()
{
    if (m_state)
        m_state->refreshVersions();
}

void UpdatesScreenModel::back()
{
    // The model has no navigation of its own, so the screen change goes through the core that the
    // controller exposes.
    if (m_state)
        m_state->core()->setScreen(Navigation::Screen::Home);
}

void UpdatesScreenModel::runCard(int index)
{
    if (!m_state)
        return;
    // A number that matches no case, such as -1, falls through and does nothing. With no default
    // branch, compilers that check switches over enums can point out a newly added kind that has
    // no action here.
    switch (UpdateCardKind(index)) {
    case UpdateCardKind::App:
        m_state->startPendingInstallerUpdate();
        return;
    case UpdateCardKind::OpenClaw:
        m_state->updateOpenClawRuntime();
        return;
    case UpdateCardKind::Maintenance:
        m_state->updateDependenciesOnly();
        return;
    }
}

/*
 * Feeds the Models screen from the linked controller, its local models and the core's runtime
 * snapshot, and passes the user's choices back to them. Signals connected in setState rebuild the
 * three picker lists and then emit changed, on which the views read the getters again. The getters
 * compute from the controller when called and fall back to fixed values while none is linked.
 * Texts, icons and statuses mostly come from ModelsScreenRules. Refreshing, switching mode,
 * following up a sign-in pick and opening the dashboard go through actions(), which setActions can
 * replace; the other controls call the controller directly.
 */
#include "modelchoice/views/ModelsScreenModel.h"

#include "core/ApplicationCore.h"
#include "modelchoice/views/ModelsScreenRules.h"

namespace {

QVariantMap rowMap(const ModelsScreenRules::ModelRow &row)
{
    return {{QStringLiteral("title"), row.title},
            {QStringLiteral("subtitle"), row.subtitle},
            {QStringLiteral("icon"), row.icon},
            {QStringLiteral("status"), row.status}};
}

} // namespace

ModelsScreenModel::ModelsScreenModel(QObject *parent)
    : QObject(parent)
{
}

void ModelsScreenModel::setState(ModelsController *state)
{
    // On false the call ends here, with nothing connected and no signal emitted.
    if (!m_state.relinkWithNeighbours(state, &ModelsController::neighbours))
        return;
    if (m_state) {
        // The lists are rebuilt before changed goes out, because cloudIndex, oauthIndex and
        // localIndex look the selection up in them. In the other order the views would read
        // positions from the old lists.
        const auto update = [this] {
            updateChoices();
            emit changed();
        };
        // A braced list in a range-for needs one common type, so each signal here must have the
        // same class and parameters; one that differs needs its own connect.
        for (auto signal : {&ModelsController::selectedChatModelChanged, &ModelsController::inferenceModeChanged, &ModelsController::selectedOpenRouterModelChanged,
                            &ModelsController::openRouterModelsLiveChanged, &ModelsController::oauthModelsLiveChanged,
                            &ModelsController::cloudProviderAuthConfiguredChanged,
                            &ModelsController::selectedCloudAuthModeChanged,
                            &ModelsController::selectedOAuthProviderChanged,
                            &ModelsController::modelsApplyInProgressChanged,
                            &ModelsController::modelsApplyStatusChanged})
            connect(m_state.get(), signal, this, update);
        for (auto signal : {&LocalModelsController::localLMStudioModelsChanged,
                            &LocalModelsController::selectedLocalLMStudioModelChanged,
                            &LocalModelsController::activeLocalLMStudioModelChanged,
                            &LocalModelsController::selectedModelChanged,
                            &LocalModelsController::recommendationChanged})
            connect(m_state->localModels(), signal, this, update);
        connect(m_state.get(), &ModelsController::openclawInstalledVersionChanged, this, update);
        for (auto signal : {&ApplicationCore::runtimeSnapshotChanged, &ApplicationCore::currentModelChanged})
            connect(m_state->core(), signal, this, update);
    }
    // Also runs when the controller was unlinked: the cloud and sign-in pickers are then emptied,
    // and the views drop to the fallback values.
    updateChoices();
    emit stateChanged();
    emit changed();
}

void ModelsScreenModel::setActions(Actions actions)
{
    // Replaces the default actions as a whole; a member left empty isn't filled in from them. The
    // refresh steps, selectMode and chatModelChosen are called without a check, so each must hold
    // a function. Only openDashboard may be empty.
    m_actions = std::move(actions);
}

ModelsScreenModel::Actions ModelsScreenModel::actions() const
{
    // Actions that were set win even when no controller is linked.
    if (m_actions)
        return *m_actions;
    ModelsController *state = m_state.get();
    // Does nothing when run, but the two middle functions are real, so callers can invoke them
    // without testing. The empty last one still leads openDashboard() to its signal.
    if (!state)
        return {{}, [](InferenceMode) {}, [] {}, {}};
    // The lambdas hold the bare controller pointer. The result is built anew for each call and
    // must be run at once, as the callers here do, not stored beyond the controller's life.
    return {{// What the chat runs on first; the OpenRouter list, LM Studio's models, the snapshot and
             // the catalog follow.
             [state] { state->refreshOpenClawChatInfo(); },
             [state] { state->refreshOpenRouterModels(); },
             [state] { state->localModels()->refreshLocalLMStudioModels(); },
             [state] { state->core()->refreshRuntimeSnapshot(); },
             [state] { state->localModels()->refreshLocalModelCatalog(); }},
            [state](InferenceMode mode) { state->selectInferenceModeFromUser(mode); },
            // A sign-in pick is the chat's model pick: the sign-in is checked and the model applied.
            [state] { state->handleChatModelSelectionChanged(false); },
            {}};
}

void ModelsScreenModel::updateChoices()
{
    // Without a controller the local picker still goes through localModelChoices, so it shows the
    // same entries as with a controller that lists no models.
    if (!m_state) {
        m_cloudChoices.setChoices({});
        m_oauthChoices.setChoices({});
        m_localChoices.setChoices(ModelChoiceModel::localModelChoices({}));
        return;
    }
    m_cloudChoices.setChoices(m_state->openRouterModelChoices());
    // The chat's choices hold the whole OpenRouter catalog outside sign-in; only the OAuth mode
    // shows sign-in models.
    m_oauthChoices.setChoices(m_state->inferenceMode() == InferenceMode::OAuth
                                  ? ModelsScreenRules::oauthModelChoices(m_state->availableChatModels())
                                  : QList<OpenRouterModel>());
    m_localChoices.setChoices(ModelChoiceModel::localModelChoices(m_state->localModels()->localLMStudioModels()));
}

QString ModelsScreenModel::activeModel() const
{
    return m_state ? m_state->core()->runtimeSnapshot().modelID : QString();
}

QString ModelsScreenModel::routeText() const
{
    // Without a controller the route counts as Unavailable, for which routeIcon() below gives the
    // cloud.
    return rawValue(m_state ? m_state->core()->runtimeSnapshot().route : RuntimeRoute::Unavailable);
}

QString ModelsScreenModel::routeIcon() const
{
    return ModelsScreenRules::routeIcon(m_state ? m_state->core()->runtimeSnapshot().route : RuntimeRoute::Unavailable);
}

QString ModelsScreenModel::authLabel() const
{
    return m_state ? m_state->core()->runtimeSnapshot().authLabel : QString();
}

int ModelsScreenModel::localModelCount() const
{
    return m_state ? int(m_state->localModels()->localLMStudioModels().size()) : 0;
}

int ModelsScreenModel::mode() const
{
    return int(m_state ? m_state->inferenceMode() : InferenceMode::Cloud);
}

int ModelsScreenModel::cloudIndex() const
{
    return m_state ? m_cloudChoices.indexOf(m_state->selectedOpenRouterModel()) : -1;
}

int ModelsScreenModel::oauthIndex() const
{
    // Looks up the chat's model, not a separate sign-in selection. Outside the OAuth mode the list
    // is empty, so there is no row to find.
    return m_state ? m_oauthChoices.indexOf(m_state->selectedChatModel()) : -1;
}

int ModelsScreenModel::localIndex() const
{
    return m_state ? m_localChoices.indexOf(m_state->localModels()->selectedLocalLMStudioModel()) : -1;
}

QVariantMap ModelsScreenModel::modeRow() const
{
    // A default selection is in cloud mode with nothing chosen and no authentication, so the row
    // reads "No cloud model selected" and "Needs auth".
    if (!m_state)
        return rowMap(ModelsScreenRules::modeRow({}));
    // The values are matched to SelectionState's members by position. The three model names have
    // the same type, so swapping two would compile and show the wrong name.
    return rowMap(ModelsScreenRules::modeRow({m_state->inferenceMode(), m_state->selectedOAuthModelIdentifier(),
                                              m_state->selectedOpenRouterModel(), m_state->localModels()->selectedLocalLMStudioModel(),
                                              m_state->cloudProviderAuthConfigured(),
                                              !m_state->localModels()->localLMStudioModels().isEmpty()}));
}

QString ModelsScreenModel::catalogLine() const
{
    // Only a live list is announced. The built-in list that inventory() falls back to gives no
    // line here.
    if (!m_state || m_state->inferenceMode() != InferenceMode::Cloud || m_state->openRouterModelsLive().isEmpty())
        return {};
    return QStringLiteral("OpenRouter catalog: %1 models").arg(m_state->openRouterModelsLive().size());
}

bool ModelsScreenModel::applyEnabled() const
{
    // The local selection goes before the cloud one; both are strings, so the compiler wouldn't
    // notice a swap.
    return m_state
        && !ModelsScreenRules::applyDisabled(m_state->inferenceMode(), m_state->modelsApplyInProgress(),
                                             m_state->localModels()->selectedLocalLMStudioModel(), m_state->selectedOpenRouterModel());
}

QString ModelsScreenModel::applyLabel() const
{
    // && binds tighter than ?:, so a missing controller gives the second text.
    return m_state && m_state->modelsApplyInProgress() ? QStringLiteral("Applying...") : QStringLiteral("Apply selected model");
}

QString ModelsScreenModel::applyStatus() const
{
    return m_state ? m_state->modelsApplyStatus() : QString();
}

QVariantList ModelsScreenModel::currentRows() const
{
    // The defaults serve when no controller is linked: the health is then Checking, and the models
    // read as not selected or not loaded.
    ModelsScreenRules::CurrentState current;
    if (m_state) {
        // Filled by position in the member order of CurrentState, so a member added in the middle
        // there needs its value at the same place here.
        current = {m_state->core()->runtimeSnapshot().health,        m_state->openClawChatModelLabel(),
                   m_state->selectedOpenRouterModel(),        m_state->cloudProviderAuthConfigured(),
                   m_state->localModels()->selectedLocalLMStudioModel(),     !m_state->localModels()->localLMStudioModels().isEmpty(),
                   m_state->localModels()->activeLocalLMStudioModel()};
    }
    QVariantList rows;
    for (const ModelsScreenRules::ModelRow &row : ModelsScreenRules::currentRows(current))
        rows.append(rowMap(row));
    return rows;
}

QVariantMap ModelsScreenModel::inventory() const
{
    // The sign-in list was already narrowed in updateChoices(). inventory() applies the same
    // prefix filter again, which drops nothing further.
    const ModelsScreenRules::Inventory list
        = m_state ? ModelsScreenRules::inventory(m_state->inferenceMode(), m_oauthChoices.choices(),
                                                 m_state->openRouterModelsLive(), ModelsController::openRouterModels(),
                                                 m_state->localModels()->localLMStudioModels())
                  : ModelsScreenRules::Inventory{};
    return {{QStringLiteral("title"), list.title},
            {QStringLiteral("icon"), list.icon},
            {QStringLiteral("count"), list.count},
            {QStringLiteral("rows"), list.rows},
            {QStringLiteral("emptyText"), list.emptyText}};
}

QString ModelsScreenModel::decisionUpdateDetail() const
{
    return ModelsScreenRules::decisionUpdateDetail(m_state ? m_state->openclawInstalledVersion() : QString());
}

void ModelsScreenModel::refresh()
{
    // Looping over a member of the returned temporary keeps the whole temporary alive until the
    // loop ends. The steps are started in list order.
    for (const std::function<void()> &step : actions().refresh)
        step();
}

void ModelsScreenModel::chooseMode(int mode)
{
    // The check relies on Cloud being the lowest and Local the highest enumerator. A number
    // outside that range, such as -1, is dropped before the cast.
    if (mode < int(InferenceMode::Cloud) || mode > int(InferenceMode::Local))
        return;
    actions().selectMode(InferenceMode(mode));
}

void ModelsScreenModel::chooseCloudModel(int row)
{
    // Stores the pick in the controller and runs no action of its own afterwards, unlike
    // chooseOAuthModel().
    if (m_state && row >= 0 && row < m_cloudChoices.rowCount())
        m_state->setSelectedOpenRouterModel(m_cloudChoices.idAt(row));
}

void ModelsScreenModel::chooseLocalModel(int row)
{
    if (m_state && row >= 0 && row < m_localChoices.rowCount())
        m_state->localModels()->setSelectedLocalLMStudioModel(m_localChoices.idAt(row));
}

void ModelsScreenModel::chooseOAuthModel(int row)
{
    if (!m_state || row < 0 || row >= m_oauthChoices.rowCount())
        return;
    // The pick must be stored first: chatModelChosen is given no model, so what it starts can only
    // find it in the controller.
    m_state->setSelectedChatModel(m_oauthChoices.idAt(row));
    actions().chatModelChosen();
}

void ModelsScreenModel::oauthPickerShown()
{
    if (!m_state)
        return;
    // The callback may come after the controller is gone; QPointer is then null and the callback
    // stops. It doesn't capture this, so it doesn't depend on the screen model still existing.
    QPointer<ModelsController> state = m_state.get();
    state->refreshOAuthAuthStatus([state](bool) {
        if (!state)
            return;
        // The callback's own result is ignored; the controller's configured flag decides between
        // listing the models and asking for a login.
        if (state->cloudProviderAuthConfigured())
            state->refreshOAuthModels();
        else
            state->setOauthSetupStatus(QStringLiteral("OAuth login required"));
    });
}

void ModelsScreenModel::refreshOAuthModels()
{
    if (!m_state)
        return;
    QPointer<ModelsController> state = m_state.get();
    // Here the callback's result does decide: the models are listed only when it reports a sign-in
    // and the controller still exists.
    state->requireOAuthAuthBeforeBackendUse(QStringLiteral("OAuth login required before refreshing OAuth models."),
                                            [state](bool signedIn) {
                                                if (state && signedIn)
                                                    state->refreshOAuthModels();
                                            });
}

void ModelsScreenModel::scanModels()
{
    if (!m_state)
        return;
    // Two of the default refresh steps, called directly on the controller, so actions set through
    // setActions don't replace them.
    m_state->refreshOpenRouterModels();
    m_state->localModels()->refreshLocalLMStudioModels();
}

void ModelsScreenModel::openDashboard()
{
    // The default actions leave this function empty, so the signal is the usual path, with or
    // without a controller.
    if (const std::function<void()> open = actions().openDashboard)
        open();
    else
        emit dashboardRequested();
}

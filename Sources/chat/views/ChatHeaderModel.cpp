/*
 * Gathers what the chat header displays from three controllers and passes the user's picks back to
 * them. Each setter relinks its controller, rebuilds both choice lists and then emits the signals
 * that make the properties be read again. Three notifications are kept apart: general changes, the
 * switch between local and cloud header, and the context gauge. Any controller may be absent, in
 * which case the getters fall back to empty or neutral values. User actions check their conditions
 * again before calling a controller.
 */
#include "chat/views/ChatHeaderModel.h"

#include "chat/views/ChatScreenRules.h"

ChatHeaderModel::ChatHeaderModel(QObject *parent)
    : QObject(parent)
{
    // Fills the lists once without any controller, so both pickers have a defined state before the
    // first setter runs.
    updateChoices();
}

void ChatHeaderModel::setState(ChatController *state)
{
    // The core is the chat's neighbour, not its child: the previous one's connections go as well.
    if (!m_state.relinkWithNeighbours(state, [](ChatController &chat) { return QList<QObject *>{chat.core()}; }))
        return;
    if (m_state) {
        connect(m_state.get(), &ChatController::chatStatusChanged, this, &ChatHeaderModel::updateChoicesAndAnnounce);
        // The core's model change is connected twice: here for labels and choices, and below for
        // the gauge, which listens to contextChanged only.
        connect(m_state->core(), &ApplicationCore::currentModelChanged, this, &ChatHeaderModel::updateChoicesAndAnnounce);
        // The estimate follows the conversation, the input, the memory and the model.
        for (auto signal : {&ChatController::chatSessionsChanged, &ChatController::selectedChatSessionIDChanged,
                            &ChatController::chatInputChanged, &ChatController::chatMemoryEnabledChanged,
                            &ChatController::chatProjectMemoriesChanged, &ChatController::chatSavedNotesChanged,
                            &ChatController::chatProjectsChanged})
            connect(m_state.get(), signal, this, &ChatHeaderModel::contextChanged);
        connect(m_state->core(), &ApplicationCore::currentModelChanged, this, &ChatHeaderModel::contextChanged);
    }
    // This also runs when the state was set to null, so that the properties return to their
    // fallbacks. The lists are rebuilt before changed() because the index properties look up their
    // row in them.
    updateChoices();
    emit stateChanged();
    emit changed();
    emit contextChanged();
}

void ChatHeaderModel::setModels(ModelsController *models)
{
    if (!m_models.relink(models, {&ModelsController::inferenceModeChanged,
                                 &ModelsController::openRouterModelsLiveChanged,
                                 &ModelsController::oauthModelsLiveChanged,
                                 &ModelsController::selectedOpenRouterModelChanged,
                                 &ModelsController::selectedCloudAuthModeChanged,
                                 &ModelsController::selectedChatModelChanged,
                                 &ModelsController::selectedChatResponseModeChanged,
                                 &ModelsController::openClawChatModelLabelChanged},
                         this, &ChatHeaderModel::updateChoicesAndAnnounce))
        return;
    if (m_models) {
        // The estimate follows the model as well.
        for (auto signal : {&ModelsController::inferenceModeChanged, &ModelsController::selectedChatModelChanged})
            connect(m_models.get(), signal, this, &ChatHeaderModel::contextChanged);
        // The inference mode drives three notifications: the general one through relink, the gauge
        // above, and here the header's form.
        connect(m_models.get(), &ModelsController::inferenceModeChanged, this, &ChatHeaderModel::localHeaderChanged);
    }
    // The lists must be ready before localHeaderChanged, since the form that then loads reads its
    // picker entries from them.
    updateChoices();
    emit modelsChanged();
    emit localHeaderChanged();
    emit changed();
    emit contextChanged();
}

void ChatHeaderModel::setLocalModels(LocalModelsController *localModels)
{
    if (!m_localModels.relink(localModels, {&LocalModelsController::activeLocalLMStudioModelChanged,
                                           &LocalModelsController::localLMStudioModelsChanged,
                                           &LocalModelsController::selectedLocalLMStudioModelChanged,
                                           &LocalModelsController::localLMStudioSetupInProgressChanged,
                                           &LocalModelsController::localLMStudioRepairInProgressChanged},
                              this, &ChatHeaderModel::updateChoicesAndAnnounce))
        return;
    if (m_localModels) {
        // The context size matters to the gauge only, so its signal is missing from the list given
        // to relink and rebuilds no choices.
        for (auto signal : {&LocalModelsController::activeLocalLMStudioModelChanged,
                            &LocalModelsController::activeLocalLMStudioContextChanged})
            connect(m_localModels.get(), signal, this, &ChatHeaderModel::contextChanged);
    }
    updateChoices();
    emit localModelsChanged();
    emit changed();
    emit contextChanged();
}

void ChatHeaderModel::setActions(Actions actions)
{
    m_actions = std::move(actions);
}

ChatHeaderModel::Actions ChatHeaderModel::actions() const
{
    // A set given through setActions replaces the defaults as a whole. Its functions are called
    // without a test, and calling an empty std::function throws, so all three must be filled.
    if (m_actions)
        return *m_actions;
    ModelsController *models = m_models.get();
    // Without a models controller the actions do nothing, which lets callers invoke them
    // unchecked.
    if (!models)
        return {[] {}, [] {}, [] {}};
    // The lambdas hold the plain pointer, so the returned set is meant to be called at once and
    // not stored beyond the controller's life.
    return {[models] { models->reconcileSelectedChatModelForCurrentMode(); },
            [models] { models->handleChatModelSelectionChanged(false); },
            [models] {
                models->refreshOpenClawChatInfo();
                models->refreshOAuthUsage(false);
            }};
}

void ChatHeaderModel::updateChoices()
{
    // A missing controller yields an empty list instead of leaving the previous one's entries in
    // the picker.
    m_chatModelChoices.setChoices(m_models ? m_models->availableChatModels() : QList<OpenRouterModel>());
    m_localChoices.setChoices(ModelChoiceModel::localModelChoices(m_localModels ? m_localModels->localLMStudioModels() : QStringList()));
}

bool ChatHeaderModel::localHeader() const
{
    // Reads the selected mode, while modeText reads the mode of the next turn, so the two can
    // differ.
    return m_models && m_models->inferenceMode() == InferenceMode::Local;
}

// What a turn sent now would use, by the name every screen gives it: a choice made on the Models
// screen and not yet applied shows as the model it chose, not beside the one still configured.
QString ChatHeaderModel::modeText() const
{
    return m_models ? ModelsController::rawValue(m_models->chatTurnInferenceMode()) : QString();
}

QString ChatHeaderModel::modelLabel() const
{
    if (!m_models)
        return {};
    const QString turn = m_models->chatTurnModel();
    // An empty turn model names no particular model, so the label kept by the models controller is
    // shown instead.
    return turn.isEmpty() ? m_models->openClawChatModelLabel() : m_models->modelDisplayName(turn);
}

QString ChatHeaderModel::statusText() const
{
    return m_state ? m_state->chatStatus() : QString();
}

QString ChatHeaderModel::statusIcon() const
{
    return ChatScreenRules::statusIcon(statusText());
}

QString ChatHeaderModel::statusColorRole() const
{
    return ChatScreenRules::statusColorRole(statusText());
}

bool ChatHeaderModel::offersOpenClawInstall() const
{
    // The offer depends on the exact status text, so it disappears as soon as any other status
    // replaces that one.
    return m_state && m_state->chatStatus() == ChatController::openClawMissingChatStatus();
}

void ChatHeaderModel::openInstall()
{
    if (m_state)
        m_state->core()->setScreen(ApplicationCore::Screen::Options);
}

int ChatHeaderModel::chatModelIndex() const
{
    return m_models ? m_chatModelChoices.indexOf(m_models->selectedChatModel()) : -1;
}

int ChatHeaderModel::localIndex() const
{
    return m_localModels ? m_localChoices.indexOf(m_localModels->selectedLocalLMStudioModel()) : -1;
}

bool ChatHeaderModel::autoSetupEnabled() const
{
    // The order matters: lmStudioButtonsEnabled has already established that m_localModels is set
    // before it is dereferenced here.
    return lmStudioButtonsEnabled() && !m_localModels->selectedLocalLMStudioModel().isEmpty();
}

bool ChatHeaderModel::lmStudioButtonsEnabled() const
{
    // Both controllers are required because scan calls the local one while autoSetup and repair
    // call the other. A running setup or repair blocks all three buttons.
    return m_models && m_localModels && !m_localModels->localLMStudioSetupInProgress()
           && !m_localModels->localLMStudioRepairInProgress();
}

void ChatHeaderModel::screenShown()
{
    actions().screenShown();
}

void ChatHeaderModel::chatModelPickerShown()
{
    actions().reconcileChatModel();
}

void ChatHeaderModel::chooseChatModel(int row)
{
    if (!m_models || row < 0 || row >= m_chatModelChoices.rowCount())
        return;
    // The selection is stored first, because applying is given no model and has to work from the
    // stored one.
    m_models->setSelectedChatModel(m_chatModelChoices.idAt(row));
    actions().applyChatModel();
}

void ChatHeaderModel::chooseLocalModel(int row)
{
    if (!m_models || !m_localModels || row < 0 || row >= m_localChoices.rowCount())
        return;
    // The key is copied before the selection changes: that change can rebuild m_localChoices,
    // after which the row might stand for another entry.
    const QString key = m_localChoices.idAt(row);
    m_localModels->setSelectedLocalLMStudioModel(key);
    // The local header shows no other model picker: the chat sends to the model chosen here (the
    // send sets it up when LM Studio has not loaded it), and nothing outside changes until then.
    if (!key.isEmpty())
        m_models->setSelectedChatModel(QStringLiteral("lmstudio/") + key);
}

void ChatHeaderModel::autoSetup()
{
    // The condition is tested again here because QML can call the method whatever state the button
    // is in.
    if (autoSetupEnabled())
        m_models->autoSetupSelectedLocalLMStudioModel();
}

void ChatHeaderModel::scan()
{
    // Unlike autoSetup, this needs no selected model, so a scan can fill a list that is still
    // empty.
    if (lmStudioButtonsEnabled())
        m_localModels->refreshLocalLMStudioModels();
}

void ChatHeaderModel::repair()
{
    if (lmStudioButtonsEnabled())
        m_models->repairLMStudioRuntimeFromChat();
}

QString ChatHeaderModel::contextLabel() const
{
    return m_state ? m_state->chatContextUsage().label() : QString();
}

QString ChatHeaderModel::contextColorRole() const
{
    // Without a chat the rule is asked with zero tokens of a zero maximum, so it has to accept a
    // maximum of 0.
    if (!m_state)
        return ChatScreenRules::contextBarColorRole(0, 0);
    const ChatContextUsage usage = m_state->chatContextUsage();
    return ChatScreenRules::contextBarColorRole(double(usage.usedTokens), double(usage.maxTokens));
}

double ChatHeaderModel::contextFillWidth() const
{
    constexpr double gaugeWidth = 92;
    if (!m_state)
        return ChatScreenRules::contextBarFillWidth(0, 0, gaugeWidth);
    // The usage is taken once, so both numbers come from the same estimate.
    const ChatContextUsage usage = m_state->chatContextUsage();
    return ChatScreenRules::contextBarFillWidth(double(usage.usedTokens), double(usage.maxTokens), gaugeWidth);
}

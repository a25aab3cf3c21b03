#include "chat/views/ChatHeaderModel.h"

#include "chat/views/ChatScreenRules.h"

ChatHeaderModel::ChatHeaderModel(QObject *parent)
    : QObject(parent)
{
    updateChoices();
}

void ChatHeaderModel::setState(InstallerViewModel *state)
{
    if (!m_state.relink(state))
        return;
    if (m_state) {
        connect(m_state->chat(), &ChatController::chatStatusChanged, this, &ChatHeaderModel::updateChoicesAndAnnounce);
        connect(m_state.get(), &InstallerViewModel::selectedChatModelChanged, this, &ChatHeaderModel::updateChoicesAndAnnounce);
        for (auto signal : {&ModelsController::inferenceModeChanged, &ModelsController::openRouterModelsLiveChanged,
                            &ModelsController::oauthModelsLiveChanged,
                            &ModelsController::selectedOpenRouterModelChanged,
                            &ModelsController::selectedCloudAuthModeChanged})
            connect(m_state->models(), signal, this, &ChatHeaderModel::updateChoicesAndAnnounce);
        for (auto signal : {&LocalModelsController::activeLocalLMStudioModelChanged,
                            &LocalModelsController::localLMStudioModelsChanged,
                            &LocalModelsController::selectedLocalLMStudioModelChanged,
                            &LocalModelsController::localLMStudioSetupInProgressChanged,
                            &LocalModelsController::localLMStudioRepairInProgressChanged})
            connect(m_state->localModels(), signal, this, &ChatHeaderModel::updateChoicesAndAnnounce);
        connect(m_state->core(), &ApplicationCore::currentModelChanged, this, &ChatHeaderModel::updateChoicesAndAnnounce);
        // The estimate follows the conversation, the input, the memory and the model.
        for (auto signal : {&ChatController::chatSessionsChanged, &ChatController::selectedChatSessionIDChanged,
                            &ChatController::chatInputChanged, &ChatController::chatMemoryEnabledChanged,
                            &ChatController::chatProjectMemoriesChanged, &ChatController::chatSavedNotesChanged,
                            &ChatController::chatProjectsChanged})
            connect(m_state->chat(), signal, this, &ChatHeaderModel::contextChanged);
        connect(m_state.get(), &InstallerViewModel::selectedChatModelChanged, this, &ChatHeaderModel::contextChanged);
        connect(m_state->models(), &ModelsController::inferenceModeChanged, this, &ChatHeaderModel::contextChanged);
        for (auto signal : {&LocalModelsController::activeLocalLMStudioModelChanged,
                            &LocalModelsController::activeLocalLMStudioContextChanged})
            connect(m_state->localModels(), signal, this, &ChatHeaderModel::contextChanged);
        connect(m_state->core(), &ApplicationCore::currentModelChanged, this, &ChatHeaderModel::contextChanged);
    }
    updateChoices();
    emit stateChanged();
    emit changed();
    emit contextChanged();
}

void ChatHeaderModel::setActions(Actions actions)
{
    m_actions = std::move(actions);
}

ChatHeaderModel::Actions ChatHeaderModel::actions() const
{
    if (m_actions)
        return *m_actions;
    InstallerViewModel *state = m_state.get();
    if (!state)
        return {[] {}, [] {}, [] {}};
    return {[state] { state->reconcileSelectedChatModelForCurrentMode(); },
            [state] { state->handleChatModelSelectionChanged(false); },
            [state] {
                state->refreshOpenClawChatInfo();
                state->models()->refreshOAuthUsage(false);
            }};
}

void ChatHeaderModel::updateChoices()
{
    m_chatModelChoices.setChoices(m_state ? m_state->availableChatModels() : QList<OpenRouterModel>());
    m_localChoices.setChoices(ModelChoiceModel::localModelChoices(m_state ? m_state->localModels()->localLMStudioModels() : QStringList()));
}

bool ChatHeaderModel::localHeader() const
{
    return m_state && m_state->models()->inferenceMode() == InferenceMode::Local;
}

QString ChatHeaderModel::modeText() const
{
    return m_state ? InstallerViewModel::rawValue(m_state->models()->inferenceMode()) : QString();
}

QString ChatHeaderModel::modelLabel() const
{
    return m_state ? m_state->openClawChatModelLabel() : QString();
}

QString ChatHeaderModel::statusText() const
{
    return m_state ? m_state->chat()->chatStatus() : QString();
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
    return m_state && m_state->chat()->chatStatus() == InstallerViewModel::openClawMissingChatStatus();
}

void ChatHeaderModel::openInstall()
{
    if (m_state)
        m_state->core()->setScreen(InstallerViewModel::Screen::Options);
}

int ChatHeaderModel::chatModelIndex() const
{
    return m_state ? m_chatModelChoices.indexOf(m_state->selectedChatModel()) : -1;
}

int ChatHeaderModel::localIndex() const
{
    return m_state ? m_localChoices.indexOf(m_state->localModels()->selectedLocalLMStudioModel()) : -1;
}

bool ChatHeaderModel::autoSetupEnabled() const
{
    return lmStudioButtonsEnabled() && !m_state->localModels()->selectedLocalLMStudioModel().isEmpty();
}

bool ChatHeaderModel::lmStudioButtonsEnabled() const
{
    return m_state && !m_state->localModels()->localLMStudioSetupInProgress() && !m_state->localModels()->localLMStudioRepairInProgress();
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
    if (!m_state || row < 0 || row >= m_chatModelChoices.rowCount())
        return;
    m_state->setSelectedChatModel(m_chatModelChoices.idAt(row));
    actions().applyChatModel();
}

void ChatHeaderModel::chooseLocalModel(int row)
{
    if (!m_state || row < 0 || row >= m_localChoices.rowCount())
        return;
    const QString key = m_localChoices.idAt(row);
    m_state->localModels()->setSelectedLocalLMStudioModel(key);
    // The local header shows no other model picker: the chat sends to the model chosen here (the
    // send sets it up when LM Studio has not loaded it), and nothing outside changes until then.
    if (!key.isEmpty())
        m_state->setSelectedChatModel(QStringLiteral("lmstudio/") + key);
}

void ChatHeaderModel::autoSetup()
{
    if (autoSetupEnabled())
        m_state->autoSetupSelectedLocalLMStudioModel();
}

void ChatHeaderModel::scan()
{
    if (lmStudioButtonsEnabled())
        m_state->localModels()->refreshLocalLMStudioModels();
}

void ChatHeaderModel::repair()
{
    if (lmStudioButtonsEnabled())
        m_state->repairLMStudioRuntimeFromChat();
}

QString ChatHeaderModel::contextLabel() const
{
    return m_state ? m_state->chat()->chatContextUsage().label() : QString();
}

QString ChatHeaderModel::contextColorRole() const
{
    if (!m_state)
        return ChatScreenRules::contextBarColorRole(0, 0);
    const ChatContextUsage usage = m_state->chat()->chatContextUsage();
    return ChatScreenRules::contextBarColorRole(double(usage.usedTokens), double(usage.maxTokens));
}

double ChatHeaderModel::contextFillWidth() const
{
    constexpr double gaugeWidth = 92;
    if (!m_state)
        return ChatScreenRules::contextBarFillWidth(0, 0, gaugeWidth);
    const ChatContextUsage usage = m_state->chat()->chatContextUsage();
    return ChatScreenRules::contextBarFillWidth(double(usage.usedTokens), double(usage.maxTokens), gaugeWidth);
}

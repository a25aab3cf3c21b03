/*
 * Turns the controller's sign-in state into the texts, icons and option rows of the assistant, and
 * turns its button presses back into controller calls. Nothing is cached here: the getters read
 * the linked controller afresh, and one shared changed signal tells QML to read them again. The
 * titles, sheet icon, pill and button label pick between two fixed strings by connected(), so a
 * missing controller looks the same as a missing sign-in. The actions do nothing without a
 * controller, and checkConnection finishes later, in a callback.
 */
#include "modelchoice/views/OAuthAssistantModel.h"

#include <QtCore/QPointer>

OAuthAssistantModel::OAuthAssistantModel(QObject *parent)
    : QObject(parent)
{
}

void OAuthAssistantModel::setState(ModelsController *state)
{
    // On false the setter ends here, with nothing connected and nothing announced.
    if (!m_state.relinkWithNeighbours(state, &ModelsController::neighbours))
        return;
    if (state) {
        // The braced list compiles only while its signals share one member-pointer type; a signal
        // with other parameters needs a connect of its own.
        for (auto signal : {&ModelsController::selectedChatModelChanged, &ModelsController::cloudProviderAuthConfiguredChanged, &ModelsController::selectedOAuthProviderChanged,
                            &ModelsController::oauthSetupStatusChanged, &ModelsController::oauthModelsLiveChanged})
            connect(state, signal, this, &OAuthAssistantModel::changed);
        connect(state, &ModelsController::openclawInstalledVersionChanged, this, &OAuthAssistantModel::changed);
    }
    // stateChanged covers only the state property. The others notify through changed, which must
    // also go out for a null state so that they fall back to their unconnected values.
    emit stateChanged();
    emit changed();
}

bool OAuthAssistantModel::connected() const
{
    return m_state && m_state->cloudProviderAuthConfigured();
}

QString OAuthAssistantModel::panelTitle() const
{
    return connected() ? QStringLiteral("OAuth connected") : QStringLiteral("OAuth setup assistant");
}

QString OAuthAssistantModel::panelSubtitle() const
{
    return connected() ? QStringLiteral("Your OpenClaw OAuth profile is ready.") : QStringLiteral("Choose the account provider to connect.");
}

QString OAuthAssistantModel::pillText() const
{
    return connected() ? QStringLiteral("Ready") : QStringLiteral("Needs login");
}

QVariantList OAuthAssistantModel::options() const
{
    QVariantList rows;
    // The options come from a static call, so the rows exist even without a controller.
    const QString selected = m_state ? m_state->selectedOAuthProvider() : QString();
    for (const OAuthProviderOption &option : ModelsController::oauthProviderOptions()) {
        const bool isSelected = option.id == selected;
        // QML looks values up by these keys, so renaming one breaks its binding without a compile
        // error. The icon follows the selection and the trailing text follows availability,
        // independently of each other.
        rows.append(QVariantMap{{QStringLiteral("id"), option.id},
                                {QStringLiteral("displayName"), option.displayName},
                                {QStringLiteral("detail"), option.detail},
                                {QStringLiteral("available"), option.available},
                                {QStringLiteral("selected"), isSelected},
                                {QStringLiteral("icon"), isSelected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle")},
                                {QStringLiteral("trailing"), option.available ? QStringLiteral("Connect") : QStringLiteral("Not supported")}});
    }
    return rows;
}

QString OAuthAssistantModel::sheetIcon() const
{
    return connected() ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("person.badge.key.fill");
}

QString OAuthAssistantModel::sheetTitle() const
{
    return connected() ? QStringLiteral("OAuth LLM is connected") : QStringLiteral("Connect OAuth LLM");
}

QString OAuthAssistantModel::sheetSubtitle() const
{
    return connected() ? QStringLiteral("Quillmere found an OAuth profile in OpenClaw.")
                       : QStringLiteral("Use your ChatGPT/Codex account without pasting an API key.");
}

QString OAuthAssistantModel::status() const
{
    return m_state ? m_state->oauthSetupStatus() : QString();
}

QString OAuthAssistantModel::model() const
{
    return m_state ? m_state->selectedOAuthModelIdentifier() : QString();
}

QString OAuthAssistantModel::primaryLabel() const
{
    return connected() ? QStringLiteral("Done") : QStringLiteral("Start OAuth Login");
}

void OAuthAssistantModel::chooseOption(const QString &id)
{
    if (!m_state)
        return;
    // Binding the list once keeps begin, end and the found iterator in the same container.
    const QList<OAuthProviderOption> &all = ModelsController::oauthProviderOptions();
    const auto option = std::find_if(all.begin(), all.end(), [&id](const OAuthProviderOption &each) { return each.id == id; });
    // An unknown id or an unavailable option is dropped before any state changes. The end test
    // comes first because the end iterator must not be dereferenced.
    if (option == all.end() || !option->available)
        return;
    // The preparation takes no argument, so the chosen provider has to be stored before it runs.
    m_state->setSelectedOAuthProvider(id);
    m_state->prepareOAuthModelSelection();
    if (!m_state->cloudProviderAuthConfigured())
        m_state->setShowOAuthSetupAssistant(true);
}

void OAuthAssistantModel::dismiss()
{
    if (m_state)
        m_state->setShowOAuthSetupAssistant(false);
}

void OAuthAssistantModel::checkConnection()
{
    if (!m_state)
        return;
    // The callback holds the controller and not this, so it still works if this model is destroyed
    // or relinked before the answer arrives. The QPointer turns null if the controller itself is
    // deleted.
    QPointer<ModelsController> state = m_state.get();
    // The bool handed to the callback is ignored; the outcome is read from
    // cloudProviderAuthConfigured() instead.
    state->refreshOAuthAuthStatus([state](bool) {
        if (!state)
            return;
        if (!state->cloudProviderAuthConfigured()) {
            state->setOauthSetupStatus(QStringLiteral("OAuth login required"));
            return;
        }
        state->setShowOAuthSetupAssistant(false);
        state->refreshOAuthModels();
        state->applyInferenceModeSwitch();
    });
}

void OAuthAssistantModel::primaryAction()
{
    if (!m_state)
        return;
    // This is the same test that primaryLabel uses, so the button does what its text says.
    if (connected())
        m_state->setShowOAuthSetupAssistant(false);
    else
        m_state->startOAuthLoginFromAssistant();
}

/*
 * Answers what the provider section shows by reading the controller on each call, and writes picks
 * and typed keys back to it. Two things are held here besides the link: the live model list,
 * refilled when a followed signal fires, and the provider the key field belongs to, which
 * followProvider compares to tell a real change from a repeated announcement. Picker positions are
 * indexes into one fixed array, used by both providerIndex and chooseProvider. Without a
 * controller the provider reads as OpenRouter, and picks and key writes do nothing.
 */
#include "modelchoice/views/ProviderSetupModel.h"

#include "models/OpenRouterService.h"

namespace {

using AIProvider = ModelsController::AIProvider;

// The order must match the names in providers(), because the picker passes only an index: 3 is
// Gemini in both lists.
const AIProvider pickerProviders[] = {AIProvider::OpenRouter, AIProvider::OpenAI, AIProvider::Anthropic,
                                      AIProvider::Gemini,     AIProvider::XAI,    AIProvider::Custom};

// Shared by the format hint and the verify button, so they switch together: 19 characters show the
// hint and disable the button, 20 remove the hint and enable it.
constexpr qsizetype verifiableKeyLength = 20;

} // namespace

ProviderSetupModel::ProviderSetupModel(QObject *parent)
    : QObject(parent)
{
}

ProviderSetupModel::KeyStatus ProviderSetupModel::openRouterKeyStatus(AIProvider provider, const QString &key, bool verified)
{
    if (provider != AIProvider::OpenRouter)
        return {};
    // Tested before the length, so a verified key is never called invalid, however short it is.
    if (verified)
        return {QStringLiteral("✓ API Key valid"), true};
    // An empty key gets no text, and neither does one long enough to be verified; the hint is left
    // for 1 to 19 characters.
    if (key.isEmpty() || key.size() >= verifiableKeyLength)
        return {};
    return {QStringLiteral("Key format invalid (should start with ") + OpenRouterService::keyPrefix + QStringLiteral("...)"), false};
}

bool ProviderSetupModel::installApiKeyReady(InferenceMode mode, bool openAIOAuthMode, AIProvider provider, const QString &requiredKey)
{
    // The rule itself lives in ModelsController. The member function of the same name feeds this
    // one with the current state.
    return ModelsController::installApiKeyReady(mode, openAIOAuthMode, provider, requiredKey);
}

ProviderSetupModel::KeySection ProviderSetupModel::keySection(ModelsController::CloudAuthMode authMode, bool openAIOAuthMode,
                                                              AIProvider provider)
{
    // The sign-in mode must be tested first: openAIOAuthMode may be true at the same time, and the
    // next test would then hide the note.
    if (authMode == ModelsController::CloudAuthMode::OAuth)
        return KeySection::SignInNote;
    if (openAIOAuthMode || provider == AIProvider::Custom)
        return KeySection::Nothing;
    return KeySection::Form;
}

void ProviderSetupModel::setState(ModelsController *state)
{
    if (!m_state.relinkWithNeighbours(state, &ModelsController::neighbours))
        return;
    if (m_state) {
        using M = ModelsController;
        for (auto signal : {&M::inferenceModeChanged, &M::selectedProviderChanged, &M::selectedCloudAuthModeChanged,
                            &M::openAIAuthMethodChanged, &M::openRouterApiKeyChanged, &M::openAIApiKeyChanged,
                            &M::anthropicApiKeyChanged, &M::geminiApiKeyChanged, &M::xAIApiKeyChanged,
                            &M::openRouterKeyVerifiedChanged, &M::openRouterModelsLiveChanged,
                            &M::selectedOpenRouterModelChanged, &M::gatewayTokenChanged}) {
            connect(m_state.get(), signal, this, [this] {
                // The list is refilled before changed goes out, so bindings to modelCount and
                // modelIndex read the new rows.
                m_liveModels.setChoices(m_state->openRouterModelsLive());
                emit changed();
            });
        }
        // The signals report only later changes, so the list is filled once here for the models
        // already known.
        m_liveModels.setChoices(m_state->openRouterModelsLive());
        // Connected after the loop, and Qt calls direct slots in connection order, so on a
        // provider change changed() goes out before keyFieldCleared().
        connect(m_state.get(), &M::selectedProviderChanged, this, &ProviderSetupModel::followProvider);
    }
    // Taken from the new link, so the next announcement is compared with this controller's
    // provider and not with the previous one's.
    m_keyProvider = provider();
    emit stateChanged();
    emit changed();
}

void ProviderSetupModel::followProvider()
{
    // Every assignment is announced; only a change of provider empties the field.
    if (provider() == m_keyProvider)
        return;
    // Stored before the signal, so a handler that leads back here finds no change and the field is
    // not cleared twice.
    m_keyProvider = provider();
    emit keyFieldCleared();
}

ProviderSetupModel::AIProvider ProviderSetupModel::provider() const
{
    return m_state ? m_state->selectedProvider() : AIProvider::OpenRouter;
}

QString ProviderSetupModel::modeNote() const
{
    return signInMode() ? QStringLiteral("OAuth LLM uses OpenAI OAuth. No API key field is required.")
                        : QStringLiteral("Cloud LLM uses provider API keys.");
}

QStringList ProviderSetupModel::providers() const
{
    return {QStringLiteral("OpenRouter"), QStringLiteral("OpenAI"), QStringLiteral("Anthropic"),
            QStringLiteral("Gemini"),     QStringLiteral("xAI"),    QStringLiteral("Custom / Multi")};
}

int ProviderSetupModel::providerIndex() const
{
    return int(std::find(std::begin(pickerProviders), std::end(pickerProviders), provider()) - std::begin(pickerProviders));
}

bool ProviderSetupModel::signInMode() const
{
    return m_state && m_state->inferenceMode() == InferenceMode::OAuth;
}

bool ProviderSetupModel::quickHelpShown() const
{
    return m_state && m_state->selectedCloudAuthMode() == ModelsController::CloudAuthMode::Api;
}

QString ProviderSetupModel::quickHelpTitle() const
{
    return provider() == AIProvider::OpenRouter ? QStringLiteral("What is OpenRouter?") : QStringLiteral("Need an API key?");
}

QString ProviderSetupModel::quickHelpLine() const
{
    return provider() == AIProvider::OpenRouter
        ? QStringLiteral("OpenRouter is a single API gateway that gives access to many models with one API key.")
        : QStringLiteral("Create your key on the provider website, then paste it here and verify.");
}

QString ProviderSetupModel::providerSiteLabel() const
{
    return provider() == AIProvider::OpenRouter ? QStringLiteral("Open OpenRouter") : QStringLiteral("Open Provider Site");
}

bool ProviderSetupModel::modelPickerShown() const
{
    // quickHelpShown() has to stay in front: it is false without a controller, which keeps the
    // last operand from dereferencing null.
    return quickHelpShown() && provider() == AIProvider::OpenRouter && m_state->openRouterKeyVerified();
}

QString ProviderSetupModel::modelCount() const
{
    return QStringLiteral("%1 models").arg(m_liveModels.rowCount());
}

int ProviderSetupModel::modelIndex() const
{
    // Without a controller there is no selection, which -1 expresses since rows start at 0.
    return m_state ? m_liveModels.indexOf(m_state->selectedOpenRouterModel()) : -1;
}

ProviderSetupModel::KeySection ProviderSetupModel::keySection() const
{
    if (!m_state)
        return KeySection::Nothing;
    return keySection(m_state->selectedCloudAuthMode(), m_state->isOpenAIOAuthMode(), provider());
}

QString ProviderSetupModel::keyPlaceholder() const
{
    return provider() == AIProvider::OpenAI ? QStringLiteral("OpenAI API Key") : QStringLiteral("API Key");
}

QString ProviderSetupModel::key() const
{
    if (!m_state)
        return {};
    // With no default branch, compilers can warn here and in setKey when a provider is added to
    // the enum but not handled.
    switch (provider()) {
    case AIProvider::OpenAI: return m_state->openAIApiKey();
    case AIProvider::Anthropic: return m_state->anthropicApiKey();
    case AIProvider::Gemini: return m_state->geminiApiKey();
    case AIProvider::XAI: return m_state->xAIApiKey();
    // Custom reads OpenRouter's stored key, and setKey writes it to the same place, so the two
    // cases must stay paired in both switches.
    case AIProvider::OpenRouter:
    case AIProvider::Custom: break;
    }
    return m_state->openRouterApiKey();
}

void ProviderSetupModel::setKey(const QString &key)
{
    if (!m_state)
        return;
    // The text goes to the provider selected at the moment of the call, so it depends on the field
    // having been emptied when the provider changed.
    switch (provider()) {
    case AIProvider::OpenAI: m_state->setOpenAIApiKey(key); return;
    case AIProvider::Anthropic: m_state->setAnthropicApiKey(key); return;
    case AIProvider::Gemini: m_state->setGeminiApiKey(key); return;
    case AIProvider::XAI: m_state->setXAIApiKey(key); return;
    case AIProvider::OpenRouter:
    case AIProvider::Custom: m_state->setOpenRouterApiKey(key); return;
    }
}

bool ProviderSetupModel::verifyShown() const
{
    return provider() == AIProvider::OpenRouter;
}

bool ProviderSetupModel::verifyEnabled() const
{
    // Counts the stored OpenRouter key. setKey does not trim, so spaces count towards the 20
    // characters.
    return m_state && m_state->openRouterApiKey().size() >= verifiableKeyLength;
}

QString ProviderSetupModel::keyStatus() const
{
    return m_state ? openRouterKeyStatus(provider(), m_state->openRouterApiKey(), m_state->openRouterKeyVerified()).text : QString();
}

bool ProviderSetupModel::keyStatusGood() const
{
    return m_state && m_state->openRouterKeyVerified();
}

bool ProviderSetupModel::tokenNoteShown() const
{
    return m_state && !m_state->gatewayToken().isEmpty();
}

bool ProviderSetupModel::installApiKeyReady() const
{
    return m_state
        && installApiKeyReady(m_state->inferenceMode(), m_state->isOpenAIOAuthMode(), provider(), m_state->requiredProviderKey());
}

void ProviderSetupModel::chooseProvider(int index)
{
    // An index outside 0 to 5 is ignored, so a picker reporting -1 for no selection leaves the
    // provider as it was.
    if (m_state && index >= 0 && index < int(std::size(pickerProviders)))
        m_state->setSelectedProvider(pickerProviders[index]);
}

void ProviderSetupModel::chooseModel(int row)
{
    // The row is checked against the list as it is now, which a refill may have shortened since
    // the row was drawn.
    if (m_state && row >= 0 && row < m_liveModels.rowCount())
        m_state->setSelectedOpenRouterModel(m_liveModels.idAt(row));
}

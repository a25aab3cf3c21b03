/*
 * Resolves the current selection to one model identifier; sign-in is tested first, so the provider
 * counts only without it, and the custom provider yields an empty text.
 */
#include "shell/InstallerViewModel.h"

#include "models/ModelIdentifier.h"

QString InstallerViewModel::effectiveModelIdentifier() const
{
    if (m_models->isOpenAIOAuthMode())
        return selectedOAuthModelIdentifier();
    switch (m_models->selectedProvider()) {
    case AIProvider::OpenRouter: return m_models->selectedOpenRouterModel().trimmed();
    case AIProvider::OpenAI: return QStringLiteral("openai/gpt-5.6-sol");
    case AIProvider::Anthropic: return QStringLiteral("anthropic/claude-sonnet-5");
    case AIProvider::Gemini: return QStringLiteral("google/gemini-3.7-flash");
    case AIProvider::XAI: return QStringLiteral("xai/grok-4.3");
    case AIProvider::Custom: return {};
    }
    return {};
}

QString InstallerViewModel::selectedOAuthModelIdentifier() const
{
    const QString chatModel = m_selectedChatModel.trimmed();
    // A chat model left from another backend fails this test, and the choice moves on to the
    // account's first listed model, then to the option's own.
    if (ModelIdentifier::isOAuthRuntimeModelID(chatModel))
        return chatModel;
    if (!m_models->oauthModelsLive().isEmpty())
        return m_models->oauthModelsLive().constFirst().id;
    return m_models->selectedOAuthProviderOption().modelIdentifier;
}

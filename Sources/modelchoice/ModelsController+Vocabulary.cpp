/*
 * Turns the model enumerations into their fixed texts and works out, from one set of choices,
 * which sign-in and which key a provider needs. providerChoice() copies the controller's fields
 * into a ProviderChoice, whose methods then decide from that copy alone. In them the OAuth test
 * comes first: when it holds, the provider selection is ignored and the OAuth option supplies the
 * answer.
 */
#include "modelchoice/ModelsController.h"

#include "core/ApplicationCore.h"
#include "engine/InstallerEngine.h"
#include "engine/OpenClawCompatibility.h"

// The raw values of the model enumerations and the rules that read the model selection.

const platform::PreferenceKey<QString> ModelsController::chatSelectedModelKey{"quillmere.chat.selectedModel.v1", {}};
// The text is the name the value is stored under; changing it would leave a choice already saved
// unread.
const platform::PreferenceKey<QString> ModelsController::chatResponseModeKey{"quillmere.chat.responseMode.v1", {}};

QString ModelsController::rawValue(ChatResponseMode value)
{
    // There is no default case, so a compiler that checks switches can point out a new enumerator.
    // The return below covers values outside the enumeration.
    switch (value) {
    case ChatResponseMode::Fast: return QStringLiteral("Fast");
    case ChatResponseMode::Deep: return QStringLiteral("Deep");
    case ChatResponseMode::Local: return QStringLiteral("Local");
    case ChatResponseMode::Cloud: return QStringLiteral("Cloud");
    }
    return {};
}

QString ModelsController::rawValue(InferenceMode value)
{
    switch (value) {
    case InferenceMode::Cloud: return QStringLiteral("Cloud LLM");
    case InferenceMode::OAuth: return QStringLiteral("OAuth LLM");
    case InferenceMode::Local: return QStringLiteral("Local LLM");
    }
    return {};
}

QString ModelsController::rawValue(AIProvider value)
{
    switch (value) {
    case AIProvider::OpenRouter: return QStringLiteral("OpenRouter");
    case AIProvider::OpenAI: return QStringLiteral("OpenAI");
    case AIProvider::Anthropic: return QStringLiteral("Anthropic");
    case AIProvider::Gemini: return QStringLiteral("Gemini");
    case AIProvider::XAI: return QStringLiteral("xAI");
    case AIProvider::Custom: return QStringLiteral("Custom / Multi");
    }
    return {};
}

QString ModelsController::rawValue(OpenAIAuthMethod value)
{
    return value == OpenAIAuthMethod::ApiKey ? QStringLiteral("API Key") : QStringLiteral("OAuth (Codex / ChatGPT)");
}

QString ModelsController::rawValue(CloudAuthMode value)
{
    return value == CloudAuthMode::Api ? QStringLiteral("API") : QStringLiteral("OAuth");
}

const QList<OAuthProviderOption> &ModelsController::oauthProviderOptions()
{
    return OAuthProviderOption::all();
}

ModelsController::ProviderChoice ModelsController::providerChoice() const
{
    // The keys must stay in the order of AIProvider, because requiredProviderKey() uses the
    // provider's number as the index into them.
    return {m_inferenceMode, m_selectedCloudAuthMode, m_selectedProvider, m_selectedOAuthProvider,
            m_core.openclawInstalledVersion(),
            {m_openRouterApiKey, m_openAIApiKey, m_anthropicApiKey, m_geminiApiKey, m_xAIApiKey}};
}

bool ModelsController::ProviderChoice::isOpenAIOAuthMode() const
{
    // Either mode is enough, so leaving OAuth takes a change to both.
    return inferenceMode == InferenceMode::OAuth || cloudAuthMode == CloudAuthMode::OAuth;
}

OAuthProviderOption ModelsController::ProviderChoice::selectedOAuthProviderOption() const
{
    const QList<OAuthProviderOption> &options = oauthProviderOptions();
    const auto chosen = std::find_if(options.cbegin(), options.cend(),
                                     [this](const OAuthProviderOption &option) { return option.id == oauthProvider; });
    // An unknown id falls back to the first option, which requires a list that is not empty. The
    // option is a copy, so the renaming below does not reach the shared list.
    OAuthProviderOption option = chosen != options.cend() ? *chosen : options.constFirst();
    // From 2026.8.1 on, OpenClaw signs in to OpenAI as "openai" and names its models "openai/…".
    const std::optional<int> order = InstallerEngine::compareVersion(openclawInstalledVersion, QStringLiteral("2026.8.1"));
    // Version 2026.8.1 itself compares as 0 and is included. If the comparison gives no result,
    // the option keeps its listed names.
    if (order && *order >= 0) {
        option.modelIdentifier = OpenClawCompatibility::modelID(option.modelIdentifier, openclawInstalledVersion);
        option.authProvider = QStringLiteral("openai");
    }
    return option;
}

QString ModelsController::ProviderChoice::effectiveAuthProvider() const
{
    if (isOpenAIOAuthMode())
        return selectedOAuthProviderOption().authProvider;
    switch (provider) {
    // These are OpenClaw's names, not the display texts: Gemini is "google" here, as in its model
    // identifier.
    case AIProvider::OpenRouter: return QStringLiteral("openrouter");
    case AIProvider::OpenAI: return QStringLiteral("openai");
    case AIProvider::Anthropic: return QStringLiteral("anthropic");
    case AIProvider::Gemini: return QStringLiteral("google");
    case AIProvider::XAI: return QStringLiteral("xai");
    case AIProvider::Custom: return {};
    }
    return {};
}

QString ModelsController::ProviderChoice::requiredProviderKey() const
{
    if (isOpenAIOAuthMode())
        return {};
    // Custom takes the first key that is not blank: with only the Anthropic and xAI keys filled
    // in, the Anthropic one is returned.
    if (provider == AIProvider::Custom) {
        for (const QString &key : keys)
            if (!key.trimmed().isEmpty())
                return key.trimmed();
        return {};
    }
    const auto index = static_cast<qsizetype>(provider); // the key fields follow the provider order
    // Index 1, for example, reads the second key, the OpenAI one. An index past the end gives an
    // empty string instead of an invalid access.
    return index < keys.size() ? keys.at(index).trimmed() : QString();
}

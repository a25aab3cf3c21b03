#include "shell/InstallerViewModel.h"

#include "engine/OpenClawCompatibility.h"

// The raw values of the state object's enumerations and the rules that read the model selection.

QString InstallerViewModel::rawValue(InferenceMode value)
{
    switch (value) {
    case InferenceMode::Cloud: return QStringLiteral("Cloud LLM");
    case InferenceMode::OAuth: return QStringLiteral("OAuth LLM");
    case InferenceMode::Local: return QStringLiteral("Local LLM");
    }
    return {};
}

QString InstallerViewModel::rawValue(AIProvider value)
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

QString InstallerViewModel::rawValue(OpenAIAuthMethod value)
{
    return value == OpenAIAuthMethod::ApiKey ? QStringLiteral("API Key") : QStringLiteral("OAuth (Codex / ChatGPT)");
}

QString InstallerViewModel::rawValue(CloudAuthMode value)
{
    return value == CloudAuthMode::Api ? QStringLiteral("API") : QStringLiteral("OAuth");
}

QString InstallerViewModel::rawValue(InstallMode value)
{
    switch (value) {
    case InstallMode::LLMOnly: return QStringLiteral("Install Local LLM only");
    case InstallMode::OpenClawOnly: return QStringLiteral("Install OpenClaw only");
    case InstallMode::UpdateOnly: return QStringLiteral("Update existing setup");
    case InstallMode::FullInstall: return QStringLiteral("Full Install");
    }
    return {};
}

QString InstallerViewModel::rawValue(ChatResponseMode value)
{
    return ChatController::rawValue(value);
}

QString InstallerViewModel::rawValue(UsageWindow value)
{
    return HomeController::rawValue(value);
}

const QList<OAuthProviderOption> &InstallerViewModel::oauthProviderOptions()
{
    return OAuthProviderOption::all();
}

InstallerViewModel::ProviderChoice InstallerViewModel::providerChoice() const
{
    return {m_inferenceMode, m_selectedCloudAuthMode, m_selectedProvider, m_selectedOAuthProvider,
            m_updates->openclawInstalledVersion(), {m_openRouterApiKey, m_openAIApiKey, m_anthropicApiKey, m_geminiApiKey, m_xAIApiKey}};
}

bool InstallerViewModel::ProviderChoice::isOpenAIOAuthMode() const
{
    return inferenceMode == InferenceMode::OAuth || cloudAuthMode == CloudAuthMode::OAuth;
}

OAuthProviderOption InstallerViewModel::ProviderChoice::selectedOAuthProviderOption() const
{
    const QList<OAuthProviderOption> &options = oauthProviderOptions();
    const auto chosen = std::find_if(options.cbegin(), options.cend(),
                                     [this](const OAuthProviderOption &option) { return option.id == oauthProvider; });
    OAuthProviderOption option = chosen != options.cend() ? *chosen : options.constFirst();
    // From 2026.8.1 on, OpenClaw signs in to OpenAI as "openai" and names its models "openai/…".
    const std::optional<int> order = InstallerEngine::compareVersion(openclawInstalledVersion, QStringLiteral("2026.8.1"));
    if (order && *order >= 0) {
        option.modelIdentifier = OpenClawCompatibility::modelID(option.modelIdentifier, openclawInstalledVersion);
        option.authProvider = QStringLiteral("openai");
    }
    return option;
}

QString InstallerViewModel::ProviderChoice::effectiveAuthProvider() const
{
    if (isOpenAIOAuthMode())
        return selectedOAuthProviderOption().authProvider;
    switch (provider) {
    case AIProvider::OpenRouter: return QStringLiteral("openrouter");
    case AIProvider::OpenAI: return QStringLiteral("openai");
    case AIProvider::Anthropic: return QStringLiteral("anthropic");
    case AIProvider::Gemini: return QStringLiteral("google");
    case AIProvider::XAI: return QStringLiteral("xai");
    case AIProvider::Custom: return {};
    }
    return {};
}

QString InstallerViewModel::ProviderChoice::requiredProviderKey() const
{
    if (isOpenAIOAuthMode())
        return {};
    if (provider == AIProvider::Custom) {
        for (const QString &key : keys)
            if (!key.trimmed().isEmpty())
                return key.trimmed();
        return {};
    }
    const auto index = static_cast<qsizetype>(provider); // the key fields follow the provider order
    return index < keys.size() ? keys.at(index).trimmed() : QString();
}

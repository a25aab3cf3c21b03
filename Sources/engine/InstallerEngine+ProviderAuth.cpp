// Whether OpenClaw already holds a credential for a provider, asked of the cheapest source first.
#include "engine/InstallerEngine.h"

#include "engine/OpenClawCompatibility.h"
#include "engine/OpenClawConfigWriter.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/FileSystem.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"

#include <QtCore/QJsonArray>
#include <QtCore/QMutexLocker>

namespace {

// `models status` is slow; one answer serves every question asked within this long.
constexpr auto providerAuthCacheLifetime = std::chrono::seconds(30);
// Handed to `bounded` for the status command. A run that ends with a non-zero exit gives an empty
// status that is not cached.
constexpr int modelStatusLimitSeconds = 30;

// A missing member, a number, an object or a string of spaces alone all count as no credential.
bool isNonBlankString(const QJsonValue &value)
{
    return value.isString() && !value.toString().trimmed().isEmpty();
}

// The keys a provider's settings may sit under in `models.providers`.
QStringList providerConfigKeys(const QString &provider)
{
    // Object keys are matched exactly, so the id is lower-cased first: "XAI" is looked up as "xai"
    // and then as "x-ai", "OpenAI" only as "openai".
    const QString id = provider.toLower();
    if (id == QLatin1String("xai"))
        return {id, QStringLiteral("x-ai")};
    return {id};
}

// None both when the file cannot be read and when its bytes do not parse as an object; the caller
// treats the two alike and moves on to its next source.
std::optional<QJsonObject> readJsonObjectFile(const QString &path)
{
    const auto bytes = platform::FileSystem::readRegularFile(path, OpenClawConfigWriter::largestFile);
    return bytes ? OpenClawConfigWriter::parseObject(*bytes) : std::nullopt;
}

// Whether a .env-style file assigns the variable a non-blank value. A file that is not UTF-8 text
// tells nothing.
bool envFileAssigns(const QString &path, const QString &variable)
{
    const std::optional<QString> text = platform::FileSystem::readTextFile(path, OpenClawConfigWriter::largestFile);
    if (!text)
        return false;
    // The equals sign belongs to the prefix, so looking for `A_KEY` does not match a line
    // `A_KEY_2=x`. A commented line or one starting with `export` does not match either.
    const QString prefix = variable + QLatin1Char('=');
    const QStringList lines = text->split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // A blank assignment does not end the search: with `A_KEY=` followed by `A_KEY=x`, the
        // second line still gives true.
        if (trimmed.startsWith(prefix) && !trimmed.mid(prefix.size()).trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

// Serves the profile's environment and, through providerAuthConfiguredInConfig, the `env` section
// of a settings file, so both follow one rule. A provider without a known variable gives false.
bool InstallerEngine::providerAuthConfiguredInEnvironment(const platform::Environment &environment,
                                                          const QString &provider)
{
    const auto variable = providerEnvironmentKey(provider);
    if (!variable)
        return false;
    const auto found = environment.constFind(*variable);
    return found != environment.constEnd() && !found->trimmed().isEmpty();
}

bool InstallerEngine::providerAuthConfiguredInConfig(const QJsonObject &configuration, const QString &provider)
{
    // A missing or mistyped level reads as an empty object or an undefined value, so no step needs
    // its own check and the search falls through to `env`.
    const QJsonValue providers =
        configuration.value(QLatin1String("models")).toObject().value(QLatin1String("providers"));
    if (providers.isObject()) {
        for (const QString &key : providerConfigKeys(provider)) {
            const QJsonValue settings = providers.toObject().value(key);
            if (!settings.isObject())
                continue;
            for (const QLatin1String member : {QLatin1String("apiKey"), QLatin1String("key"), QLatin1String("token")}) {
                if (isNonBlankString(settings.toObject().value(member)))
                    return true;
            }
        }
    }
    const QJsonValue env = configuration.value(QLatin1String("env"));
    if (!env.isObject())
        return false;
    // Only string members are carried over; a number or nested object under `env` cannot count as
    // a credential.
    platform::Environment variables;
    const QJsonObject members = env.toObject();
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (it.value().isString())
            variables.insert(it.key(), it.value().toString());
    }
    return providerAuthConfiguredInEnvironment(variables, provider);
}

bool InstallerEngine::providerAuthConfiguredInProfiles(const QJsonObject &profiles, const QString &provider)
{
    // The colon ends the provider's name: "openai" matches the profile "OpenAI:default" but not
    // "openai-codex:default".
    const QString prefix = provider.toLower() + QLatin1Char(':');
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        if (!it.key().toLower().startsWith(prefix) || !it.value().isObject())
            continue;
        const QJsonObject profile = it.value().toObject();
        if (isNonBlankString(profile.value(QLatin1String("key"))) || isNonBlankString(profile.value(QLatin1String("token"))))
            return true;
        // An OAuth profile counts by its type alone, even with no `key` or `token` in it; any type
        // containing "oauth" in any letter case will do.
        const QJsonValue type = profile.value(QLatin1String("type"));
        if (type.isString() && type.toString().toLower().contains(QLatin1String("oauth")))
            return true;
    }
    return false;
}

// Reads the status report's `auth` object from two places, its summary and its `providers`
// entries, and joins the results. A provider listed in `missingProvidersInUse` is kept out of
// both, whatever its profile counts say.
QSet<QString> InstallerEngine::configuredProviders(const QJsonObject &modelStatus)
{
    const QJsonValue authValue = modelStatus.value(QLatin1String("auth"));
    if (!authValue.isObject())
        return {};
    const QJsonObject auth = authValue.toObject();

    QSet<QString> missing;
    for (const QJsonValue &name : auth.value(QLatin1String("missingProvidersInUse")).toArray()) {
        if (name.isString())
            missing.insert(name.toString().toLower());
    }

    QSet<QString> configured = OpenClawCompatibility::summarizedAuthProviders(auth) - missing;
    for (const QJsonValue &element : auth.value(QLatin1String("providers")).toArray()) {
        const QJsonObject entry = element.toObject();
        const QString provider = entry.value(QLatin1String("provider")).toString().toLower();
        if (provider.isEmpty() || missing.contains(provider))
            continue;
        const QJsonObject profiles = entry.value(QLatin1String("profiles")).toObject();
        // One positive count is enough: `count` 0 with `oauth` 1 gives true. An absent or
        // unreadable count is taken as 0.
        bool hasProfiles = false;
        for (const QLatin1String count :
             {QLatin1String("count"), QLatin1String("oauth"), QLatin1String("token"), QLatin1String("apiKey")})
            hasProfiles = hasProfiles || OpenClawCompatibility::integer(profiles.value(count)).value_or(0) > 0;
        // Without an `effective` object the kind is empty, which counts as not configured, so the
        // entry then depends on its profile counts alone.
        const QString kind =
            entry.value(QLatin1String("effective")).toObject().value(QLatin1String("kind")).toString().toLower();
        const bool effective = !kind.isEmpty() && kind != QLatin1String("missing") && kind != QLatin1String("none")
            && kind != QLatin1String("unconfigured");
        if (hasProfiles || effective)
            configured.insert(provider);
    }
    return configured;
}

// Answers from the cache where it can, else runs the OpenClaw command and stores its answer. An
// empty status means either that nothing is configured or that nothing could be learned.
InstallerEngine::ProviderAuthStatus InstallerEngine::providersConfiguredByOpenClawStatus() const
{
    const auto profile = selectedProfileLocations();
    // The agent is resolved only when there is a profile, so past the check below `profile` is set
    // as well.
    const auto agentID = profile ? resolvedChatAgentID() : std::nullopt;
    if (!agentID)
        return {};
    // The cached answer holds for this state folder, configuration and agent together; a change to
    // any of them misses the cache at once, even within the 30 seconds.
    const QString scope = profile->state + QLatin1Char('\n') + profile->config + QLatin1Char('\n') + *agentID;

    {
        // The lock covers only the look-up and is released before the slow command. Two callers
        // that both miss may therefore both run it, and the later answer replaces the earlier.
        QMutexLocker locker(&m_providerAuthCacheLock);
        if (m_providerAuthCache && m_providerAuthCache->scope == scope
            && std::chrono::steady_clock::now() - m_providerAuthCache->checkedAt < providerAuthCacheLifetime)
            return m_providerAuthCache->status;
    }

    // Chat agent ids hold no quote; quoting keeps the command one word per argument regardless.
    const ShellResult result = runShell(OpenClawRuntimeMaintenance::bounded(
        QStringLiteral("openclaw models status --agent ") + platform::shellQuote(*agentID)
            + QStringLiteral(" --json 2>/dev/null"),
        modelStatusLimitSeconds));
    // Neither a failed run nor output without a JSON object is cached, so the next question asks
    // again instead of repeating an empty answer for 30 seconds.
    if (result.exitCode != 0)
        return {};
    const auto report = firstJSONObject(result.output);
    if (!report)
        return {};

    const ProviderAuthStatus status{configuredProviders(*report), OpenClawCompatibility::oauthProviders(*report)};
    QMutexLocker locker(&m_providerAuthCacheLock);
    // The time is taken after the command has finished, so a run of 20 seconds still leaves its
    // answer the full lifetime.
    m_providerAuthCache = ProviderAuthCache{scope, std::chrono::steady_clock::now(), status};
    return status;
}

// Goes to the slow status only when the cheaper sources were searched and held nothing.
// NothingToAsk ends here with false, without that command.
bool InstallerEngine::hasProviderAuth(const QString &provider) const
{
    switch (providerAuthWithoutStatus(provider)) {
    case ProviderAuthReading::Found: return true;
    case ProviderAuthReading::NothingToAsk: return false;
    case ProviderAuthReading::NotFound: break;
    }
    // The names taken from the report's entries are stored in lower case, so the question must be
    // too.
    return providersConfiguredByOpenClawStatus().configuredProviders.contains(provider.toLower());
}

// False here may also mean that only the OpenClaw status would know, as NotFound and NothingToAsk
// are not told apart.
bool InstallerEngine::hasProviderAuthWithoutStatus(const QString &provider) const
{
    return providerAuthWithoutStatus(provider) == ProviderAuthReading::Found;
}

// Searches the agent's profiles file, the configuration, the profile's environment, launchd and
// the .env files in that order, and stops at the first hit.
InstallerEngine::ProviderAuthReading InstallerEngine::providerAuthWithoutStatus(const QString &provider) const
{
    // The custom provider has no id: no source could name a credential for it.
    if (provider.trimmed().isEmpty())
        return ProviderAuthReading::NothingToAsk;
    const auto profile = selectedProfileLocations();
    if (!profile)
        return ProviderAuthReading::NothingToAsk;
    // Without a configuration naming a chat agent there is nobody a credential would serve.
    const auto configuration = readOpenClawConfig();
    if (!configuration || !OpenClawCompatibility::chatAgentID(*configuration))
        return ProviderAuthReading::NothingToAsk;

    // Each file is tested for every layout, provider settings as well as profiles; an agent folder
    // that cannot be determined just leaves its file out.
    QStringList files;
    if (const auto agentDirectory = chatAgentDirectory(*configuration, profile->state, profile->home))
        files.append(*agentDirectory + QStringLiteral("/auth-profiles.json"));
    files.append(profile->config);
    for (const QString &path : files) {
        const auto document = readJsonObjectFile(path);
        if (!document)
            continue;
        if (providerAuthConfiguredInConfig(*document, provider))
            return ProviderAuthReading::Found;
        // Profiles may sit at the top level of the document or under `auth`; both places are
        // tried.
        for (const QJsonValue &profiles : {document->value(QLatin1String("profiles")),
                                           document->value(QLatin1String("auth")).toObject().value(QLatin1String("profiles"))}) {
            if (profiles.isObject() && providerAuthConfiguredInProfiles(profiles.toObject(), provider))
                return ProviderAuthReading::Found;
        }
    }

    if (providerAuthConfiguredInEnvironment(profile->environment, provider))
        return ProviderAuthReading::Found;
    // A provider without a known variable skips launchd and the .env files, which can only be
    // searched by variable name.
    if (const auto variable = providerEnvironmentKey(provider)) {
        // Only macOS has a launchd environment; elsewhere this source holds nothing.
        const QString launchctl = platform::ToolPaths::path(platform::Tool::Launchctl);
        if (!launchctl.isEmpty()) {
            const ShellResult launchd = runShell(platform::shellQuote(launchctl) + QStringLiteral(" getenv ") + *variable
                                                 + QStringLiteral(" 2>/dev/null"));
            // The printed value decides, not the exit code: an unset variable prints nothing.
            if (!launchd.output.trimmed().isEmpty())
                return ProviderAuthReading::Found;
        }
        for (const QLatin1String name : {QLatin1String("/.env"), QLatin1String("/.env.local")}) {
            if (envFileAssigns(profile->state + name, *variable))
                return ProviderAuthReading::Found;
        }
    }
    // Tells the caller that the question was valid but unanswered, which is what lets
    // hasProviderAuth go on to the status command.
    return ProviderAuthReading::NotFound;
}

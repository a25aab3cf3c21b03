// Storing a provider's API key where the selected OpenClaw runtime finds it.
#include "engine/InstallerEngine.h"

#include "engine/OpenClawCompatibility.h"
#include "engine/OpenClawConfigWriter.h"
#include "engine/SecretRedactor.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QStringDecoder>

namespace {

// From this release on OpenClaw keeps credentials in a store of its own, reached only through
// its credential command; older releases read the files this engine writes.
const QString credentialCommandRelease = QStringLiteral("2026.8.1");
constexpr int credentialCommandLimitSeconds = 120;

// A key with a line break inside would end an assignment in the .env file early and could add a
// line of its own; other control characters are never part of a real key.
bool containsControlCharacter(const QString &text)
{
    for (const QChar character : text) {
        const QChar::Category category = character.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

// Failure output of the credential command, safe to show: the key itself never comes back, even
// when it does not look like a secret to the redactor.
QString credentialFailureText(const ShellResult &result, const QString &key)
{
    QString output = result.output;
    output.replace(key, QStringLiteral("<redacted>"));
    output = SecretRedactor::redactConfigText(output).trimmed();
    if (output.isEmpty())
        return QStringLiteral("OpenClaw could not store the API key (exit status %1) and gave no reason.")
            .arg(result.exitCode);
    return output;
}

QJsonObject credentialProfileEntry(const QString &provider, const QString &key)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("api_key")},
                       {QStringLiteral("provider"), provider},
                       {QStringLiteral("key"), key}};
}

// Sets the entry under `profiles` of `container`, making the object when it is missing or of
// another type; every other profile stays.
void setCredentialProfile(QJsonObject &container, const QString &profileID, const QJsonObject &entry)
{
    const QJsonValue existing = container.value(QLatin1String("profiles"));
    QJsonObject profiles = existing.isObject() ? existing.toObject() : QJsonObject();
    profiles.insert(profileID, entry);
    container.insert(QStringLiteral("profiles"), profiles);
}

// The document as it is now, read under the configuration lock without changing it; a missing
// file reads as empty.
std::optional<QJsonObject> currentDocument(const QString &path, const OpenClawConfigWriter::Messages &messages,
                                           StepResult *failure)
{
    QJsonObject document;
    const auto read = OpenClawConfigWriter::updateJson(path, OpenClawConfigWriter::WhenMissing::StartEmpty,
                                                       [&](QJsonObject &current) {
                                                           document = current;
                                                           return OpenClawConfigWriter::Change::Keep;
                                                       });
    if (auto refused = read.failure(messages)) {
        *failure = *refused;
        return std::nullopt;
    }
    return document;
}

// The pre-2026.8.1 layout: the configuration's `auth.profiles`, the chat agent's credential store
// and the profile's .env, written in that order under one hold of the configuration lock. The
// caller has checked the key.
StepResult storeKeyInFiles(const QString &provider, const QString &key)
{
    QString refusal;
    const auto profile = InstallerEngine::selectedProfileLocations(&refusal);
    if (!profile)
        return StepResult::fail(QStringLiteral("Could not select an OpenClaw profile safely. No credential was written. ")
                                + refusal);
    const QString &state = profile->state;
    const QString &configPath = profile->config;

    QMutexLocker locker(&OpenClawConfigWriter::lock());
    const OpenClawConfigWriter::Messages configMessages{
        .unreadable = QStringLiteral("The existing OpenClaw configuration could not be read. No credential was written "
                                     "and the configuration was preserved."),
        .invalid = QStringLiteral("The existing OpenClaw configuration is invalid JSON. No credential was written and "
                                  "the configuration was preserved."),
        .writeFailurePrefix = QStringLiteral("Failed to write openclaw.json API key: "),
    };
    StepResult failure;
    const auto configuration = currentDocument(configPath, configMessages, &failure);
    if (!configuration)
        return failure;
    const auto agentDirectory = InstallerEngine::chatAgentDirectory(*configuration, state, profile->home);
    if (!agentDirectory)
        return StepResult::fail(QStringLiteral(
            "The OpenClaw agent credential directory could not be resolved safely. No credential was written."));
    const QString storePath = *agentDirectory + QStringLiteral("/auth-profiles.json");
    const OpenClawConfigWriter::Messages storeMessages{
        .unreadable = QStringLiteral("The existing OpenClaw credential store could not be read. No credential was "
                                     "written and existing data was preserved."),
        .invalid = QStringLiteral("The existing OpenClaw credential store is invalid JSON. No credential was written "
                                  "and existing data was preserved."),
        .writeFailurePrefix = QStringLiteral("Failed to write auth-profiles.json: "),
    };
    if (!currentDocument(storePath, storeMessages, &failure))
        return failure;

    const QString profileID = provider + QStringLiteral(":default");
    const QJsonObject entry = credentialProfileEntry(provider, key);
    const auto configWritten = OpenClawConfigWriter::updateJson(
        configPath, OpenClawConfigWriter::WhenMissing::StartEmpty, [&](QJsonObject &document) {
            const QJsonValue existing = document.value(QLatin1String("auth"));
            QJsonObject auth = existing.isObject() ? existing.toObject() : QJsonObject();
            setCredentialProfile(auth, profileID, entry);
            document.insert(QStringLiteral("auth"), auth);
            return OpenClawConfigWriter::Change::Write;
        });
    if (auto refused = configWritten.failure(configMessages))
        return *refused;

    const auto storeWritten = OpenClawConfigWriter::updateJson(
        storePath, OpenClawConfigWriter::WhenMissing::StartEmpty, [&](QJsonObject &document) {
            setCredentialProfile(document, profileID, entry);
            if (!OpenClawCompatibility::integer(document.value(QLatin1String("version"))))
                document.insert(QStringLiteral("version"), 1);
            return OpenClawConfigWriter::Change::Write;
        });
    if (auto refused = storeWritten.failure(storeMessages))
        return *refused;

    const QString saved = QStringLiteral("API key saved for ") + provider
        + QStringLiteral(" (openclaw.json + auth store + .env)");
    const auto variable = InstallerEngine::providerEnvironmentKey(provider);
    if (!variable)
        return StepResult::ok(saved);

    const QString envFailure = QStringLiteral(
        "Credential store was updated, but the selected profile environment file could not be secured: ");
    bool notText = false;
    const auto envWritten = OpenClawConfigWriter::updateBytes(
        state + QStringLiteral("/.env"), OpenClawConfigWriter::WhenMissing::StartEmpty,
        [&](const std::optional<QByteArray> &current) -> std::optional<QByteArray> {
            // Kept byte for byte, including a byte order mark, so that nothing the user wrote is lost.
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            const QString text = current ? QString(decoder.decode(*current)) : QString();
            if (decoder.hasError()) {
                notText = true;
                return std::nullopt;
            }
            return InstallerEngine::envWithAssignment(text, *variable, key);
        });
    if (notText)
        return StepResult::fail(envFailure + QStringLiteral("it is not UTF-8 text, so it was left unchanged."));
    if (auto refused = envWritten.failure({.missing = envFailure, .unreadable = envFailure + envWritten.error,
                                           .invalid = envFailure, .writeFailurePrefix = envFailure}))
        return *refused;
    return StepResult::ok(saved);
}

} // namespace

QByteArray InstallerEngine::envWithAssignment(const QString &text, const QString &variable, const QString &value)
{
    QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    const QString prefix = variable + QLatin1Char('=');
    lines.removeIf([&](const QString &line) { return line.startsWith(prefix); });
    lines.append(prefix + value);
    return lines.join(QLatin1Char('\n')).toUtf8();
}

std::optional<QString> InstallerEngine::providerEnvironmentKey(const QString &provider)
{
    static const std::pair<QLatin1String, QLatin1String> variables[] = {
        {QLatin1String("openrouter"), QLatin1String("OPENROUTER_API_KEY")},
        {QLatin1String("openai"), QLatin1String("OPENAI_API_KEY")},
        {QLatin1String("anthropic"), QLatin1String("ANTHROPIC_API_KEY")},
        {QLatin1String("google"), QLatin1String("GEMINI_API_KEY")},
        {QLatin1String("xai"), QLatin1String("XAI_API_KEY")},
    };
    const QString id = provider.toLower();
    for (const auto &[name, variable] : variables) {
        if (id == name)
            return QString(variable);
    }
    return std::nullopt;
}

StepResult InstallerEngine::writeApiKeyToConfig(const QString &provider, const QString &apiKey) const
{
    // Blanks around a pasted key are never part of it.
    const QString key = apiKey.trimmed();
    if (key.isEmpty())
        return StepResult::skip(QStringLiteral("No API key provided"));
    if (containsControlCharacter(key))
        return StepResult::fail(QStringLiteral(
            "The API key contains a line break or another control character. No credential was written."));

    const QString version = installedVersion(QStringLiteral("openclaw"));
    if (version == QLatin1String("Not installed"))
        return StepResult::fail(QStringLiteral(
            "The OpenClaw runtime version could not be verified. Repair the runtime before connecting this provider; "
            "no credential was written."));
    const auto order = compareVersion(version, credentialCommandRelease);
    if (!order || *order < 0)
        return storeKeyInFiles(provider, key);

    const auto agentID = resolvedChatAgentID();
    if (!agentID)
        return StepResult::fail(QStringLiteral("Select an OpenClaw agent before connecting this provider."));
    const ShellResult result = runOpenClawWithInput(
        {QStringLiteral("models"), QStringLiteral("auth"), QStringLiteral("paste-api-key"), QStringLiteral("--agent"),
         *agentID, QStringLiteral("--provider"), provider, QStringLiteral("--profile-id"),
         provider + QStringLiteral(":default")},
        key, credentialCommandLimitSeconds);
    // Whatever happened, the next question about credentials asks OpenClaw afresh.
    {
        QMutexLocker locker(&m_providerAuthCacheLock);
        m_providerAuthCache.reset();
    }
    if (result.exitCode != 0)
        return StepResult::fail(credentialFailureText(result, key));
    return StepResult::ok(QStringLiteral("API key saved in the OpenClaw credential store for ") + provider);
}

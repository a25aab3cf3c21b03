/*
 * Checks the OpenAI login, reads the models it offers and starts a new login, with the slow part
 * of each done on a worker. Sign-in checks and terminal logins raise a request counter at the
 * start, so a late answer can tell that a newer request has taken over the status or the log line.
 * The model query only reads the sign-in counter and leaves the status to a check started after
 * it. Code about to use the backend goes through requireOAuthAuthBeforeBackendUse, which builds on
 * the plain status check.
 */
#include "modelchoice/ModelsController.h"

#include "engine/OpenClawCompatibility.h"
#include "engine/SecretRedactor.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "models/ModelChoiceList.h"
#include "models/ModelIdentifier.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/ShellQuote.h"
#include "platform/TerminalWindow.h"
#include "platform/WorkerCall.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUuid>

// The OpenAI sign-in: whether OpenClaw holds a login, the models the account offers, the terminal
// login, and when the assistant is presented. The login itself is OpenClaw's.

QList<OpenRouterModel> ModelsController::runtimeOAuthFallbackModels() const
{
    // These ids are not yet fitted to a version: modelID maps them on each call, so the result
    // follows the OpenClaw version installed at that moment.
    static const QList<OpenRouterModel> fixed = {
        {QStringLiteral("openai-codex/gpt-5.5"), QStringLiteral("GPT 5.5")},
        {QStringLiteral("openai/gpt-5.6"), QStringLiteral("GPT 5.6")},
        {QStringLiteral("openai/gpt-5.6-sol"), QStringLiteral("GPT 5.6 Sol")},
        {QStringLiteral("openai/gpt-5.6-luna"), QStringLiteral("GPT 5.6 Luna")},
        {QStringLiteral("openai/gpt-5.6-terra"), QStringLiteral("GPT 5.6 Terra")},
        {QStringLiteral("openai-codex/gpt-5.4"), QStringLiteral("GPT 5.4")},
        {QStringLiteral("openai-codex/gpt-5.4-mini"), QStringLiteral("GPT 5.4 Mini")},
    };
    QList<OpenRouterModel> models;
    for (const OpenRouterModel &model : fixed)
        models.append({OpenClawCompatibility::modelID(model.id, m_core.openclawInstalledVersion()), model.displayName});
    return models;
}

void ModelsController::refreshOAuthAuthStatus(std::function<void(bool)> then)
{
    // Example: checks 4 and 5 overlap. When 4 answers, the counter stands at 5, so 4 leaves the
    // shared status alone and only calls its own then.
    const int request = ++m_oauthAuthRequest;
    const QString provider = effectiveAuthProvider();
    // A fresh engine: the check may run OpenClaw's report for up to 30 seconds.
    const QFuture<bool> check = WorkerCall::start(*QThreadPool::globalInstance(),
                                                  [provider] { return InstallerEngine().hasProviderAuth(provider); });
    WorkerCall::whenAnswered(this, check, [this, request, then](bool configured) {
        // A later check publishes its own answer; this one still answers its caller.
        if (request == m_oauthAuthRequest) {
            setCloudProviderAuthConfigured(configured);
            setOauthSetupStatus(configured ? QStringLiteral("OAuth connected") : QStringLiteral("OAuth login required"));
        }
        // Runs after the status is published, which lets a caller put its own text over it, as
        // requireOAuthAuthBeforeBackendUse does.
        if (then)
            then(configured);
    });
}

// Strict about shape, selective about content: an entry with a missing key or a wrongly typed
// field rejects the whole list, while a well-formed entry that is local, unavailable or no OAuth
// model is only left out. A list with nothing left is still a success, told from an error by
// models being set.
ModelsController::OAuthModelReply ModelsController::oauthModels(const QByteArray &json, const QString &version)
{
    static const QString missing = QStringLiteral("The data couldn’t be read because it is missing.");
    static const QString malformed = QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {std::nullopt, malformed};
    const QJsonValue entries = document.object().value(QLatin1String("models"));
    if (!entries.isArray())
        return {std::nullopt, entries.isUndefined() ? missing : malformed};

    QList<OpenRouterModel> models;
    QSet<QString> seen;
    for (const QJsonValue &value : entries.toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue key = entry.value(QLatin1String("key"));
        const QJsonValue name = entry.value(QLatin1String("name"));
        const QJsonValue local = entry.value(QLatin1String("local"));
        const QJsonValue available = entry.value(QLatin1String("available"));
        // An entry that is no object, such as 5, turns into an empty object, so its key is
        // undefined and the error says missing.
        if (!value.isObject() || !key.isString())
            return {std::nullopt, key.isUndefined() ? missing : malformed};
        // Absent and null both pass; a value of another type does not. A null "local" is accepted,
        // and the text "yes" there rejects the list.
        const auto optional = [](const QJsonValue &field, bool (QJsonValue::*is)() const) {
            return field.isUndefined() || field.isNull() || (field.*is)();
        };
        if (!optional(name, &QJsonValue::isString) || !optional(local, &QJsonValue::isBool)
            || !optional(available, &QJsonValue::isBool))
            return {std::nullopt, malformed};
        // The defaults decide for absent fields: not local, and available. An entry with just an
        // OAuth key is therefore kept.
        if (!ModelIdentifier::isOAuthRuntimeModelID(key.toString()) || local.toBool(false) || !available.toBool(true))
            continue;
        // Duplicates are looked for after the mapping, in case two reported keys become one id for
        // this version. The first one stays, with its name.
        const QString id = OpenClawCompatibility::modelID(key.toString(), version);
        if (seen.contains(id))
            continue;
        seen.insert(id);
        models.append({id, name.isString() ? name.toString() : ModelIdentifier::readableModelName(key.toString())});
    }
    return {ModelChoiceList::sortedByDisplayName(std::move(models)), {}};
}

namespace {

// What one sign-in model list query found.
struct OAuthModelQuery
{
    enum class Outcome { LoginRequired, Unavailable, Undecodable, Listed };
    Outcome outcome = Outcome::Unavailable;
    ModelsController::OAuthModelReply reply;
};

} // namespace

void ModelsController::refreshOAuthModels()
{
    // What the worker needs is read here and copied in. The counter is read without raising it, so
    // this query does not displace a sign-in check.
    const bool knownConfigured = cloudProviderAuthConfigured();
    const int authCheck = m_oauthAuthRequest;
    const QString provider = selectedOAuthProviderOption().authProvider;
    const QString version = m_core.openclawInstalledVersion();
    const QFuture<OAuthModelQuery> query = WorkerCall::start(*QThreadPool::globalInstance(), [knownConfigured, provider,
                                                                                              version] {
        InstallerEngine engine;
        // The sign-in is probed only when it is not already known, which spares the slow check. A
        // missing login ends the query before the models are asked for.
        if (!knownConfigured && !engine.hasProviderAuth(provider))
            return OAuthModelQuery{OAuthModelQuery::Outcome::LoginRequired, {}};
        QString command = QStringLiteral("openclaw models list");
        if (const std::optional<QString> agent = engine.resolvedChatAgentID())
            command += QStringLiteral(" --agent ") + terminalQuote(*agent);
        // Error output is thrown away so that warnings cannot mix with the JSON. Failure shows as
        // a non-zero exit code or as output without JSON.
        command += QStringLiteral(" --json 2>/dev/null");
        const ShellResult result = engine.runShell(command, false, true);
        const std::optional<QByteArray> json = result.exitCode == 0 ? InstallerEngine::firstJSONData(result.output) : std::nullopt;
        if (!json)
            return OAuthModelQuery{OAuthModelQuery::Outcome::Unavailable, {}};
        OAuthModelReply reply = oauthModels(*json, version);
        return OAuthModelQuery{reply.models ? OAuthModelQuery::Outcome::Listed : OAuthModelQuery::Outcome::Undecodable, reply};
    });
    WorkerCall::whenAnswered(this, query, [this, version, authCheck](const OAuthModelQuery &answer) {
        switch (answer.outcome) {
        case OAuthModelQuery::Outcome::LoginRequired:
            // Each failed outcome empties the live list, so that models from an earlier answer are
            // no longer offered.
            setOauthModelsLive({});
            // A sign-in check started since speaks for the status (with its caller's text).
            if (authCheck == m_oauthAuthRequest)
                setOauthSetupStatus(QStringLiteral("OAuth login required"));
            return;
        case OAuthModelQuery::Outcome::Unavailable:
            setOauthModelsLive({});
            m_core.append(QStringLiteral("OAuth model list unavailable"));
            return;
        case OAuthModelQuery::Outcome::Undecodable:
            setOauthModelsLive({});
            m_core.append(QStringLiteral("OAuth model list refresh failed: ") + answer.reply.error);
            return;
        case OAuthModelQuery::Outcome::Listed: break;
        }
        const QList<OpenRouterModel> &models = *answer.reply.models;
        setOauthModelsLive(models);
        if (isOpenAIOAuthMode()) {
            // The list holds ids mapped for this version, so the selection is mapped the same way
            // before comparing. One that is not listed gives way to the first entry by display
            // name; with an empty list it stays as it was.
            const QString normalised = OpenClawCompatibility::modelID(m_selectedChatModel, version);
            if (std::any_of(models.cbegin(), models.cend(), [&normalised](const OpenRouterModel &model) { return model.id == normalised; }))
                setSelectedChatModel(normalised);
            else if (!models.isEmpty())
                setSelectedChatModel(models.constFirst().id);
            m_core.setCurrentModel(m_selectedChatModel);
            refreshOAuthUsage(false);
        }
        if (models.isEmpty())
            setOauthSetupStatus(QStringLiteral("No available OAuth models reported by OpenClaw"));
        m_core.append(QStringLiteral("✓ Loaded ") + QString::number(models.size()) + QStringLiteral(" OAuth models"));
    });
}

// Single quotes keep the shell from expanding the text. A quote inside closes the string, adds a
// quoted quote and opens it again: it's becomes 'it'"'"'s'. The copy is needed because replace
// changes the string in place.
QString ModelsController::terminalQuote(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\"'\"'")) + QLatin1Char('\'');
}

// Points the shell at the chosen runtime, state and configuration, not at whichever openclaw comes
// first on the user's PATH. The runtime's folders go in front: node at /a/bin/node with prefix /b
// gives /a/bin:/b/bin, then the old PATH, which stays outside the quoted part so that the shell
// expands it.
QString ModelsController::terminalPreamble(const OpenClawRuntimeInstallation &runtime)
{
    using platform::shellQuote;
    const std::optional<QString> profile = runtime.profile();
    // An absent optional setting becomes a blank line and leaves that variable as the terminal has
    // it. The last entries are not exported: they serve the script itself.
    const QStringList lines = {
        QStringLiteral("export PATH=") + shellQuote(QFileInfo(runtime.node).path() + QLatin1Char(':') + runtime.prefix
                                                     + QStringLiteral("/bin"))
            + QStringLiteral(":\"$PATH\""),
        // Releases before 2026.9 find their bundled files through it; later ones ignore it.
        QStringLiteral("export OPENCLAW_DIST_DIR=") + shellQuote(runtime.package + QStringLiteral("/dist")),
        QStringLiteral("export OPENCLAW_STATE_DIR=") + shellQuote(runtime.state),
        QStringLiteral("export OPENCLAW_CONFIG_PATH=") + shellQuote(runtime.config),
        profile ? QStringLiteral("export OPENCLAW_PROFILE=") + shellQuote(*profile) : QString(),
        runtime.serviceLabel ? QStringLiteral("export OPENCLAW_LAUNCHD_LABEL=") + shellQuote(*runtime.serviceLabel) : QString(),
        runtime.port ? QStringLiteral("export OPENCLAW_GATEWAY_PORT=") + QString::number(*runtime.port) : QString(),
        QStringLiteral("OPENCLAW_NODE=") + shellQuote(runtime.node),
        QStringLiteral("OPENCLAW_CLI=") + shellQuote(runtime.package + QStringLiteral("/openclaw.mjs")),
        QStringLiteral("OPENCLAW_CMD=(\"$OPENCLAW_NODE\" \"$OPENCLAW_CLI\")"),
        QStringLiteral("openclaw_selected() { \"$OPENCLAW_NODE\" \"$OPENCLAW_CLI\" \"$@\"; }"),
        QStringLiteral("OPENCLAW_BIN=openclaw_selected"),
    };
    return lines.join(QLatin1Char('\n'));
}

// agentArgument brings its own leading space and quotes, or is empty. provider and model go in
// without quotes of their own, so they have to be plain words to the shell.
QString ModelsController::openAIOAuthScript(const QString &preamble, const QString &provider,
                                               const QString &agentArgument, const QString &model)
{
    // The login's exit code is not tested, so the closing text says "If" and the final prompt
    // appears either way, which keeps the window open to be read. The prompt inside read's
    // argument is zsh syntax.
    const QStringList body = {
        QStringLiteral("echo \"==========================================\""),
        QStringLiteral("echo \"  OpenAI OAuth Setup (Codex / ChatGPT)\""),
        QStringLiteral("echo \"==========================================\""),
        QStringLiteral("echo \"\""),
        QString(),
        QStringLiteral("if [ ! -x \"$OPENCLAW_NODE\" ] || [ ! -f \"$OPENCLAW_CLI\" ]; then"),
        QStringLiteral("    echo \"[ERROR] selected OpenClaw runtime is incomplete\""),
        QStringLiteral("    echo \"Install OpenClaw first from Install tab.\""),
        QStringLiteral("    echo \"\""),
        QStringLiteral("else"),
        QStringLiteral("    echo \"Running the selected profile: models auth login --provider ") + provider + QLatin1Char('"'),
        QStringLiteral("    echo \"\""),
        QStringLiteral("    \"${OPENCLAW_CMD[@]}\" models auth login --provider ") + provider + agentArgument,
        QStringLiteral("    echo \"\""),
        QStringLiteral("    echo \"If login succeeded, use model: ") + model + QLatin1Char('"'),
        QStringLiteral("fi"),
        QString(),
        QStringLiteral("echo \"\""),
        QStringLiteral("read -r \"REPLY?Press Enter to close...\""),
    };
    // The interpreter line has to come first, and the preamble before the body that uses its
    // variables: under set -u an unset one is an error.
    return QStringLiteral("#!/bin/zsh\nset -u\nclear\n") + preamble + QLatin1Char('\n') + body.join(QLatin1Char('\n'));
}

namespace {

// Writes the login script and opens it in a terminal; the log line that tells what happened.
QString openOAuthTerminal(const QString &provider, const QString &model)
{
    // Declared before maintenance, whose callback refers to it, so that it is destroyed after it.
    InstallerEngine engine;
    OpenClawRuntimeMaintenance maintenance(platform::Paths::home(), platform::currentEnvironment(),
                                           [&engine](const QString &line) { return engine.runShell(line, true, true); });
    OpenClawRuntimeInstallation runtime;
    try {
        runtime = maintenance.installation();
    } catch (const MaintenanceError &error) {
        return QStringLiteral("OAuth login blocked: Quillmere could not select one OpenClaw runtime and profile. ")
               + error.message();
    }
    const std::optional<QString> agent = engine.resolvedChatAgentID();
    const QString agentArgument = agent ? QStringLiteral(" --agent ") + ModelsController::terminalQuote(*agent) : QString();
    const QString script = ModelsController::openAIOAuthScript(ModelsController::terminalPreamble(runtime), provider,
                                                                 agentArgument, model);
    QString error;
    const QString folder = platform::Paths::privateTemporaryDirectory(&error);
    const QString path = folder + QStringLiteral("/quillmere-openai-oauth-")
                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".sh");
    // The empty folder is tested first, since path would then lie at the root of the file system.
    // Mode 0700 lets the script be run and keeps it to its owner.
    if (folder.isEmpty() || !platform::FileSystem::writeFileAtomically(path, script.toUtf8(), 0700, &error))
        return QStringLiteral("Failed to open OAuth terminal: ") + SecretRedactor::redactConfigText(error);
#ifdef Q_OS_MACOS
    const std::optional<QString> open = QStringLiteral("open -a Terminal ") + ModelsController::terminalQuote(path);
    const QString openedLine = QStringLiteral("Opened Terminal for OpenAI OAuth login");
#else
    // No application is called Terminal here: a window of the desktop's terminal emulator opens.
    const std::optional<QString> open = platform::TerminalWindow::emulatorCommand(path);
    const QString openedLine = QStringLiteral("Opened a terminal window for OpenAI OAuth login");
#endif
    if (!open)
        return QStringLiteral("Failed to open OAuth terminal: no terminal application was found.");
    const ShellResult opened = engine.runShell(*open, false, true);
    if (opened.exitCode != 0)
        return QStringLiteral("Failed to open OAuth terminal: ") + SecretRedactor::redactConfigText(opened.output);
    return openedLine;
}

} // namespace

// Each call starts its own login under a new file name, but only the latest request's line reaches
// the log. The worker gets copies of the provider and the model.
void ModelsController::openTerminalOpenAIOAuth()
{
    const OAuthProviderOption option = selectedOAuthProviderOption();
    const int request = ++m_oauthTerminalRequest;
    const QFuture<QString> opened = WorkerCall::start(
        *QThreadPool::globalInstance(),
        [provider = option.authProvider, model = option.modelIdentifier] { return openOAuthTerminal(provider, model); });
    WorkerCall::whenAnswered(this, opened, [this, request](const QString &line) {
        if (request == m_oauthTerminalRequest)
            m_core.append(line);
    });
}

// An answer already at hand is published at once; without one a check is started and the assistant
// waits for its answer. A configured login leaves the assistant as it is: this method opens it but
// never closes it.
void ModelsController::presentOAuthSetupAssistantIfNeeded(std::optional<bool> authConfigured)
{
    const auto present = [this](bool configured) {
        if (!configured)
            setShowOAuthSetupAssistant(true);
    };
    if (!authConfigured) {
        refreshOAuthAuthStatus(present);
        return;
    }
    setCloudProviderAuthConfigured(*authConfigured);
    setOauthSetupStatus(*authConfigured ? QStringLiteral("OAuth connected") : QStringLiteral("OAuth login required"));
    present(*authConfigured);
}

// Moves the choice to OpenAI OAuth and the cloud mode before the login is checked, and leaves it
// there when there is none. answer is called in both cases, so the caller has to handle false.
void ModelsController::requireOAuthAuthBeforeBackendUse(const QString &status, std::function<void(bool)> answer)
{
    setSelectedProvider(AIProvider::OpenAI);
    setSelectedCloudAuthMode(CloudAuthMode::OAuth);
    setOpenAIAuthMethod(OpenAIAuthMethod::OAuth);
    setSelectedChatResponseMode(ChatResponseMode::Cloud);
    refreshOAuthAuthStatus([this, status, answer](bool configured) {
        if (!configured) {
            setOauthSetupStatus(status);
            setShowOAuthSetupAssistant(true);
        }
        answer(configured);
    });
}

/*
 * Runs the openclaw usage query on a pool thread while OpenAI OAuth mode is on, and publishes the
 * parsed answer as a snapshot together with a loading flag. A request counter ties an answer to
 * the query that asked for it, so a late one cannot overwrite newer state. The rest works out the
 * model identifier in effect from the sign-in mode, the chosen provider and the selected chat
 * model.
 */
#include "modelchoice/ModelsController.h"

#include "core/ApplicationCore.h"
#include "engine/InstallerEngine.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "models/ModelIdentifier.h"
#include "platform/WorkerCall.h"

std::optional<OAuthUsageSnapshot> ModelsController::oauthUsageSnapshot(const QString &output, const QString &providerHint)
{
    // The command merges stderr into stdout, so the JSON may sit among other text; output without
    // any gives nullopt.
    const std::optional<QByteArray> json = InstallerEngine::firstJSONData(InstallerEngine::withoutColourCodes(output));
    return json ? OAuthUsageSnapshot::fromJSON(*json, providerHint) : std::nullopt;
}

void ModelsController::refreshOAuthUsage(bool force)
{
    if (!isOpenAIOAuthMode()) {
        ++m_oauthUsageRequest; // a query still running no longer speaks for this mode's pill
        setOauthUsageSnapshot(std::nullopt);
        setOauthUsageIsLoading(false);
        return;
    }
    // An unforced call keeps a snapshot it already has. Even a forced one starts no second query
    // while one is loading.
    if ((!force && oauthUsageSnapshot()) || oauthUsageIsLoading())
        return;
    setOauthUsageIsLoading(true);
    const int request = ++m_oauthUsageRequest;
    // Read before the worker starts, so that the pool thread touches no controller state.
    const QString hint = selectedOAuthProviderOption().authProvider;
    const int seconds = oauthUsageTimeoutSeconds;
    // The alarm wrapper ends the command, and everything it started, after the limit.
    const QString command = QStringLiteral("openclaw --no-color status --usage --json 2>&1");
    // The worker's own shared pointer keeps the engine alive until the query ends.
    const std::shared_ptr<InstallerEngine> usageEngine = m_core.engine;
    const QFuture<std::optional<OAuthUsageSnapshot>> answer
        = WorkerCall::start(*QThreadPool::globalInstance(), [usageEngine, command, seconds, hint] {
              const ShellResult result = usageEngine->runShell(OpenClawRuntimeMaintenance::bounded(command, seconds), false, true);
              // Stopped at the limit, whatever it printed so far counts as no answer.
              if (result.exitCode == InstallerEngine::alarmExitCode)
                  return std::optional<OAuthUsageSnapshot>();
              return oauthUsageSnapshot(result.output, hint);
          });
    WorkerCall::whenAnswered(this, answer, [this, request](const std::optional<OAuthUsageSnapshot> &snapshot) {
        // If query 1 is running when OAuth mode is left, the counter goes to 2 and answer 1 is
        // dropped here.
        if (request != m_oauthUsageRequest)
            return;
        // An empty answer replaces the former snapshot too, so a failed forced refresh leaves no
        // old figures standing.
        setOauthUsageSnapshot(snapshot);
        setOauthUsageIsLoading(false);
    });
}

QString ModelsController::effectiveModelIdentifier() const
{
    if (isOpenAIOAuthMode())
        return selectedOAuthModelIdentifier();
    switch (selectedProvider()) {
    case AIProvider::OpenRouter: return selectedOpenRouterModel().trimmed();
    case AIProvider::OpenAI: return QStringLiteral("openai/gpt-5.6-sol");
    case AIProvider::Anthropic: return QStringLiteral("anthropic/claude-sonnet-5");
    case AIProvider::Gemini: return QStringLiteral("google/gemini-3.7-flash");
    case AIProvider::XAI: return QStringLiteral("xai/grok-4.3");
    case AIProvider::Custom: return {};
    }
    return {};
}

QString ModelsController::selectedOAuthModelIdentifier() const
{
    // The selected chat model wins if it is an OAuth runtime model, then the first live model,
    // then the provider option's own default.
    const QString chatModel = m_selectedChatModel.trimmed();
    if (ModelIdentifier::isOAuthRuntimeModelID(chatModel))
        return chatModel;
    if (!oauthModelsLive().isEmpty())
        return oauthModelsLive().constFirst().id;
    return selectedOAuthProviderOption().modelIdentifier;
}

// Taking LM Studio to one proven model: candidates, a ladder of context lengths, runtime repair
// when loads fail with its markers, and the readiness proof.
#include "engine/InstallerEngine.h"

#include "engine/BlockingHttpClient.h"
#include "engine/LMStudioSettings.h"
#include "models/LocalModelCatalogService.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

// Shared floor for the ladder, the already-loaded shortcut and the readiness proof. The fixed
// ladder steps must stay at or above it, or a load at such a step could never be proven.
constexpr int minimumUsableContext = 16000;

const QString readinessNotVerified =
    QStringLiteral("LM Studio provider readiness could not be verified with the selected model and at least 16K context");

// Smaller models tried after the preferred one, in this order.
const QStringList &fallbackModels()
{
    // A model listed here is not downloaded by the setup: orderedLMStudioSetupCandidates drops
    // those that are not already available.
    static const QStringList models = {QStringLiteral("nvidia/nemotron-3-nano-4b"), QStringLiteral("google/gemma-4-e2b"),
                                       QStringLiteral("qwen/qwen3-4b"), QStringLiteral("mistralai/ministral-3-3b"),
                                       QStringLiteral("google/gemma-4-e4b")};
    return models;
}

// The largest wish first, then the steps down to the smallest context OpenClaw works with.
QList<int> contextLadder(int requested)
{
    QList<int> ladder;
    // A request below the floor is dropped rather than raised: 8000 gives 24576, 20000, 16384,
    // while 32768 gives 32768, 24576, 20000, 16384.
    if (requested >= minimumUsableContext)
        ladder.append(requested);
    for (int step : {24576, 20000, 16384}) {
        // A request equal to a fixed step is not tried twice: 20000 gives 20000, 24576, 16384. The
        // fixed steps also mean the ladder is never empty, which the callers of `last()` rely on.
        if (!ladder.contains(step))
            ladder.append(step);
    }
    return ladder;
}

// Only the text is lowered, so the markers themselves must be written in lower case or they will
// never match.
bool lowerContainsAny(const QString &text, std::initializer_list<const char *> markers)
{
    const QString lowered = text.toLower();
    for (const char *marker : markers) {
        if (lowered.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

// Decides between trying other models and changing the runtime. It is applied to single load
// messages and to the summary, which ends with the last error.
bool looksLikeBrokenRuntime(const QString &text)
{
    return lowerContainsAny(text, {"invalid load message", "runtimedeps"});
}

// The message is taken by value, so the suffix goes onto a copy. With model `a/x` and preferred
// `b/y`, "Ready" becomes "Ready (fallback from b/y)"; with equal names it stays "Ready".
QString withFallbackPhrase(QString message, const QString &model, const QString &preferred)
{
    if (model != preferred)
        message += QStringLiteral(" (fallback from ") + preferred + QLatin1Char(')');
    return message;
}

// Reports progress to an optional callback.
struct SetupProgress
{
    // Held by reference: the callback must outlive this object, which it does as a local of
    // autoSetupLMStudioModel wrapping that method's own parameter.
    const InstallerEngine::Progress &callback;
    void operator()(const QString &text) const
    {
        if (callback)
            callback(text);
    }
};

} // namespace

// Brings the spellings of one model to a common form for comparison: ` LMStudio/Qwen/Qwen3-4B@q4 `
// becomes `qwen/qwen3-4b`. Lowering comes before the prefix test, so the prefix is removed in any
// letter case. Whatever follows the first `@` is ignored, so two variants of one model compare as
// equal.
QString InstallerEngine::normalizedLMStudioModelID(const QString &identifier)
{
    QString normalized = identifier.trimmed().toLower();
    if (normalized.startsWith(QLatin1String("lmstudio/")))
        normalized.remove(0, int(qstrlen("lmstudio/")));
    return normalized.section(QLatin1Char('@'), 0, 0);
}

// Asks for three things at once: enough context, the expected model being the loaded one, and the
// server listing that model. It works on its arguments alone and makes no request itself.
bool InstallerEngine::lmStudioReadinessIsVerified(const QString &expectedModelID, const QString &loadedIdentifier,
                                                  const QString &loadedModel, std::optional<int> context,
                                                  const QString &providerResponse)
{
    // An unknown context counts as too small. finalizeLMStudioReadiness depends on this when it
    // later reads the context without another check.
    if (!context || *context < minimumUsableContext)
        return false;
    // A body that is not JSON yields a null document, whose `object()` is empty, so reading `data`
    // before the check below does no harm.
    const QJsonDocument document = QJsonDocument::fromJson(providerResponse.toUtf8());
    const QJsonValue data = document.object().value(QStringLiteral("data"));
    if (!document.isObject() || !data.isArray())
        return false;
    const QString expected = normalizedLMStudioModelID(expectedModelID);
    // The empty case must be refused first, since an empty expected name would otherwise equal an
    // empty loaded name. A match on either the identifier or the model name is enough.
    if (expected.isEmpty()
        || (expected != normalizedLMStudioModelID(loadedIdentifier) && expected != normalizedLMStudioModelID(loadedModel)))
        return false;
    for (const QJsonValue &entry : data.toArray()) {
        const QJsonValue id = entry.toObject().value(QStringLiteral("id"));
        if (id.isString() && normalizedLMStudioModelID(id.toString()) == expected)
            return true;
    }
    return false;
}

// The order of the joined list is the order of the attempts: preferred, then the fallbacks, then
// whatever else is downloaded. If `b/y` is preferred and the valid ids `a/x`, `google/gemma-4-e2b`
// and `b/y` are available, the result is `b/y`, `google/gemma-4-e2b`, `a/x`. A preferred model
// that is not available is left out, and the list can be empty.
QStringList InstallerEngine::orderedLMStudioSetupCandidates(const QString &preferred, const QStringList &available) const
{
    QStringList candidates;
    for (const QString &model : QStringList{preferred} + fallbackModels() + available) {
        if (LocalModelCatalogService::isValidSlugPath(model, false) && !model.contains(QLatin1String("embedding"))
            && !model.contains(QLatin1String("qianfan-ocr")) && available.contains(model) && !candidates.contains(model))
            candidates.append(model);
    }
    return candidates;
}

// The names are compared exactly here, without normalizing. A miss only costs the shortcut,
// because the caller then goes on to load a model itself.
std::optional<std::pair<QString, int>> InstallerEngine::usableLoadedLMStudioModel(const QString &preferred,
                                                                                  int minimumContext) const
{
    const auto loaded = loadedLMStudioModelInfo();
    if (!loaded || !loaded->context || *loaded->context < minimumContext
        || (loaded->model != preferred && loaded->identifier != preferred))
        return std::nullopt;
    return std::pair{loaded->model, *loaded->context};
}

// Each load attempt has to pass through here before it counts as success. The loaded model is read
// afresh from LM Studio, and the configuration is touched only after the proof has succeeded.
StepResult InstallerEngine::finalizeLMStudioReadiness(const QString &modelId, bool configureOpenClaw) const
{
    const auto loaded = loadedLMStudioModelInfo();
    if (!loaded)
        return StepResult::fail(QStringLiteral("LM Studio did not report a loaded model"));

    const LMStudioSettings settings = LMStudioSettings::current();
    // The path starts with a slash, so resolving it replaces any path the server address already
    // has and keeps its host and port.
    const BlockingHttpClient::Reply models = BlockingHttpClient::get(
        settings.serverAddress.resolved(QUrl(QStringLiteral("/v1/models"))), settings.readinessRequestLimit);
    if (models.error || !models.status || *models.status < 200 || *models.status > 299
        || !lmStudioReadinessIsVerified(modelId, loaded->identifier, loaded->model, loaded->context,
                                        QString::fromUtf8(models.body)))
        return StepResult::fail(readinessNotVerified);

    if (configureOpenClaw) {
        const QString chatModel = QStringLiteral("lmstudio/") + loaded->model;
        // A writer that has been set takes the place of writeModelToConfig. Only the Fail state
        // stops here; other outcomes go on to the gateway restart.
        const StepResult written = m_modelConfigWriter ? m_modelConfigWriter(chatModel) : writeModelToConfig(chatModel);
        if (written.state == InstallState::Fail)
            return written;
        const ShellResult restart = gatewayCLI(QStringLiteral("gateway restart 2>&1"), 90);
        // A failed restart fails the whole step although the configuration has already been
        // written by then.
        if (restart.exitCode != 0)
            return StepResult::fail(restart.output);
    }
    return StepResult::ok(QStringLiteral("LM Studio provider verified with ") + loaded->model + QStringLiteral(", context ")
                          + QString::number(*loaded->context));
}

// Goes from the cheapest way to the most drastic one and returns at the first proven model. Phases
// 3 and 4 are entered only when the first round ends with a broken-runtime marker; other failures
// end after phase 2.
StepResult InstallerEngine::autoSetupLMStudioModel(const QString &modelId, int contextLength, bool configureOpenClaw,
                                                   const Progress &onProgress) const
{
    const SetupProgress report{onProgress};
    if (!LocalModelCatalogService::isValidSlugPath(modelId, false))
        return StepResult::fail(QStringLiteral("The local model identifier is invalid and was not executed"));

    // Phase 1: LM Studio up, what is downloaded, and a model already loaded well enough.
    report(QStringLiteral("Opening LM Studio and starting local server"));
    // A returned text is only reported and does not end the setup.
    if (const std::optional<QString> opened = openLMStudio())
        report(*opened);
    controlLMStudioServer(QStringLiteral("start"));
    const QStringList available = listLMStudioLLMModelIds();
    const QStringList candidates = orderedLMStudioSetupCandidates(modelId, available);
    report(QStringLiteral("Found ") + QString::number(available.size()) + QStringLiteral(" local LLM model(s)"));

    // When the proof fails despite the usable context, control falls through to the full setup,
    // which begins by unloading this model.
    if (const auto usable = usableLoadedLMStudioModel(modelId, minimumUsableContext)) {
        const auto &[model, context] = *usable;
        report(QStringLiteral("Model already loaded with usable context: ") + model + QStringLiteral(", ")
               + QString::number(context));
        if (finalizeLMStudioReadiness(model, configureOpenClaw).state == InstallState::Ok)
            return StepResult::ok(QStringLiteral("LM Studio already ready with ") + model + QStringLiteral(", context ")
                                  + QString::number(context));
    }
    report(QStringLiteral("Unloading stale LM Studio models"));
    unloadAllLMStudioModels();
    const QList<int> ladder = contextLadder(contextLength);

    // Phase 2: every candidate at every context length, until one is proven.
    QStringList tried;
    // Stays in place when there are no candidates. The loop is then skipped, the summary holds no
    // runtime marker, and the method ends at the check after it.
    QString lastError = QStringLiteral("Unknown LM Studio load error");
    bool runtimeBroken = false;
    for (const QString &candidate : candidates) {
        tried.append(candidate);
        for (int context : ladder) {
            const QString contextText = QString::number(context);
            report(QStringLiteral("Trying ") + candidate + QStringLiteral(" with ") + contextText + QStringLiteral(" context"));
            // Unloaded before each attempt, so an earlier model neither holds memory nor gets
            // mistaken for the new one in the proof.
            unloadAllLMStudioModels();
            const StepResult load = loadLMStudioModel(candidate, context);
            lastError = load.message;
            if (load.state == InstallState::Ok) {
                report(QStringLiteral("Loaded ") + candidate + QStringLiteral(". Verifying context and provider endpoint"));
                const StepResult ready = finalizeLMStudioReadiness(candidate, configureOpenClaw);
                lastError = ready.message;
                if (ready.state == InstallState::Ok)
                    return StepResult::ok(withFallbackPhrase(QStringLiteral("LM Studio ready with ") + candidate
                                                                 + QStringLiteral(", context ") + contextText,
                                                             candidate, modelId));
                // The model loaded but was not proven, so the next context length is tried with
                // the same model.
                continue;
            }
            // The candidates share the runtime, so the remaining ones are not tried. The flag is
            // needed because `break` leaves only the loop over context lengths.
            if (looksLikeBrokenRuntime(load.message)) {
                runtimeBroken = true;
                break;
            }
            // A message about resources or overload lets the ladder go on, since a smaller context
            // needs less memory: after 24576 comes 20000.
            if (!lowerContainsAny(load.message, {"insufficient system resources", "overload"}))
                break; // not a question of memory: the next candidate
        }
        if (runtimeBroken)
            break;
    }

    const QString summary = QStringLiteral("Tried ") + tried.join(QStringLiteral(", ")) + QStringLiteral(". Last error: ") + lastError;
    if (!looksLikeBrokenRuntime(summary))
        return StepResult::fail(friendlyLMStudioLoadError(modelId, summary));

    // Phase 3: another runtime, then every candidate again.
    report(QStringLiteral("LM Studio runtime looks broken. Trying runtime rollback"));
    // Without another runtime a second round would meet the same error, so anything but Ok ends
    // the setup here.
    const StepResult rollback = rollbackLMStudioRuntime();
    if (rollback.state != InstallState::Ok)
        return StepResult::fail(
            friendlyLMStudioLoadError(modelId, summary + QStringLiteral(". Runtime rollback failed: ") + rollback.message));
    report(rollback.message);
    unloadAllLMStudioModels();
    for (const QString &candidate : candidates) {
        for (int context : ladder) {
            const QString contextText = QString::number(context);
            report(QStringLiteral("Retrying ") + candidate + QStringLiteral(" with ") + contextText
                   + QStringLiteral(" context after rollback"));
            unloadAllLMStudioModels();
            // Unlike the first round, a failed load does not end the ladder whatever its message
            // says, and that message is not kept. Later failure texts still carry the summary of
            // the first round.
            if (loadLMStudioModel(candidate, context).state != InstallState::Ok)
                continue;
            report(QStringLiteral("Loaded ") + candidate + QStringLiteral(" after runtime rollback. Verifying provider endpoint"));
            if (finalizeLMStudioReadiness(candidate, configureOpenClaw).state == InstallState::Ok)
                return StepResult::ok(withFallbackPhrase(QStringLiteral("LM Studio ready with ") + candidate
                                                             + QStringLiteral(", context ") + contextText
                                                             + QStringLiteral(" after runtime rollback"),
                                                         candidate, modelId));
        }
    }

    // Phase 4: fresh worker processes and one last attempt.
    report(QStringLiteral("Runtime rollback was not enough. Resetting LM Studio worker processes"));
    const StepResult reset = hardResetLMStudioWorkers();
    report(reset.message);
    if (reset.state != InstallState::Ok)
        return StepResult::fail(friendlyLMStudioLoadError(
            modelId, summary + QStringLiteral(". Runtime rollback was applied but model loading still failed. Worker reset failed: ")
                + reset.message));

    // The first candidate is the preferred model when that one is downloaded.
    const QString model = candidates.isEmpty() ? modelId : candidates.first();
    // Just one rung is tried now, the last: a request of 32768 ends at 16384.
    const QString contextText = QString::number(ladder.last());
    report(QStringLiteral("Retrying ") + model + QStringLiteral(" with ") + contextText + QStringLiteral(" context after worker reset"));
    unloadAllLMStudioModels();
    const StepResult load = loadLMStudioModel(model, ladder.last());
    if (load.state != InstallState::Ok)
        return StepResult::fail(friendlyLMStudioLoadError(
            modelId, summary
                + QStringLiteral(". Runtime rollback and worker reset were applied but LM Studio still rejected model loading. "
                                 "Last error: ")
                + load.message));
    report(QStringLiteral("Loaded ") + model + QStringLiteral(" after worker reset. Verifying provider endpoint"));
    // A successful load is still not enough: the reset restarted the server, so its endpoint has
    // to be proven again.
    const StepResult ready = finalizeLMStudioReadiness(model, configureOpenClaw);
    if (ready.state != InstallState::Ok)
        return StepResult::fail(friendlyLMStudioLoadError(modelId, ready.message));
    return StepResult::ok(withFallbackPhrase(QStringLiteral("LM Studio ready with ") + model + QStringLiteral(", context ")
                                                 + contextText + QStringLiteral(" after worker reset"),
                                             model, modelId));
}

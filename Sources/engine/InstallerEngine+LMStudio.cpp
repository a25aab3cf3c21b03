// LM Studio through its `lms` tool and its loopback server: finding the tool, listing downloaded
// and loaded models, and loading one.
#include "engine/InstallerEngine.h"

#include "engine/BlockingHttpClient.h"
#include "engine/LMStudioSettings.h"
#include "engine/ToolVersionAnswers.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "models/LocalModelCatalogService.h"
#include "platform/FileSystem.h"
#include "platform/FixedLocations.h"
#include "platform/HostSystem.h"
#include "platform/LMStudioApplication.h"
#include "platform/ShellQuote.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

namespace {

// Where LM Studio keeps its own `lms` when the search path has none: inside the application on
// macOS, else below the home folder (all there is on Linux, which has no application bundle).
QString fixedLMSCommandPath()
{
    const QString application = platform::FixedLocations::path(platform::Location::LMStudioApplication);
    const QString bundled = application + QStringLiteral("/Contents/Resources/app/.webpack/lms");
    if (!application.isEmpty() && QFileInfo(bundled).isFile())
        return bundled;
    return platform::FixedLocations::path(platform::Location::LMStudioCommand);
}

bool mentionsBrokenRuntime(const QString &lowered)
{
    return lowered.contains(QLatin1String("invalid load message")) || lowered.contains(QLatin1String("runtimedeps"));
}

// A decimal integer with an optional sign; none for anything else or an overflow.
std::optional<int> lmStudioContextLength(const QString &word)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?\\d+")));
    if (!pattern.match(word).hasMatch())
        return std::nullopt;
    bool read = false;
    const int value = word.toInt(&read);
    return read ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// Empty where no `lms` is on the search path or in LM Studio's own place: nothing is started then.
QString InstallerEngine::lmsCommandPath() const
{
    if (hasCommand(QStringLiteral("lms")))
        return QStringLiteral("lms");
    const QString fixed = fixedLMSCommandPath();
    if (QFileInfo(fixed).isFile())
        return platform::shellQuote(fixed);
    return {};
}

namespace {

// What LM Studio is asked that changes nothing there. Which model it has loaded is asked by every
// runtime snapshot, two of them within moments at start: like a version, that answer is shared for
// a moment. Anything else asked of it (load, unload, the server, its runtimes) may change what it
// has loaded, so every shared answer is asked afresh after it.
const QString lmStudioLoadedModelsQuestion = QStringLiteral("ps 2>&1");

bool lmStudioQuestionChangesNothing(const QString &arguments)
{
    return arguments == lmStudioLoadedModelsQuestion || arguments.startsWith(QLatin1String("ls"))
        || arguments.startsWith(QLatin1String("version")) || arguments.startsWith(QLatin1String("runtime ls"));
}

// What a shell would have answered for `lms <arguments>` with no `lms` to run: its "command not
// found" on the standard error, which the arguments may join to the output or throw away, and
// status 127 unless they end in `|| true`.
ShellResult missingLMSAnswer(const QString &arguments)
{
    const bool discarded = arguments.contains(QLatin1String("2>/dev/null"))
        || arguments.contains(QLatin1String(">/dev/null 2>&1"));
    const bool joined = !discarded && arguments.contains(QLatin1String("2>&1"));
    return ShellResult{arguments.endsWith(QLatin1String("|| true")) ? 0 : 127,
                       joined ? QStringLiteral("zsh:1: command not found: lms") : QString()};
}

} // namespace

ShellResult InstallerEngine::runLMS(const QString &arguments, int seconds) const
{
    // No shell is started for a tool that is nowhere to be found.
    const QString lms = lmsCommandPath();
    if (lms.isEmpty())
        return missingLMSAnswer(arguments);
    const QString command = OpenClawRuntimeMaintenance::bounded(lms + QLatin1Char(' ') + arguments, seconds);
    if (arguments == lmStudioLoadedModelsQuestion)
        return ToolVersionAnswers::shared().read(ToolVersionAnswers::currentKey(QStringLiteral("lms")) + QStringLiteral("\nps"),
                                                 [this, &command] { return runShell(command); });
    const ShellResult result = runShell(command);
    if (!lmStudioQuestionChangesNothing(arguments))
        ToolVersionAnswers::shared().clear();
    return result;
}

void InstallerEngine::unloadAllLMStudioModels() const
{
    runLMS(QStringLiteral("unload --all >/dev/null 2>&1 || true"), LMStudioSettings::current().controlSeconds);
}

void InstallerEngine::controlLMStudioServer(const QString &action) const
{
    runLMS(QStringLiteral("server ") + action + QStringLiteral(" >/dev/null 2>&1 || true"),
           LMStudioSettings::current().controlSeconds);
}

std::optional<QString> InstallerEngine::openLMStudio() const
{
    if (platform::hostIsMacOS()) {
        runShell(QStringLiteral("open -a 'LM Studio' >/dev/null 2>&1 || true"));
        return std::nullopt;
    }
    // LM Studio installed as its command line and server (its headless install, or an application
    // kept where no look-up finds it) is LM Studio all the same: `lms` starts the server next.
    if (!platform::LMStudioApplication::find()
        && (platform::FileSystem::isExecutableFile(platform::FixedLocations::path(platform::Location::LMStudioCommand))
            || hasCommand(QStringLiteral("lms"))))
        return QStringLiteral("No LM Studio window to open on this computer; its lms starts the server");
    return platform::LMStudioApplication::start().message;
}

QStringList InstallerEngine::listLMStudioLLMModelIds() const
{
    const ShellResult result = runLMS(QStringLiteral("ls 2>&1"), LMStudioSettings::current().listingSeconds);
    if (result.exitCode != 0)
        return {};
    QStringList identifiers;
    for (const QString &rawLine : result.output.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("You have")) || line.startsWith(QLatin1String("LLM"))
            || line.startsWith(QLatin1String("EMBEDDING")) || !line.contains(QLatin1String("Local")))
            continue;
        const QString first = line.section(QLatin1Char(' '), 0, 0);
        if (first.contains(QLatin1Char('/')) && !identifiers.contains(first))
            identifiers.append(first);
    }
    identifiers.sort(Qt::CaseSensitive);
    return identifiers;
}

std::optional<LoadedLMStudioModel> InstallerEngine::loadedLMStudioModelInfo() const
{
    const ShellResult result = runLMS(QStringLiteral("ps 2>&1"), LMStudioSettings::current().listingSeconds);
    const std::optional<LoadedLMStudioModel> listed =
        result.exitCode == 0 ? loadedModelFromProcessTable(result.output) : std::nullopt;
    if (listed && listed->context)
        return listed;
    // The server's own status names what it has loaded whatever the tool prints.
    const LMStudioSettings settings = LMStudioSettings::current();
    const BlockingHttpClient::Reply status = BlockingHttpClient::get(
        settings.serverAddress.resolved(QUrl(QStringLiteral("/api/v1/models"))), settings.readinessRequestLimit);
    if (!status.error && status.status && *status.status >= 200 && *status.status <= 299)
        if (const std::optional<LoadedLMStudioModel> served = loadedModelFromServerStatus(status.body))
            if (!listed || served->model == listed->model || served->identifier == listed->identifier)
                return served;
    return listed;
}

std::optional<LoadedLMStudioModel> InstallerEngine::loadedModelFromProcessTable(const QString &table)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    static const QRegularExpression sizeUnit(QRegularExpression::anchoredPattern(QStringLiteral("[KMGT]?i?B")),
                                             QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = table.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line is the table header
        const QStringList words = lines[i].split(whitespace, Qt::SkipEmptyParts);
        if (words.size() < 5 || !(words[0].contains(QLatin1Char('/')) || words[1].contains(QLatin1Char('/'))))
            continue;
        // A size printed as a number and its unit takes two words; the context follows it.
        const qsizetype context = sizeUnit.match(words[4]).hasMatch() && words.size() > 5 ? 5 : 4;
        return LoadedLMStudioModel{words[0], words[1], lmStudioContextLength(words[context])};
    }
    return std::nullopt;
}

std::optional<LoadedLMStudioModel> InstallerEngine::loadedModelFromServerStatus(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    for (const QJsonValue &entry : document.object().value(QStringLiteral("models")).toArray()) {
        const QJsonObject model = entry.toObject();
        const QString type = model.value(QStringLiteral("type")).toString();
        const QString key = model.value(QStringLiteral("key")).toString();
        if ((!type.isEmpty() && type != QLatin1String("llm")) || key.isEmpty())
            continue;
        for (const QJsonValue &loaded : model.value(QStringLiteral("loaded_instances")).toArray()) {
            const QJsonObject instance = loaded.toObject();
            const QJsonValue context = instance.value(QStringLiteral("config")).toObject().value(QStringLiteral("context_length"));
            const QString identifier = instance.value(QStringLiteral("id")).toString();
            return LoadedLMStudioModel{identifier.isEmpty() ? key : identifier, key,
                                       context.isDouble() && context.toDouble() == double(context.toInt())
                                           ? std::optional<int>(context.toInt())
                                           : std::nullopt};
        }
    }
    return std::nullopt;
}

bool InstallerEngine::hasModelInstalled(const QString &query) const
{
    const ShellResult result = runLMS(QStringLiteral("ls"), LMStudioSettings::current().listingSeconds);
    return result.exitCode == 0 && listingHasModel(result.output, query);
}

bool InstallerEngine::listingHasModel(const QString &listing, const QString &query)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString model = query.section(QLatin1Char('@'), 0, 0);
    const QString quantisation = query.section(QLatin1Char('@'), 1);
    if (model.isEmpty())
        return false;
    for (const QString &line : listing.split(QLatin1Char('\n'))) {
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        if (words.isEmpty() || words.constLast().compare(QLatin1String("Remote"), Qt::CaseInsensitive) == 0)
            continue;
        const QString key = words.constFirst();
        if (key.section(QLatin1Char('@'), 0, 0).compare(model, Qt::CaseInsensitive) != 0)
            continue;
        const QString listed = key.section(QLatin1Char('@'), 1);
        // When in doubt the download runs: `lms get` of a model already there changes nothing.
        if (quantisation.isEmpty() || listed.isEmpty() || listed.compare(quantisation, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

StepResult InstallerEngine::loadLMStudioModelViaAPI(const QString &modelId, int contextLength) const
{
    const LMStudioSettings settings = LMStudioSettings::current();
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("model"), modelId},
                                                      {QStringLiteral("context_length"), contextLength}})
                                .toJson(QJsonDocument::Compact);
    const BlockingHttpClient::Reply reply = BlockingHttpClient::postJSON(
        settings.serverAddress.resolved(QUrl(QStringLiteral("/api/v1/models/load"))), body, settings.loadRequestLimit);

    if (reply.error)
        return StepResult::fail(*reply.error);
    if (!reply.status || *reply.status < 200 || *reply.status > 299) {
        // A wait that ran out has no body: the message is empty.
        const QString text = QString::fromUtf8(reply.body);
        const QString message = extractLMStudioAPIError(text);
        return StepResult::fail(message.isEmpty() ? text : message);
    }
    return StepResult::ok(QStringLiteral("Loaded ") + modelId + QStringLiteral(" with context ")
                          + QString::number(contextLength));
}

QString InstallerEngine::extractLMStudioAPIError(const QString &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    if (!document.isObject())
        return body.trimmed();
    const QJsonValue message = document.object().value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
    return message.isString() ? message.toString() : body;
}

StepResult InstallerEngine::loadLMStudioModel(const QString &modelId, int contextLength) const
{
    if (!LocalModelCatalogService::isValidSlugPath(modelId, false))
        return StepResult::fail(QStringLiteral("LM Studio returned an unsafe model identifier"));

    const StepResult viaAPI = loadLMStudioModelViaAPI(modelId, contextLength);
    if (viaAPI.state == InstallState::Ok)
        return viaAPI;
    const QString apiError = viaAPI.message.toLower();
    if (!mentionsBrokenRuntime(apiError) && !apiError.contains(QLatin1String("model_load_failed")))
        return viaAPI;

    // Older `lms` versions know only some of the context options.
    const QString context = QString::number(contextLength);
    const QString model = platform::shellQuote(modelId);
    const QString forms[] = {
        QStringLiteral("load ") + model + QStringLiteral(" --context-length ") + context + QStringLiteral(" 2>&1"),
        QStringLiteral("load ") + model + QStringLiteral(" --context ") + context + QStringLiteral(" 2>&1"),
        QStringLiteral("load ") + model + QStringLiteral(" 2>&1"),
    };
    QString error = viaAPI.message;
    for (const QString &form : forms) {
        const ShellResult result = runLMS(form, LMStudioSettings::current().loadSeconds);
        if (result.exitCode == 0)
            return StepResult::ok(QStringLiteral("Loaded ") + modelId + QStringLiteral(" through LM Studio CLI with context ")
                                  + context);
        if (!result.output.trimmed().isEmpty())
            error = result.output.trimmed();
        const QString lowered = result.output.toLower();
        if (!lowered.contains(QLatin1String("unknown option")) && !lowered.contains(QLatin1String("unknown argument"))
            && !lowered.contains(QLatin1String("invalid load message")))
            break;
    }
    return StepResult::fail(error);
}

QString InstallerEngine::cleanLMStudioError(const QString &error)
{
    return withoutColourCodes(error).trimmed();
}

QString InstallerEngine::friendlyLMStudioLoadError(const QString &modelId, const QString &error)
{
    const QString cleaned = cleanLMStudioError(error);
    const QString lowered = cleaned.toLower();
    if (lowered.contains(QLatin1String("insufficient system resources")) || lowered.contains(QLatin1String("overload")))
        return QStringLiteral("LM Studio refused to load ") + modelId
            + QStringLiteral(" with enough context for OpenClaw because of memory guardrails. Try a smaller local "
                             "model, for example nvidia/nemotron-3-nano-4b or google/gemma-4-e2b, or switch to Cloud LLM.");
    if (mentionsBrokenRuntime(lowered))
        return QStringLiteral("LM Studio runtime is corrupted: it rejects both API and CLI model loading with an invalid "
                              "internal runtime schema. Click Repair LM Studio once, then retry Auto Setup. If it still "
                              "fails, reinstall LM Studio. Details: ")
            + cleaned;
    return cleaned;
}

#pragma once

#include "engine/HardwareProfile.h"
#include "engine/LoadedLMStudioModel.h"
#include "models/LocalModelMatch.h"
#include "engine/ProcessTable.h"
#include "engine/StepResult.h"
#include "engine/SystemUsageSnapshot.h"
#include "engine/VersionInfo.h"
#include "platform/ChildProcess.h"
#include "platform/Environment.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <functional>
#include <optional>

class OpenClawRuntimeMaintenance;
struct OpenClawRuntimeInstallation;

// What a command line gave back: the child's exit status and its output text.
struct ShellResult
{
    int exitCode = 0;
    QString output;

    friend bool operator==(const ShellResult &, const ShellResult &) = default;
};

// The command engine: the one place through which the application acts on the outside world when
// more than one feature needs the same act. No thread affinity; every operation blocks its caller
// and reads the environment, the home folder and the selected OpenClaw runtime afresh.
class InstallerEngine
{
public:
    using Progress = std::function<void(const QString &line)>;

    InstallerEngine();
    ~InstallerEngine();
    InstallerEngine(const InstallerEngine &) = delete;
    InstallerEngine &operator=(const InstallerEngine &) = delete;

    // Runs one command line in a fresh login shell (/bin/zsh -lc) behind the shell prefix. With
    // `enforceOpenClawSelection`, a command naming `openclaw` while the profile cannot be selected
    // returns 78 without starting anything. With `separateDiagnostics`, standard error comes first in
    // the output and each of its lines, redacted, reaches `progress` as it arrives; without, each
    // line of the one merged stream does. No time limit of its own: callers put the alarm wrapper
    // in front. Output is returned unredacted and trimmed. A simple command line whose program is
    // not installed starts no shell: it gets the shell's answer (answerWithoutShell).
    ShellResult runShell(const QString &command, bool separateDiagnostics = false,
                         bool enforceOpenClawSelection = true, const Progress &progress = {}) const;

    // The fixed PATH line, plus the selected runtime's exports when one is managed.
    static QString shellPathPrefix();
    static QString shellPathPrefix(const QString &home, const platform::Environment &environment);
    // The folders of a managed runtime that the runners' shell searches first: its Node's, then its
    // npm prefix's bin.
    static QStringList runtimeSearchFolders(const OpenClawRuntimeInstallation &installation);
    // The prefix for running `command`: followed by the guard line when the command would be
    // blocked, so that a shell started with it refuses with 78 (the command itself is not included).
    static QString shellPathPrefix(const QString &command);

    // What the login shell would answer for `command` behind `prefix` when it is a simple command
    // line whose program (OpenClaw, Node, npm) it would not find: worked out here, so that a runner
    // starts no shell to hear "command not found" (see AbsentProgramAnswer). None when a shell must
    // run it: the program is found, the line is not simple, or the profile guard refuses it.
    static std::optional<ShellResult> answerWithoutShell(const QString &prefix, const QString &command);

    // Starts `command` behind `prefix` in a fresh login shell (/bin/zsh -lc), for the runners that
    // collect its output their own way. None when it started; otherwise the "Failed command: "
    // result (exit code 1, the command and the system's reason).
    static std::optional<ShellResult> startLoginShell(platform::ChildProcess &child, const QString &prefix,
                                                      const QString &command, platform::ChildProcess::Errors errors);

    // Runs the selected runtime's own command line with `arguments` (shell text) behind the alarm
    // wrapper of `timeoutSeconds`. A tool that outlives its alarm is stopped with its whole process
    // group a few seconds later, and the result is the alarm's (alarmExitCode).
    ShellResult gatewayCLI(const QString &arguments, int timeoutSeconds) const;

    // Whether a runner's login shell would find a program of this name: looked up in this process
    // on the runners' search path (the login shell's own read once per start), so a look-up starts
    // no shell. Names with other than [A-Za-z0-9._+-] are refused.
    bool hasCommand(const QString &name) const;
    // The program a runner's login shell would run for `name`; none when it would find none.
    static std::optional<QString> commandPath(const QString &name);

    // The first balanced, parsable JSON object or array in text that mixes log lines with JSON.
    static std::optional<QByteArray> firstJSONData(const QString &text);
    // The same, when it is an object; none for an array or nothing.
    static std::optional<QJsonObject> firstJSONObject(const QString &text);
    // The same, when it is an array whose every element is an object (as `agents list --json`
    // prints); none for anything else.
    static std::optional<QJsonArray> firstJSONArrayOfObjects(const QString &text);
    // A JSON list whose every element is an object, or of texts; none for anything else (a list
    // with one element of another type counts as absent as a whole).
    static std::optional<QJsonArray> arrayOfObjects(const QJsonValue &value);
    static std::optional<QStringList> arrayOfStrings(const QJsonValue &value);

    // Whether the profile guard applies to a command: it names `openclaw` as a word of its own.
    static bool matchesProfileGuard(const QString &command);

    // --- Versions
    // The first one to three dotted numbers in a text, padded with zeros; none without a number.
    static std::optional<VersionComponents> versionComponents(const QString &text);
    // 1 when the first is newer, -1 when older, 0 when equal (suffixes ignored); none when either
    // holds no number. Numbers compare as numbers: 2026.10.1 is after 2026.9.7.
    static std::optional<int> compareVersion(const QString &first, const QString &second);
    // The one Node rule: "Node 24.16.x or 26.1+".
    static bool isNodeVersionSupported(const QString &version);
    // The version line of `openclaw --version` (product word and build kept); none on a non-zero
    // exit or when no line is a version.
    static std::optional<QString> reportedOpenClawVersion(int exitCode, const QString &output);
    // `<tool> --version`, first line; OpenClaw's own version line for "openclaw"; "Not installed".
    QString installedVersion(const QString &tool) const;
    // LM Studio's bundle version, "Installed" when unreadable, or "Not installed".
    QString installedLMStudioVersion() const;
    // The latest `openclaw` that npm publishes, or "Unknown".
    QString latestOpenClawVersion() const;
    // Installed against published; an update only when the installed one is older.
    // `latest`, when given, answers in place of npm (a kept answer).
    VersionInfo openClawVersionInfo(const std::function<QString()> &latest = {}) const;

    // --- Gateway status
    // The output of `gateway status --json --require-rpc …` judged: no newer database schema, RPC
    // answered, the service running, and the gateway not reporting itself unhealthy.
    static bool gatewayIsHealthy(const QString &statusOutput);
    // The gateway answers: no newer database schema, RPC answered and no unhealthy verdict of its
    // own, whoever runs it (a gateway started by hand answers as well as the service does).
    static bool gatewayAnswers(const QString &statusOutput);
    // The service reports "stopped".
    static bool gatewayIsStopped(const QString &statusOutput);
    // A gateway process is up, answering or not: the service reports "running", RPC answered, or
    // (where no service manager exists) the gateway Quillmere supervises is alive.
    static bool gatewayProcessRunning(const QString &statusOutput);
    // The status reads a gateway other than the selected service ("targetRole" "diagnostic-only").
    // Where no service manager exists the tool says so of every gateway; there the gateway
    // Quillmere supervises is the service's own, and only another gateway answering RPC counts.
    static bool gatewayStatusTargetsOtherGateway(const QString &statusOutput);
    // One line for the status screens; says "healthy" exactly when gatewayIsHealthy does. The
    // texts it quotes from the output are redacted before they are cut to length.
    QString gatewayStatusSummary(const QString &output) const;
    // Starts the gateway and opens its dashboard in the browser, with the gateway token when the
    // configuration holds one.
    StepResult openDashboard() const;

    // --- Credential input
    // Runs the selected runtime's own command line directly (no shell) with `arguments`, and feeds
    // `input` (a secret) as one line on standard input, then end of input; the secret is never on a
    // command line nor in the result. 78 when the profile cannot be selected (nothing is started),
    // 1 when the child cannot be started or fed, 124 when a limit stopped it. The tool prints
    // nothing before it ends, so its start is over when it has taken the input: `startSeconds` is
    // what Node and the tool have for that ("did not start"), and only then does
    // `timeoutSeconds` (at least 1 second) count its work ("timed out").
    // Standard error is merged into the output, which is returned unredacted and untrimmed.
    static constexpr int credentialToolStartSeconds = 120;
    ShellResult runOpenClawWithInput(const QList<QString> &arguments, const QString &input, int timeoutSeconds,
                                     int startSeconds = credentialToolStartSeconds) const;

    // --- OpenClaw configuration and the chat agent
    // Where the selected profile keeps its state and configuration, for this home and environment.
    struct ProfileLocations
    {
        QString home;
        platform::Environment environment;
        QString state;
        QString config;
    };
    // Selected afresh on every call; none when the profile cannot be selected, with the reason in
    // `refusal`.
    static std::optional<ProfileLocations> selectedProfileLocations(QString *refusal = nullptr);
    // The selected profile's openclaw.json, parsed; none when the profile cannot be selected or the
    // file is missing, unreadable, not strict JSON or not an object. Reports nothing.
    std::optional<QJsonObject> readOpenClawConfig() const;
    // The agent chat talks to: from the configuration when there is one (even when it names none),
    // else from `openclaw agents list --json`. None whenever no single agent is named.
    std::optional<QString> resolvedChatAgentID() const;
    // The chat agent's own model, else the default model; none without a chat agent or a model.
    static std::optional<QString> configuredChatModel(const QJsonObject &configuration);
    // The chat agent's directory: its `agentDir` ("~", "~/…" or absolute), else
    // <state>/agents/<id>/agent. None without a chat agent or for a relative `agentDir`.
    static std::optional<QString> chatAgentDirectory(const QJsonObject &configuration, const QString &state,
                                                     const QString &home);
    // The model chat uses, or "Profile selection required", "Agent selection required" or
    // "Not configured"; never empty.
    QString getCurrentModel() const;

    // --- LM Studio (its `lms` tool and its loopback server). Model names are checked with the slug
    // rule before they reach a command line.
    // Downloaded language models, sorted; empty when none or when `lms` fails.
    QStringList listLMStudioLLMModelIds() const;
    // The first loaded model `lms ps` lists; where that names no model with its context (the tool
    // failed, or its table could not be read), the one LM Studio's server reports loaded. None when
    // neither names one.
    std::optional<LoadedLMStudioModel> loadedLMStudioModelInfo() const;
    // The first row of an `lms ps` table that names a model: its two keys and its context, which
    // follows the status and the size (one word, "2.50GB", or two, "2.50 GB").
    static std::optional<LoadedLMStudioModel> loadedModelFromProcessTable(const QString &table);
    // The first loaded language model in LM Studio's answer to GET /api/v1/models ("models", each
    // with its "key" and "loaded_instances" of an "id" and a "config" holding "context_length").
    static std::optional<LoadedLMStudioModel> loadedModelFromServerStatus(const QByteArray &body);
    // Whether `lms ls` lists the query's model (the part before "@"), ignoring case.
    bool hasModelInstalled(const QString &query) const;
    // The rule over one listing: some row's model key (its first word) is the query's key, whole
    // and ignoring case, and where both name a quantisation ("@…") it is the same one. A model
    // whose name merely contains the query is another model; a row on another device (LM Link's
    // "Remote") is not on this Mac.
    static bool listingHasModel(const QString &listing, const QString &query);
    // Downloads a model with `lms get`, handing each output line to `onLine` on this thread as it
    // arrives. Skip when already downloaded. No time limit.
    StepResult installModelStreaming(const QString &query, const Progress &onLine) const;
    // Loads over HTTP, falling back to `lms load` when LM Studio rejects the HTTP load itself.
    StepResult loadLMStudioModel(const QString &modelId, int contextLength) const;
    StepResult loadLMStudioModelViaAPI(const QString &modelId, int contextLength) const;
    // The message of an LM Studio error body: error.message of a JSON object, else the body.
    static QString extractLMStudioAPIError(const QString &body);
    // Without terminal colour sequences, trimmed.
    static QString cleanLMStudioError(const QString &error);
    // Without terminal colour sequences (a tool run in a terminal-like shell may still print them).
    static QString withoutColourCodes(QString text);
    // What to tell the user about a failed load of `modelId`.
    static QString friendlyLMStudioLoadError(const QString &modelId, const QString &error);

    // Takes LM Studio to one loaded model with at least 16000 tokens of context that its server
    // lists, trying candidates and context lengths, repairing the runtime when loads fail with its
    // markers; with `configureOpenClaw`, then makes it OpenClaw's chat model and restarts the
    // gateway. Progress texts reach `onProgress` on this thread. Blocks for minutes.
    StepResult autoSetupLMStudioModel(const QString &modelId, int contextLength, bool configureOpenClaw,
                                      const Progress &onProgress = {}) const;
    // What readiness uses to make the proven model OpenClaw's chat model. Empty (the default): the
    // engine's own model writer. Tests record the call instead.
    using ModelConfigWriter = std::function<StepResult(const QString &modelIdentifier)>;
    void setModelConfigWriter(ModelConfigWriter writer) { m_modelConfigWriter = std::move(writer); }
    static bool lmStudioReadinessIsVerified(const QString &expectedModelID, const QString &loadedIdentifier,
                                            const QString &loadedModel, std::optional<int> context,
                                            const QString &providerResponse);
    static QString normalizedLMStudioModelID(const QString &identifier);

    // Selects an installed llama.cpp runtime other than the known-bad one.
    StepResult rollbackLMStudioRuntime() const;
    // Stops the server, unloads everything, stops LM Studio's workers and starts the server again.
    StepResult hardResetLMStudioWorkers() const;
    // Updates every runtime, then rolls back and resets as above.
    StepResult repairLMStudioRuntime() const;

    // --- Hardware and local-model ranking
    HardwareProfile detectHardware() const;
    // The profile from what the system reports: brand text, memory bytes, and whether the
    // processor is arm64 (none when the system does not say).
    static HardwareProfile hardwareProfile(const QString &brand, quint64 memoryBytes, std::optional<bool> arm64);
    // Every input once, best first. Pure: may run on the main thread.
    static QList<LocalModelMatch> rankLocalModels(const QList<LocalModelScoringInput> &models,
                                                  const HardwareProfile &hardware, LocalModelWorkload workload);
    // The built-in table of seven models ranked by `recommend`.
    static const QList<LocalModelScoringInput> &builtInRecommendationModels();
    static Recommendation recommend(const HardwareProfile &hardware);

    // --- Machine usage and process control
    SystemUsageSnapshot getSystemUsage() const;
    // Up to `limit` rows, busiest first.
    QList<ProcessUsageItem> topProcesses(int limit) const;
    // TERM to one process of this user (never this application, never a pid of 0 or below). With
    // `seen`, the row the user chose, only while the pid still names that process: the same start
    // time and command.
    StepResult killProcess(qint64 pid, const std::optional<ProcessUsageItem> &seen = std::nullopt) const;
    // TERM to this user's LM Studio and gateway processes and LM Studio's Node helpers.
    StepResult runPerformanceAutopilot() const;
    // The gateway processes the service manager (every installed gateway service) or Quillmere's
    // supervisor records as running; empty when none says.
    QSet<qint64> recordedGatewayPids() const;
    // The processes of this machine: /proc on Linux, `ps` on macOS.
    ProcessTable runningProcesses() const;

    // --- Gateway configuration and the default agent (each step blocks; callers use a worker)
    // Adds the gateway's mode, port, bind policy and token where the selected configuration has
    // none yet; refuses a port that another installed gateway uses. Never replaces a value.
    StepResult writeOpenClawConfig(const QString &gatewayToken) const;
    // A new gateway token for a configuration that has none: 32 bytes from the system's random
    // source, in hex (as strong as the tool's own tokens). A secret: never shown or logged.
    static QString freshGatewayToken();
    // Keeps the agent that already serves chat; otherwise asks OpenClaw to create "main".
    StepResult createDefaultAgent() const;

    // --- Model entries (the writers block on the configuration lock and the file)
    // Makes the model the chat agent's model and allows it (with its agent runtime and, for a local
    // model, its tools). Rewrites the configuration even when nothing changed.
    StepResult writeModelToConfig(const QString &modelIdentifier) const;
    // Allows the model without changing the chat model; SKIP without writing when it already is.
    StepResult ensureModelAllowedInConfig(const QString &modelIdentifier) const;
    // The configuration with the model as the chat agent's model: in the agent's own entry when it
    // has a model of its own, else as the default. None when no chat agent is named. Pure.
    static std::optional<QJsonObject> configBySelectingChatModel(const QString &modelIdentifier,
                                                                 const QJsonObject &configuration);
    // For an LM Studio model, the configuration with exactly the local tool list allowed for it.
    // Any other model: the configuration unchanged. Pure.
    static QJsonObject configByEnsuringLocalModelToolPolicy(const QJsonObject &configuration,
                                                            const QString &modelIdentifier);
    // The tools a local model may call, in order.
    static const QStringList &localModelTools();

    // --- Provider credentials (blocks: runs OpenClaw for up to two minutes, or writes three files)
    // Stores an API key where the selected OpenClaw finds it: through OpenClaw's own credential
    // command (the key on standard input only) from 2026.8.1 on, else in the configuration, the
    // chat agent's credential store and the profile's .env, under the configuration lock.
    StepResult writeApiKeyToConfig(const QString &provider, const QString &apiKey) const;
    // The environment variable that holds a provider's API key (case-insensitive id); none for
    // providers without one.
    static std::optional<QString> providerEnvironmentKey(const QString &provider);
    // The profile `.env` text with `variable` assigned once, as the last line. Lines that only
    // resemble an assignment (after `export`, or indented) are the user's and stay.
    static QByteArray envWithAssignment(const QString &text, const QString &variable, const QString &value);

    // --- Provider authentication (blocks: reads files, asks launchd, and runs OpenClaw's report for up
    // to 30 s when nothing cheaper answers)
    struct ProviderAuthStatus
    {
        QSet<QString> configuredProviders; // lower-case ids with a usable credential
        QSet<QString> oauthProviders;      // lower-case ids signed in through OAuth

        friend bool operator==(const ProviderAuthStatus &, const ProviderAuthStatus &) = default;
    };
    // Whether some source holds a credential for the provider, cheapest first: the chat agent's
    // store, the configuration, this process's environment, launchd's environment, the profile's
    // .env files, then OpenClaw's own report. False without a provider id (the custom provider), a
    // configuration or a chat agent.
    bool hasProviderAuth(const QString &provider) const;
    // The same sources but OpenClaw's report, which starts the tool for seconds of a processor:
    // for a question that can wait for a later, fuller answer.
    bool hasProviderAuthWithoutStatus(const QString &provider) const;
    // OpenClaw's `models status` report for the chat agent, cached per engine for 30 seconds and
    // per selected profile and agent; both sets empty when it cannot be had (nothing is cached).
    ProviderAuthStatus providersConfiguredByOpenClawStatus() const;
    // The providers a `models status` report shows with a usable credential. Pure.
    static QSet<QString> configuredProviders(const QJsonObject &modelStatus);
    // A key or token under `models.providers.<provider>`, or in the object's own `env`. Pure.
    static bool providerAuthConfiguredInConfig(const QJsonObject &configuration, const QString &provider);
    // The provider's variable set to a non-blank value. Pure.
    static bool providerAuthConfiguredInEnvironment(const platform::Environment &environment, const QString &provider);
    // A profile "<provider>:…" with a key, a token or an OAuth type. Pure.
    static bool providerAuthConfiguredInProfiles(const QJsonObject &profiles, const QString &provider);

    // --- Prerequisites (each step blocks until its commands end; the developer tools step waits
    // for the user for up to 20 minutes)
    using Sleep = std::function<void(std::chrono::seconds)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Asks macOS to install the developer tools and waits for them, polling every 5 seconds.
    StepResult ensureXcodeCLITools(const Sleep &sleep = {}, const Clock &clock = {}) const;
    StepResult runBrewDoctorCheck() const;
    // Puts Homebrew on the user's zsh path, once.
    void configureBrewPath() const;
    StepResult installHomebrewWithAdmin() const;
    // The official install script run as the user; when it did not leave a `brew` the shell finds,
    // the administrator install. Where the system has no Homebrew it starts nothing and fails.
    StepResult installHomebrewFromScript() const;
    // Whether LM Studio is installed, the one answer every screen and probe gives: its application
    // folder where the system has one, its `lms` on the runners' search path, or its `lms` in
    // ~/.lmstudio/bin (where LM Studio puts it, and all there is on Linux). Blocks: may start a shell.
    bool isLMStudioPresent() const;
    StepResult installLMStudioIfNeeded() const;
    StepResult installOpenClawIfNeeded() const;
    // A supported Node on the search path, or one installed: through Homebrew on macOS, for this
    // user alone elsewhere.
    StepResult installNodeIfNeeded() const;
    // Node of the newest supported major from npm's package for this processor, into Quillmere's
    // Node folder: no administrator rights, the system's Node left as it is. It counts once it
    // runs as a supported version; until then the folder keeps what it held.
    StepResult installNodeForUser() const;
    StepResult upgradeLMStudioIfInstalled() const;
    StepResult upgradeNodeIfInstalled() const;
    // The upgrade where Homebrew is not the way: the user's own Node again from npm.
    StepResult upgradeNodeWithoutHomebrew() const;

    // --- Plugin hygiene (each step blocks)
#include "engine/InstallerEngine+PluginHygiene.h"

    // --- The chat model change (blocks for up to three gateway command limits and two checks)
    // Writes the model into the configuration and the chat agent's model selector, then has OpenClaw
    // validate it, restarts the gateway and verifies its health; OK only when all three passed.
    // Otherwise both files go back byte for byte and the gateway is restarted on them.
    StepResult changeModel(const QString &modelIdentifier) const;

    // The status a command line ends with when its alarm wrapper stopped it (128 + SIGALRM).
    static constexpr int alarmExitCode = 142;

#include "engine/InstallerEngine+Repair.h"

private:
    // What the sources before OpenClaw's report say of a provider's credential; nothing to ask
    // for no provider id, without a selected profile or without a configuration naming a chat agent.
    enum class ProviderAuthReading { Found, NotFound, NothingToAsk };
    ProviderAuthReading providerAuthWithoutStatus(const QString &provider) const;
    // The word that starts every `lms` command line, resolved afresh.
    QString lmsCommandPath() const;
    // `lms <arguments>` behind the alarm wrapper of `seconds`.
    ShellResult runLMS(const QString &arguments, int seconds) const;
    // Unloads every model; the result does not matter.
    void unloadAllLMStudioModels() const;
    // `lms server start` or `stop`; the result does not matter.
    void controlLMStudioServer(const QString &action) const;
    // Opens the LM Studio application: by name on macOS (nothing to report), else from where it is
    // found, returning what the user is told (opened, or why not). Where LM Studio is its `lms` and
    // server alone, without an application, there is nothing to open, and the user is told so.
    std::optional<QString> openLMStudio() const;
    StepResult finalizeLMStudioReadiness(const QString &modelId, bool configureOpenClaw) const;
    QStringList orderedLMStudioSetupCandidates(const QString &preferred, const QStringList &available) const;
    std::optional<std::pair<QString, int>> usableLoadedLMStudioModel(const QString &preferred, int minimumContext) const;
    // The npm flags for installing OpenClaw with the npm on the path (or the one `commandPrefix`, an
    // `env …` prefix, selects); throws MaintenanceError when npm gives no version it can judge, so
    // that no package is changed under an unknown policy.
    QString openClawNpmLifecycleFlags(const QString &commandPrefix = {}) const;
    // `agents.defaults` with the model allowed and given its agent runtime. Pure.
    static QJsonObject ensureAgentModelAllowlist(const QJsonObject &defaults, const QString &modelIdentifier);

    // An agent's entry in either layout (`agents.entries` wins over `agents.list`); empty when none.
    static QJsonObject chatAgentConfiguration(const QJsonObject &configuration, const QString &agentID);
    // The model id of a selection value: a string, or an object's `primary`; trimmed, none when empty.
    static std::optional<QString> primaryModel(const QJsonValue &value);

    ModelConfigWriter m_modelConfigWriter;

    // The last successful `models status` reading, for the scope it was read in.
    struct ProviderAuthCache
    {
        QString scope; // state directory, configuration file and chat agent, one per line
        std::chrono::steady_clock::time_point checkedAt;
        ProviderAuthStatus status;
    };
    // Held only to read, replace or empty the cache, never across a child process.
    mutable QMutex m_providerAuthCacheLock;
    mutable std::optional<ProviderAuthCache> m_providerAuthCache;
};

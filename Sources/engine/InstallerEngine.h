#pragma once

#include "engine/HardwareProfile.h"
#include "engine/LoadedLMStudioModel.h"
#include "engine/LocalModelMatch.h"
#include "engine/ProcessTable.h"
#include "engine/StepResult.h"
#include "engine/SystemUsageSnapshot.h"
#include "engine/VersionInfo.h"
#include "platform/ChildProcess.h"
#include "platform/Environment.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <functional>
#include <optional>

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
    // the output and each of its lines, redacted, reaches `progress` as it arrives. No time limit of
    // its own: callers put the alarm wrapper in front. Output is returned unredacted and trimmed.
    ShellResult runShell(const QString &command, bool separateDiagnostics = false,
                         bool enforceOpenClawSelection = true, const Progress &progress = {}) const;

    // The fixed PATH line, plus the selected runtime's exports when one is managed.
    static QString shellPathPrefix();
    static QString shellPathPrefix(const QString &home, const platform::Environment &environment);
    // The prefix for running `command`: followed by the guard line when the command would be
    // blocked, so that a shell started with it refuses with 78 (the command itself is not included).
    static QString shellPathPrefix(const QString &command);

    // Starts `command` behind `prefix` in a fresh login shell (/bin/zsh -lc), for the runners that
    // collect its output their own way. None when it started; otherwise the "Failed command: "
    // result (exit code 1, the command and the system's reason).
    static std::optional<ShellResult> startLoginShell(platform::ChildProcess &child, const QString &prefix,
                                                      const QString &command, platform::ChildProcess::Errors errors);

    // Runs the selected runtime's own command line with `arguments` (shell text) behind the alarm
    // wrapper of `timeoutSeconds`.
    ShellResult gatewayCLI(const QString &arguments, int timeoutSeconds) const;

    // Whether the login shell finds a tool of this name. Names with other than [A-Za-z0-9._+-]
    // are refused without running anything.
    bool hasCommand(const QString &name) const;

    // The first balanced, parsable JSON object or array in text that mixes log lines with JSON.
    static std::optional<QByteArray> firstJSONData(const QString &text);
    // The same, when it is an object; none for an array or nothing.
    static std::optional<QJsonObject> firstJSONObject(const QString &text);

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
    VersionInfo openClawVersionInfo() const;

    // --- Gateway status
    // The output of `gateway status --json --require-rpc …` judged: no newer database schema, RPC
    // answered, the service running, and the gateway not reporting itself unhealthy.
    static bool gatewayIsHealthy(const QString &statusOutput);
    // The service reports "stopped".
    static bool gatewayIsStopped(const QString &statusOutput);
    // One line for the status screens; says "healthy" exactly when gatewayIsHealthy does.
    // Unredacted: callers redact before showing it.
    QString gatewayStatusSummary(const QString &output) const;
    // Starts the gateway and opens its dashboard in the browser, with the gateway token when the
    // configuration holds one.
    StepResult openDashboard() const;

    // --- Credential input
    // Runs the selected runtime's own command line directly (no shell) with `arguments`, and feeds
    // `input` (a secret) as one line on standard input, then end of input; the secret is never on a
    // command line nor in the result. 78 when the profile cannot be selected (nothing is started),
    // 1 when the child cannot be started or fed, 124 when the limit (at least 1 second) stopped it.
    // Standard error is merged into the output, which is returned unredacted and untrimmed.
    ShellResult runOpenClawWithInput(const QList<QString> &arguments, const QString &input,
                                     int timeoutSeconds) const;

    // --- OpenClaw configuration and the chat agent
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
    // The first loaded model `lms ps` lists; none when nothing is loaded or `lms` fails.
    std::optional<LoadedLMStudioModel> loadedLMStudioModelInfo() const;
    // Whether `lms ls` lists the query's model (the part before "@"), ignoring case.
    bool hasModelInstalled(const QString &query) const;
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
    // TERM to one process of this user (never this application, never a pid of 0 or below).
    StepResult killProcess(qint64 pid) const;
    // TERM to this user's LM Studio and gateway processes and LM Studio's Node helpers.
    StepResult runPerformanceAutopilot() const;
    // The processes of this machine: /proc on Linux, `ps` on macOS.
    ProcessTable runningProcesses() const;

private:
    // The word that starts every `lms` command line, resolved afresh.
    QString lmsCommandPath() const;
    // `lms <arguments>` behind the alarm wrapper of `seconds`.
    ShellResult runLMS(const QString &arguments, int seconds) const;
    // Unloads every model; the result does not matter.
    void unloadAllLMStudioModels() const;
    // `lms server start` or `stop`; the result does not matter.
    void controlLMStudioServer(const QString &action) const;
    // Opens the LM Studio application on macOS; on Linux starting its server wakes it.
    void openLMStudio() const;
    StepResult finalizeLMStudioReadiness(const QString &modelId, bool configureOpenClaw) const;
    QStringList orderedLMStudioSetupCandidates(const QString &preferred, const QStringList &available) const;
    std::optional<std::pair<QString, int>> usableLoadedLMStudioModel(const QString &preferred, int minimumContext) const;

    // An agent's entry in either layout (`agents.entries` wins over `agents.list`); empty when none.
    static QJsonObject chatAgentConfiguration(const QJsonObject &configuration, const QString &agentID);
    // The model id of a selection value: a string, or an object's `primary`; trimmed, none when empty.
    static std::optional<QString> primaryModel(const QJsonValue &value);

    ModelConfigWriter m_modelConfigWriter;

    // Guards the provider authentication cache, which arrives with provider detection.
    mutable QMutex m_providerAuthCacheLock;
};

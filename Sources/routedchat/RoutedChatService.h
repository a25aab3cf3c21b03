#pragma once

#include "routedchat/RoutedChatTypes.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One model the user can pick for a route.
struct RoutedModelOption
{
    QString id;
    QString name;
    QString source; // "OpenRouter" or "Cloud / OAuth"

    friend bool operator==(const RoutedModelOption &, const RoutedModelOption &) = default;
};

// The answer of one routed turn and the model that actually ran it.
struct RoutedChatReply
{
    QString text;
    QString actualModelID;
    std::optional<qint64> inputTokens;
    std::optional<qint64> outputTokens;
    bool modelMatched = false;

    friend bool operator==(const RoutedChatReply &, const RoutedChatReply &) = default;
};

// What the gateway's history says about a turn whose answer was lost.
struct RoutedChatRecovery
{
    enum class Kind { recovered, running, unmatched };
    Kind kind = Kind::unmatched;
    std::optional<RoutedChatReply> reply; // recovered only

    friend bool operator==(const RoutedChatRecovery &, const RoutedChatRecovery &) = default;
};

// Routed chat's only connection to OpenClaw. Every operation reads the configuration and runs its
// `openclaw` commands afresh, without a shell, each under its own time limit, and blocks its thread
// until they end: call it from a worker, never from the main thread. Holds no state but the
// decision model and the injected waits and resource lookup.
class RoutedChatService
{
public:
    using Report = std::function<void(const QString &text)>;
    using Wait = std::function<void(std::chrono::milliseconds)>;
    using ResourceLocator = std::function<std::optional<QString>(const QString &name)>;

    static constexpr auto defaultDecisionModel = "onnx/gliner2.5-small-v1";

    // By default the waits sleep and the bridge's files are found in the application's resources.
    explicit RoutedChatService(QString decisionModel = QString::fromLatin1(defaultDecisionModel), Wait wait = {},
                               ResourceLocator locateResource = {});

    const QString &decisionModel() const { return m_decisionModel; }

    // OpenClaw 2026.9.6 or newer and a gateway on this Mac.
    void checkPrerequisites() const;
    // The gateway's port; throws gatewayNotLocal for a remote gateway or a port outside 1–65535.
    int localGatewayPort() const;

    // Installs and loads the decision provider and the bridge, then proves them with one decision.
    // `report` receives the progress texts on the calling thread.
    void setup(const Report &report) const;
    // The classifier's answer, unjudged.
    RoutedDecision classify(const QString &prompt, const std::optional<QString> &prior) const;

    RoutedChatReply send(const QString &prompt, const QString &modelID, const QString &sessionID) const;
    RoutedChatRecovery recoverPendingReply(const QString &sessionID, const QDateTime &createdAt,
                                           const QString &expectedModelID) const;
    // Whether the history's last exchange provably is this turn's finished answer.
    static RoutedChatRecovery recovery(const QJsonObject &history, const QString &sessionKey,
                                       const QDateTime &createdAt, const QString &expectedModelID);
    // "agent:<agent>:explicit:<conversation id in lower case>"
    static QString sessionKey(const QString &agentID, const QString &sessionID);

    QList<RoutedModelOption> availableChatModels() const;
    // Adds the three GPT-6 models to the chat agent's allowlist after a backup of the configuration.
    void enableGPT6Options() const;

    // Removes the request files a run writes for a routed turn (the classifier's parameters, the
    // prompt) that an earlier run left in the private temporary folders, having ended before it
    // could. Reads folders: call it from a worker.
    static void removeRequestFilesLeftBehind();

    static bool canRetryPluginReload(const QString &text);
    static const QStringList &gpt6ModelIDs();

    // The runner every command goes through: the words after `openclaw`, a limit in seconds.
    // Returns the trimmed output of a command that exited 0 in time; throws commandTimedOut,
    // routerSetupRequired (classification only) or commandFailed with the redacted end of the output.
    struct CommandResult
    {
        int exitCode = 0;
        QString output;
    };
    CommandResult command(const QStringList &words, int timeoutSeconds) const;
    // What a limit leaves for the tool to start: Node and the tool load before any of its work, and
    // a busy machine may take a minute or more over that. A command that has a limit of its own
    // (`--timeout`, counted once the tool is at its work) gets this much more, so that the runner's
    // limit ends only work that started and then stopped answering.
    static constexpr int toolStartSeconds = 120;

    // The classifier's parameters: compact JSON, keys sorted, "prior" only when not empty, every
    // secret in either text masked. They go to the bridge in a private file named in the call's
    // arguments; only a bridge of an older build, which knows no such file, gets them as an argument.
    static QString classificationParameters(const QString &prompt, const std::optional<QString> &prior);
    // The model list's rules over the output of `models list --json`.
    static QList<RoutedModelOption> modelOptions(const QString &output);

private:
    struct RawCommand
    {
        int exitCode = 0;
        QString output;
        bool timedOut = false;
    };
    RawCommand runCommand(const QStringList &words, int timeoutSeconds) const;
    static CommandResult judged(const QStringList &words, const RawCommand &raw);
    // `config validate --json`: it exits 1 for an invalid configuration, so a first JSON object
    // holding "valid" decides whatever the exit status; without one a failed run is the error.
    bool configurationValid() const;

    // One `gateway call` of the classifier with these parameters (compact JSON).
    RoutedDecision classifyCall(int port, const QString &parameters) const;

    QString stageBridgePlugin() const;
    void reloadRouterPlugins(const Report &report) const;
    void wait(std::chrono::milliseconds duration) const;

    QString m_decisionModel;
    Wait m_wait;
    ResourceLocator m_locateResource;
    // Whether the gateway's bridge reads its parameters from a file: assumed until it refuses the
    // file's name as an older build does, and again once setup has installed the bundled build.
    // Shared by the copies of one service.
    std::shared_ptr<std::atomic<bool>> m_bridgeReadsParametersFile = std::make_shared<std::atomic<bool>>(true);
};

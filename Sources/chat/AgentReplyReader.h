#pragma once

#include <QtCore/QString>

#include <optional>

// Reads what `openclaw agent --json` printed: the reply, the model that answered, token counts,
// the metadata line, and whether the run failed, timed out or hit one of the complaints a turn
// retries. Pure functions of their text; any thread.
class AgentReplyReader
{
public:
    AgentReplyReader() = delete;

    struct Usage
    {
        std::optional<qint64> input;
        std::optional<qint64> output;
        std::optional<qint64> total;

        friend bool operator==(const Usage &, const Usage &) = default;
    };

    // Never empty: "No response from OpenClaw." when nothing is left.
    static QString extractAgentReply(const QString &raw);
    // "provider/model", either alone, or none.
    static std::optional<QString> extractAgentRuntimeModel(const QString &raw);
    static Usage extractAgentUsage(const QString &raw);
    static QString extractAgentMetrics(const QString &raw, double elapsedSeconds, std::optional<int> timeoutSeconds,
                                       const std::optional<QString> &thinking);
    static bool agentResponseIndicatesTimeout(const QString &raw);
    static bool agentResponseIndicatesFailure(int exitCode, const QString &raw);
    static bool isUnsupportedThinkingLevelError(const QString &raw);
    static bool isUnsupportedModelFlagError(const QString &raw);
    static bool isBrokenGlobalWhatsAppPluginError(const QString &raw);
    // The gateway refused to begin the turn because another request changed its session as it
    // began ("… changed while starting work. Retry."): nothing of the turn ran.
    static bool isSessionChangedWhileStartingError(const QString &raw);
    // A plain-language text for a few well-known failures, or none.
    static std::optional<QString> friendlyChatDiagnostic(const QString &text);
};

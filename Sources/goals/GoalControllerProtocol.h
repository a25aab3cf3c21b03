#pragma once

#include "goals/GoalExecutionPlan.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>
#include <optional>

// What crosses the pipe between the application and the goal controller (a Node program run as a
// child): newline-delimited JSON objects, a ready line first, then one reply per request.

// The state of one native OpenClaw goal as the controller reports it.
struct OpenClawGoalSnapshot
{
    QString id;
    QString objective;
    GoalLifecycleStatus status = GoalLifecycleStatus::active;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    qint64 tokensUsed = 0;
    std::optional<qint64> tokenBudget;
    qint64 continuationTurns = 0;
    std::optional<QString> lastStatusNote;

    // None when a required key is missing or mistyped, or the status is not a known one.
    static std::optional<OpenClawGoalSnapshot> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const OpenClawGoalSnapshot &, const OpenClawGoalSnapshot &) = default;
};

// What a request asks of the controller; optional fields without a value are left out of the
// line, never sent as null.
struct GoalControllerAction
{
    QString action;
    QString sessionKey;
    std::optional<QString> goalId;
    std::optional<qint64> expectedUpdatedAt;
    std::optional<QString> objective;
    std::optional<QString> note;
    std::optional<qint64> tokenBudget;
};

// One request line: the action under its operation identity.
struct GoalControllerRequest
{
    QString operationId; // also sent as "id"
    qint64 issuedAtMs = 0;
    GoalControllerAction body;

    // Compact JSON in the fixed key order, ending with one line feed.
    QByteArray encodedLine() const;
};

// Every line the controller writes: the ready line and the replies.
struct GoalControllerEnvelope
{
    QString type;
    std::optional<QString> id;
    bool ok = false;
    std::optional<QString> message;
    std::optional<OpenClawGoalSnapshot> goal;

    // None for anything that is not such an object: a line the caller skips or refuses.
    static std::optional<GoalControllerEnvelope> decode(const QByteArray &line);
};

// The channel's errors; each carries the one text the user sees.
class OpenClawGoalBridgeError : public std::exception
{
public:
    enum class Kind { processFailed, resourceMissing, invalidResponse };

    static OpenClawGoalBridgeError processFailed(const QString &message) { return {Kind::processFailed, message}; }
    static OpenClawGoalBridgeError resourceMissing();
    static OpenClawGoalBridgeError invalidResponse();
    static OpenClawGoalBridgeError timedOut();

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    OpenClawGoalBridgeError(Kind kind, const QString &message)
        : m_kind(kind)
        , m_message(message)
        , m_utf8(message.toUtf8())
    {
    }

    Kind m_kind;
    QString m_message;
    QByteArray m_utf8;
};

// Reads lines from the controller's standard output with a deadline and a length cap. Holds the
// bytes read past the last line handed out; one reader lives as long as one controller.
class GoalControllerLineReader
{
public:
    static constexpr qsizetype maxLineBytes = 1'048'576;
    static constexpr qsizetype chunkBytes = 8'192;

    // Seconds on the monotonic clock, the unit of deadlines.
    static double now();

    // The next non-empty line without its line feed, or none once the stream has ended (a partial
    // last line is dropped). A line already buffered is returned even after the deadline. Throws
    // the time-out when more bytes are needed past the deadline, and invalidResponse for a line
    // over the cap or a failing descriptor.
    std::optional<QByteArray> readLine(int descriptor, double deadline, qsizetype maxLine = maxLineBytes);

    void clear();
    qsizetype buffered() const { return m_buffer.size() - m_start; }

private:
    QByteArray m_buffer;
    qsizetype m_start = 0;   // bytes before it were handed out already
    qsizetype m_scanned = 0; // bytes from m_start on that hold no line feed, so none is searched twice
};

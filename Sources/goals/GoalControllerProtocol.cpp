/*
 * Turns goal requests into lines of JSON, turns the controller's lines back into checked values,
 * and reads those lines from a descriptor under a deadline. A reply travels from readLine, which
 * splits bytes into lines, to GoalControllerEnvelope::decode, which hands a goal object on to
 * OpenClawGoalSnapshot::fromJson. Decoding reports bad input as none, while the reader throws
 * OpenClawGoalBridgeError for time-outs, overlong lines and descriptor failures. The reader keeps
 * unread bytes between calls, so clear() has to come before it is used on another stream.
 */
#include "goals/GoalControllerProtocol.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>

#include <poll.h>
#include <unistd.h>

namespace {

// A JSON number that is a whole 64-bit value; anything else (a string, a fraction) is refused.
std::optional<qint64> goalProtocolInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The limit stays below 2^63, about 9.223e18, so the cast that follows cannot overflow. 12.0
    // passes as 12; 12.5 fails because its truncation differs.
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(number);
}

} // namespace

std::optional<OpenClawGoalSnapshot> OpenClawGoalSnapshot::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue objective = object.value(QLatin1String("objective"));
    const QJsonValue status = object.value(QLatin1String("status"));
    if (!id.isString() || !objective.isString() || !status.isString())
        return std::nullopt;
    const std::optional<GoalLifecycleStatus> lifecycle = goalLifecycleStatus(status.toString());
    const std::optional<qint64> createdAt = goalProtocolInteger(object.value(QLatin1String("createdAt")));
    const std::optional<qint64> updatedAt = goalProtocolInteger(object.value(QLatin1String("updatedAt")));
    const std::optional<qint64> tokensUsed = goalProtocolInteger(object.value(QLatin1String("tokensUsed")));
    const std::optional<qint64> turns = goalProtocolInteger(object.value(QLatin1String("continuationTurns")));
    // The required keys are judged before any field is filled, so a caller gets a whole record or
    // none. Zero and negative numbers pass, as do empty strings for id and objective.
    if (!lifecycle || !createdAt || !updatedAt || !tokensUsed || !turns)
        return std::nullopt;
    OpenClawGoalSnapshot snapshot;
    snapshot.id = id.toString();
    snapshot.objective = objective.toString();
    snapshot.status = *lifecycle;
    snapshot.createdAt = *createdAt;
    snapshot.updatedAt = *updatedAt;
    snapshot.tokensUsed = *tokensUsed;
    snapshot.continuationTurns = *turns;
    // Optional keys: absent (or null) is none; present with another type spoils the record.
    const QJsonValue budget = object.value(QLatin1String("tokenBudget"));
    if (!budget.isUndefined() && !budget.isNull()) {
        snapshot.tokenBudget = goalProtocolInteger(budget);
        // A budget of 1.5 refuses the whole snapshot instead of passing for a goal without a
        // budget.
        if (!snapshot.tokenBudget)
            return std::nullopt;
    }
    const QJsonValue note = object.value(QLatin1String("lastStatusNote"));
    if (!note.isUndefined() && !note.isNull()) {
        if (!note.isString())
            return std::nullopt;
        snapshot.lastStatusNote = note.toString();
    }
    return snapshot;
}

QJsonObject OpenClawGoalSnapshot::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("objective"), objective},
                       {QStringLiteral("status"), goalRawValue(status)},
                       {QStringLiteral("createdAt"), createdAt},
                       {QStringLiteral("updatedAt"), updatedAt},
                       {QStringLiteral("tokensUsed"), tokensUsed},
                       {QStringLiteral("continuationTurns"), continuationTurns}};
    if (tokenBudget)
        object.insert(QStringLiteral("tokenBudget"), *tokenBudget);
    if (lastStatusNote)
        object.insert(QStringLiteral("lastStatusNote"), *lastStatusNote);
    return object;
}

QByteArray GoalControllerRequest::encodedLine() const
{
    // Written by hand so that the keys keep their order and 64-bit numbers keep every digit.
    auto text = [](const QString &value) {
        // The string gets its quotes and escapes by going through a one-element array whose
        // brackets are then cut off: ["hi"] is 6 bytes, and the 4 from index 1 are "hi". A line
        // feed inside the text comes out as an escape, so it cannot end the request line early.
        QByteArray quoted = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return quoted.mid(1, quoted.size() - 2);
    };
    QByteArray line = "{\"id\":" + text(operationId) + ",\"operationId\":" + text(operationId)
        + ",\"issuedAtMs\":" + QByteArray::number(issuedAtMs) + ",\"action\":" + text(body.action)
        + ",\"sessionKey\":" + text(body.sessionKey);
    if (body.goalId)
        line += ",\"goalId\":" + text(*body.goalId);
    if (body.expectedUpdatedAt)
        line += ",\"expectedUpdatedAt\":" + QByteArray::number(*body.expectedUpdatedAt);
    if (body.objective)
        line += ",\"objective\":" + text(*body.objective);
    if (body.note)
        line += ",\"note\":" + text(*body.note);
    if (body.tokenBudget)
        line += ",\"tokenBudget\":" + QByteArray::number(*body.tokenBudget);
    line += "}\n";
    return line;
}

std::optional<GoalControllerEnvelope> GoalControllerEnvelope::decode(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue type = object.value(QLatin1String("type"));
    const QJsonValue ok = object.value(QLatin1String("ok"));
    if (!type.isString() || !ok.isBool())
        return std::nullopt;
    GoalControllerEnvelope envelope;
    envelope.type = type.toString();
    envelope.ok = ok.toBool();
    // An id or message of another type is treated as absent, whereas a malformed goal below
    // refuses the whole envelope.
    const QJsonValue id = object.value(QLatin1String("id"));
    if (id.isString())
        envelope.id = id.toString();
    const QJsonValue message = object.value(QLatin1String("message"));
    if (message.isString())
        envelope.message = message.toString();
    const QJsonValue goal = object.value(QLatin1String("goal"));
    if (!goal.isUndefined() && !goal.isNull()) {
        envelope.goal = OpenClawGoalSnapshot::fromJson(goal);
        if (!envelope.goal)
            return std::nullopt;
    }
    return envelope;
}

OpenClawGoalBridgeError OpenClawGoalBridgeError::resourceMissing()
{
    return {Kind::resourceMissing, QStringLiteral("Quillmere Goal controller is missing from this build.")};
}

OpenClawGoalBridgeError OpenClawGoalBridgeError::invalidResponse()
{
    return {Kind::invalidResponse, QStringLiteral("OpenClaw returned an invalid Goal response.")};
}

OpenClawGoalBridgeError OpenClawGoalBridgeError::timedOut()
{
    // The kind is processFailed, so code that looks at kind() cannot tell a time-out from other
    // process failures; the message carries the difference.
    return processFailed(QStringLiteral(
        "OpenClaw Goal control timed out. The operation may have committed; refresh its state before retrying."));
}

double GoalControllerLineReader::now()
{
    // Deadlines must be built from this clock, as its zero point is unrelated to the calendar. A
    // change of the system time does not move them.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void GoalControllerLineReader::clear()
{
    m_buffer.clear();
    m_start = 0;
    m_scanned = 0;
}

std::optional<QByteArray> GoalControllerLineReader::readLine(int descriptor, double deadline, qsizetype maxLine)
{
    for (;;) {
        // Only the bytes that arrived since the last look are searched for the line feed.
        const qsizetype from = m_start + m_scanned;
        const qsizetype feed = m_buffer.indexOf('\n', from);
        if (feed >= 0) {
            const qsizetype length = feed - m_start;
            // A line of exactly maxLine bytes passes. An overlong one stays in the buffer, so the
            // next call with the same cap throws again until clear() is called.
            if (length > maxLine)
                throw OpenClawGoalBridgeError::invalidResponse();
            QByteArray line = m_buffer.mid(m_start, length);
            m_start = feed + 1;
            m_scanned = 0;
            // Drop what was handed out once it is the larger part, so the buffer stays bounded.
            if (m_start >= m_buffer.size()) {
                m_buffer.clear();
                m_start = 0;
            } else if (m_start > m_buffer.size() / 2) {
                // With 100 bytes held and 60 handed out, the other 40 move to the front. Waiting
                // for the half mark avoids a move for each line.
                m_buffer.remove(0, m_start);
                m_start = 0;
            }
            if (line.isEmpty())
                continue;
            return line;
        }
        // No line feed is left in the buffer, so the whole remainder counts as searched. The cap
        // is tested here too, or a sender that omits the line feed could grow the buffer until the
        // deadline.
        m_scanned = m_buffer.size() - m_start;
        if (m_scanned > maxLine)
            throw OpenClawGoalBridgeError::invalidResponse();

        const double left = deadline - now();
        if (left <= 0)
            throw OpenClawGoalBridgeError::timedOut();
        // Rounding up keeps a remainder of 0.3 ms from becoming a zero wait that spins. Waits are
        // cut at one second and the loop recomputes the rest: 2.5 s left gives about 1000, 1000
        // and 500 ms.
        const int waitMs = int(std::clamp(std::ceil(left * 1000.0), 1.0, 1000.0));
        pollfd watched{descriptor, POLLIN, 0};
        const int ready = ::poll(&watched, 1, waitMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw OpenClawGoalBridgeError::invalidResponse();
        }
        if (ready == 0)
            continue;
        // A hang-up is not treated as an error, since bytes may still be in the pipe; the read
        // below returns them first and 0 at the end.
        if (watched.revents & (POLLERR | POLLNVAL))
            throw OpenClawGoalBridgeError::invalidResponse();

        const qsizetype old = m_buffer.size();
        // Space for a full chunk is added, filled in place and trimmed to what arrived. A failed
        // read returns -1, which the trim counts as 0, so the earlier bytes stay as they were.
        m_buffer.resize(old + chunkBytes);
        const ssize_t count = ::read(descriptor, m_buffer.data() + old, size_t(chunkBytes));
        m_buffer.resize(old + std::max<ssize_t>(count, 0));
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            throw OpenClawGoalBridgeError::invalidResponse();
        }
        if (count == 0)
            return std::nullopt;
    }
}

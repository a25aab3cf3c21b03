// Classification through the gateway, the routed send and the recovery of a lost answer.
#include "routedchat/RoutedChatService.h"

#include "chat/AgentReplyReader.h"
#include "engine/InstallerEngine.h"
#include "engine/RuntimeSnapshotResolver.h"
#include "engine/SecretRedactor.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "routedchat/RoutedChatError.h"
#include "routedchat/RoutedChatServiceSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>
#include <QtCore/QUuid>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Largest gap, before or after, between a turn's createdAt and the history's timestamp for its
// user message. A gap of exactly 45000 ms still matches.
constexpr qint64 conversationRecoveryWindowMs = 45000;
const QLatin1String conversationIDPrefix("quillmere-routed-");

// Upper case is required: isConversationRequestFile accepts only 0-9 and A-F, so a lower-case name
// would stay behind after an interrupted run.
QString conversationUpperUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The request files of a routed turn, each named with a new upper-case UUID.
QString conversationParametersFile(const QString &folder)
{
    return folder + u"/quillmere-router-"_s + conversationUpperUUID() + u".json"_s;
}

QString conversationPromptFile(const QString &folder)
{
    return folder + u"/quillmere-routed-chat-"_s + conversationUpperUUID() + u".txt"_s;
}

// One of them, or the hidden file one was being written to when its run ended.
bool isConversationRequestFile(const QString &name)
{
    // The conditional at the end ties the two halves of a hidden name together: a leading dot
    // demands a ".tmp-" ending with six word characters, and without the dot that ending is
    // refused. So "quillmere-router-<UUID>.json" and ".quillmere-router-<UUID>.json.tmp-a1B2c3"
    // match, while the same name with only the dot or only the ending does not. Keep the pattern
    // in step with the two functions that build the names.
    static const QRegularExpression requestFile(
        u"^(\\.)?quillmere-(?:router-[0-9A-F]{8}(?:-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.json"
        "|routed-chat-[0-9A-F]{8}(?:-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.txt)(?(1)\\.tmp-\\w{6})$"_s);
    return requestFile.match(name).hasMatch();
}

// Removes the prompt file however the send ends, a failed write included.
class ConversationPromptFile
{
public:
    explicit ConversationPromptFile(QString path) : m_path(std::move(path)) {}
    // Removing a file that was never written merely returns false, so the guard can be created
    // before the write.
    ~ConversationPromptFile() { QFile::remove(m_path); }
    // Not copyable, because the first copy to be destroyed would delete the file while the other
    // still names it.
    ConversationPromptFile(const ConversationPromptFile &) = delete;
    ConversationPromptFile &operator=(const ConversationPromptFile &) = delete;
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace

// Builds the JSON object the bridge classifies, with both texts redacted first. A missing or empty
// prior leaves its key out altogether, so the first turn of a chat sends "prompt" alone.
QString RoutedChatService::classificationParameters(const QString &prompt, const std::optional<QString> &prior)
{
    // The decision needs no secret, and an older bridge takes these parameters as an argument,
    // which every process listing shows while the call runs.
    QJsonObject parameters{{u"prompt"_s, SecretRedactor::redactPlainText(prompt)}};
    if (prior && !prior->isEmpty())
        parameters.insert(u"prior"_s, SecretRedactor::redactPlainText(*prior));
    // QJsonObject writes its keys sorted: "prior" before "prompt".
    const QByteArray json = QJsonDocument(parameters).toJson(QJsonDocument::Compact);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(json);
    if (decoder.hasError())
        throw RoutedChatError::routerUnavailable(u"invalid-input"_s);
    return text;
}

// Asks the bridge for a decision, by parameters file while the shared flag is set and by plain
// argument otherwise. Only a refusal with the reason "invalid-params" leads to a second call; a
// decision with another reason is returned as it is, and an exception leaves the flag unchanged.
RoutedDecision RoutedChatService::classify(const QString &prompt, const std::optional<QString> &prior) const
{
    const int port = localGatewayPort();
    const QString parameters = classificationParameters(prompt, prior);
    if (m_bridgeReadsParametersFile->load()) {
        // The real tool's `gateway call` takes its parameters only as an argument: the user's words
        // go into a file of their own, private from its first byte, and the argument names it.
        QString error;
        const QString folder = platform::Paths::privateTemporaryDirectory(&error);
        if (folder.isEmpty())
            throw RoutedPlatformError(error);
        // Lives to the end of this block, so the file exists for the whole call and is gone before
        // the fallback call below starts.
        const ConversationPromptFile file(conversationParametersFile(folder));
        if (!platform::FileSystem::writeFileAtomically(file.path(), parameters.toUtf8(), 0600, &error))
            throw RoutedPlatformError(error);
        const QString named = QString::fromUtf8(
            QJsonDocument(QJsonObject{{u"paramsFile"_s, file.path()}}).toJson(QJsonDocument::Compact));
        const RoutedDecision decision = classifyCall(port, named);
        // A bridge of a build before the file reads no "prompt" in these parameters and says so.
        if (decision.status == QLatin1String("ok") || decision.reason != QLatin1String("invalid-params"))
            return decision;
        // Later calls go straight to the argument form, until setup installs the bundled bridge
        // and sets the flag again.
        m_bridgeReadsParametersFile->store(false);
    }
    return classifyCall(port, parameters);
}

RoutedDecision RoutedChatService::classifyCall(int port, const QString &parameters) const
{
    // Two limits apply: the gateway gets 30000 ms for the decision, and the process gets those 30
    // seconds plus the tool's start time, so the gateway's own timeout can be reported before the
    // process is stopped.
    const CommandResult result = command({u"gateway"_s, u"call"_s, u"quillmere.router.classify"_s, u"--port"_s,
                                          QString::number(port), u"--params"_s, parameters, u"--timeout"_s,
                                          u"30000"_s, u"--json"_s},
                                         30 + toolStartSeconds);
    const std::optional<QJsonObject> answer = InstallerEngine::firstJSONObject(result.output);
    if (!answer)
        throw RoutedChatError::routerUnavailable(u"invalid-gateway-response"_s);
    // The gateway wraps a method's answer as {"ok": true, "result": {…}}; a bare decision is read as it is.
    const QJsonValue inner = answer->value(u"result"_s);
    return RoutedDecision::decode(inner.isObject() ? inner.toObject() : *answer);
}

// Runs one agent turn and accepts its output only when it reports no failure, names the model that
// ran and holds a real reply text. Anything else throws, and the turn is not sent a second time.
RoutedChatReply RoutedChatService::send(const QString &prompt, const QString &modelID, const QString &sessionID) const
{
    const QString agent = routedChatAgent();
    const RuntimeRoute route = RuntimeSnapshotResolver::route(modelID, false);
    // Checked before the prompt is written or a command runs, which is what makes "No message was
    // sent" true. modelOptions filters its list by the same routes and the same "openrouter/auto"
    // exception, so change both together.
    if ((route != RuntimeRoute::Cloud && route != RuntimeRoute::OAuth) || modelID == QLatin1String("openrouter/auto"))
        throw RoutedChatError::commandFailed(
            u"This beta routes to explicitly chosen cloud or OAuth models only. No message was sent."_s);

    QString error;
    const QString folder = platform::Paths::privateTemporaryDirectory(&error);
    if (folder.isEmpty())
        throw RoutedPlatformError(error);
    // Held until send returns or throws, because the agent command reads the prompt from this path
    // while it runs.
    const ConversationPromptFile file(conversationPromptFile(folder));
    // Private from its first byte: the prompt is the user's own words.
    if (!platform::FileSystem::writeFileAtomically(file.path(), prompt.toUtf8(), 0600, &error))
        throw RoutedPlatformError(error);

    const QString output = command({u"agent"_s, u"--agent"_s, agent, u"--session-id"_s, sessionID,
                                    u"--message-file"_s, file.path(), u"--model"_s, modelID, u"--json"_s,
                                    u"--timeout"_s, u"600"_s},
                                   600 + toolStartSeconds)
                               .output;
    // A command that returned normally can still carry a failed turn in its output, so this comes
    // before any of it is read as a reply.
    if (AgentReplyReader::agentResponseIndicatesFailure(0, output))
        throw RoutedChatError::commandFailed(
            u"OpenClaw could not complete this routed turn. It was not retried automatically. "_s
            + routedFailureTail(output));

    // A reply without a model name is refused, since the result could not say whether the chosen
    // model answered.
    const std::optional<QString> actualModel = AgentReplyReader::extractAgentRuntimeModel(output);
    if (!actualModel || actualModel->isEmpty())
        throw RoutedChatError(RoutedChatError::Kind::unexpectedReply);
    // Without an answer field the reader gives the output itself back.
    const QString text = AgentReplyReader::extractAgentReply(output);
    // The echo is caught both with and without colour codes; otherwise raw tool output would
    // appear in the chat as the answer.
    if (text.isEmpty() || text == output.trimmed()
        || text == InstallerEngine::withoutColourCodes(output).trimmed())
        throw RoutedChatError(RoutedChatError::Kind::unexpectedReply);

    const AgentReplyReader::Usage usage = AgentReplyReader::extractAgentUsage(output);
    // A reply from another model is still returned, with the last field false. The comparison is
    // exact and case-sensitive.
    return {text, *actualModel, usage.input, usage.output, *actualModel == modelID};
}

// Clears files whose run ended before the guard's destructor could act. The name alone decides,
// not the age, so a file belonging to a turn still under way would go too: call it when none is
// running.
void RoutedChatService::removeRequestFilesLeftBehind()
{
    for (const QString &folder : platform::Paths::existingPrivateTemporaryDirectories()) {
        // Links are left alone: only files this application wrote are removed.
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            if (isConversationRequestFile(name))
                QFile::remove(folder + u'/' + name);
        }
    }
}

// Lower-cases the session id but not the agent id: agent "main" with session
// "quillmere-routed-AB12" gives "agent:main:explicit:quillmere-routed-ab12".
QString RoutedChatService::sessionKey(const QString &agentID, const QString &sessionID)
{
    return u"agent:"_s + agentID + u":explicit:"_s + sessionID.toLower();
}

// Looks for the answer to a turn whose reply was lost, by reading the session's history; the
// prompt is not sent again. The command fetches the history and recovery() judges it.
RoutedChatRecovery RoutedChatService::recoverPendingReply(const QString &sessionID, const QDateTime &createdAt,
                                                          const QString &expectedModelID) const
{
    // An id without the prefix and a valid UUID gives the default result without running a
    // command. The prefix test must come first, since slicing a shorter string is out of range.
    if (!sessionID.startsWith(conversationIDPrefix)
        || QUuid::fromString(QStringView(sessionID).sliced(conversationIDPrefix.size())).isNull())
        return {};
    const QString agent = routedChatAgent();
    const QString key = sessionKey(agent, sessionID);
    // Two messages are enough: recovery() compares only the last question and the answer after it.
    const QJsonObject parameters{{u"sessionKey"_s, key}, {u"agentId"_s, agent}, {u"limit"_s, 2}};
    const QString output = command({u"gateway"_s, u"call"_s, u"chat.history"_s, u"--params"_s,
                                    QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact)),
                                    u"--json"_s, u"--timeout"_s, u"15000"_s},
                                   15 + toolStartSeconds)
                               .output;
    const std::optional<QJsonObject> history = InstallerEngine::firstJSONObject(output);
    if (!history)
        throw RoutedChatError::commandFailed(u"OpenClaw did not return the routed conversation history."_s);
    return recovery(*history, key, createdAt, expectedModelID);
}

// Accepts the last exchange only when session, finished run, message times, run id and model all
// agree, so that an older or foreign answer is not shown as this turn's. A check that fails gives
// the default result; a run still active gives "running", before the messages are looked at.
RoutedChatRecovery RoutedChatService::recovery(const QJsonObject &history, const QString &key,
                                               const QDateTime &createdAt, const QString &expectedModelID)
{
    const RoutedChatRecovery unmatched;
    const QJsonValue info = history.value(u"sessionInfo"_s);
    const QJsonValue infoKey = info.toObject().value(u"key"_s);
    if (!info.isObject() || !infoKey.isString() || infoKey.toString().toLower() != key.toLower())
        return unmatched;
    const QJsonObject session = info.toObject();
    // Only a literal true counts as running; a missing or differently typed value falls through to
    // the status check.
    if (session.value(u"hasActiveRun"_s) == QJsonValue(true))
        return {RoutedChatRecovery::Kind::running, std::nullopt};
    const QJsonValue lastRunID = session.value(u"lastRunId"_s);
    if (session.value(u"status"_s) != QJsonValue(u"done"_s) || !lastRunID.isString())
        return unmatched;

    const std::optional<QJsonArray> listed = InstallerEngine::arrayOfObjects(history.value(u"messages"_s));
    // Guards the access to the last two entries below. A list with an entry that is not an object
    // should not be half read, so it is refused as a whole.
    if (!listed || listed->size() < 2)
        return unmatched;
    const QJsonArray &messages = *listed;
    const QJsonObject user = messages.at(messages.size() - 2).toObject();
    const QJsonObject assistant = messages.last().toObject();
    if (user.value(u"role"_s) != QJsonValue(u"user"_s) || assistant.value(u"role"_s) != QJsonValue(u"assistant"_s))
        return unmatched;

    const QJsonValue userTime = user.value(u"timestamp"_s);
    const QJsonValue assistantTime = assistant.value(u"timestamp"_s);
    if (!userTime.isDouble() || !assistantTime.isDouble())
        return unmatched;
    const double sent = userTime.toDouble();
    // With createdAt at 1000000 ms, a user message stamped 1030000 passes and one stamped 1046000
    // does not. The answer may carry the same timestamp as the question but not an earlier one.
    if (std::abs(sent - double(createdAt.toMSecsSinceEpoch())) > conversationRecoveryWindowMs
        || sent > assistantTime.toDouble())
        return unmatched;

    const QJsonValue meta = assistant.value(u"__openclaw"_s);
    // Ties the answer to the run the session reports as its last; matching times alone could
    // belong to another run.
    if (!meta.isObject() || meta.toObject().value(u"runId"_s) != lastRunID)
        return unmatched;

    const QJsonValue provider = assistant.value(u"provider"_s);
    const QJsonValue model = assistant.value(u"model"_s);
    const std::optional<QJsonArray> content = InstallerEngine::arrayOfObjects(assistant.value(u"content"_s));
    if (!provider.isString() || provider.toString().isEmpty() || !model.isString() || model.toString().isEmpty()
        || !content)
        return unmatched;
    const QJsonArray &items = *content;

    const QString providerPrefix = provider.toString() + QLatin1Char('/');
    // Brings both spellings to one form: provider "openai" gives "openai/gpt-6-sol" for the model
    // "gpt-6-sol" as well as for "openai/gpt-6-sol".
    const QString ran = model.toString().startsWith(providerPrefix) ? model.toString() : providerPrefix + model.toString();
    // Stricter than send, which returns another model's reply with a mark. Here it is no match,
    // which is why the result below can state true for the model.
    if (ran != expectedModelID)
        return unmatched;

    QStringList texts;
    for (const QJsonValue &item : items) {
        const QJsonObject part = item.toObject();
        // Parts of other types are skipped, so text "A", a non-text part and text "B" become "A"
        // and "B" on two lines.
        if (part.value(u"type"_s) == QJsonValue(u"text"_s) && part.value(u"text"_s).isString())
            texts.append(part.value(u"text"_s).toString());
    }
    const QString answer = texts.join(QLatin1Char('\n')).trimmed();
    if (answer.isEmpty())
        return unmatched;

    const QJsonObject usage = assistant.value(u"usage"_s).toObject();
    // A count that is missing or not a number stays empty rather than becoming zero, so unknown
    // usage is not reported as none.
    const auto count = [&](const QString &name) -> std::optional<qint64> {
        const QJsonValue value = usage.value(name);
        return value.isDouble() ? std::optional(qint64(value.toDouble())) : std::nullopt;
    };
    return {RoutedChatRecovery::Kind::recovered,
            RoutedChatReply{answer, ran, count(u"input"_s), count(u"output"_s), true}};
}

/*
 * Takes a failed turn from its error message to the step that may mend it, and sends a question
 * again. The error's text is classified, and the kind leads to another screen, a maintenance
 * notice, a repair on a pool thread or a plain retry. A repair records the message's id and raises
 * the sending flag, which keeps a second one from starting; its answer lowers both before anything
 * else is sent. A runtime recovery may end in a retry, whereas a Gateway repair leaves sending to
 * the user.
 */
#include "chat/ChatController.h"

#include "engine/SecretRedactor.h"
#include "platform/WorkerCall.h"

// The recovery card's primary action under a failed turn, its busy test and help link, and the
// retry of a message. Repairs run on a worker and report in the chat and the Help log; only the
// recovery whose message id is still recorded applies its result.

void ChatController::performChatRecovery(const ChatMessage &message, bool useDeveloperSession)
{
    // What stands for a message that could not be read is no failure to recover from.
    if (m_core.isRunning() || m_chatIsSending || message.role != QLatin1String("error") || message.unreadable)
        return;
    // The kind comes from the message's text alone, so a change in the wording of an error can
    // lead to a different recovery.
    const ChatRecoveryKind kind = ChatRecoveryPlan::classify(message.text).kind;
    switch (kind) {
    case ChatRecoveryKind::appResources:
        setChatStatus(QStringLiteral("Update or reinstall Quillmere to restore its repair resources"));
        m_core.setScreen(Navigation::Screen::Updates);
        return;
    case ChatRecoveryKind::storage:
    case ChatRecoveryKind::pluginPermissions:
        m_core.recovery()->presentMaintenanceFailure(message.text);
        return;
    case ChatRecoveryKind::runtimeVersion:
        m_core.setScreen(Navigation::Screen::Updates);
        if (chatNeighbourHooks.updateOpenClawRuntime)
            chatNeighbourHooks.updateOpenClawRuntime();
        return;
    case ChatRecoveryKind::configuration:
    // Handled by a repair that does not resend: when delivery is unknown the first message may
    // have arrived, and a retry could run it twice.
    case ChatRecoveryKind::deliveryUnknown:
    case ChatRecoveryKind::gateway:
        repairChatGateway(message, useDeveloperSession);
        return;
    case ChatRecoveryKind::authentication:
    case ChatRecoveryKind::localModel:
        setChatStatus(QStringLiteral("Open Models to finish recovery"));
        m_core.setScreen(Navigation::Screen::Models);
        return;
    case ChatRecoveryKind::session:
        // Cleared before the retry, so that the new turn does not count on a Gateway prepared for
        // the failed one.
        chatGatewayPrepared = false;
        retryChatMessage(message, useDeveloperSession);
        return;
    case ChatRecoveryKind::timeout:
        // A chat turn is asked again from its question. A developer turn is continued through the
        // hook instead, and nothing happens where the hook is not set.
        if (!useDeveloperSession)
            retryChatMessage(message, false);
        else if (chatNeighbourHooks.continueDeveloperAfterTimeout)
            chatNeighbourHooks.continueDeveloperAfterTimeout(message);
        return;
    case ChatRecoveryKind::runtimeFiles:
    case ChatRecoveryKind::unknown:
        recoverChatRuntime(message, useDeveloperSession, kind);
        return;
    }
}

void ChatController::recoverChatRuntime(const ChatMessage &message, bool useDeveloperSession, ChatRecoveryKind kind)
{
    // The discussion the error belongs to, as the Gateway repair remembers it: the report goes
    // there, and the retry runs only while it is still the one shown.
    const QString sessionID = useDeveloperSession ? m_developer.activeSessionID() : activeChatSessionID();
    // Recorded before the worker starts: the answer compares against it, and chatRecoveryIsRunning
    // shows this message as busy from here on.
    setChatRecoveryMessageID(message.id);
    setChatIsSending(true);
    setChatStatus(QStringLiteral("Recovering OpenClaw..."));
    const bool runtimeFiles = kind == ChatRecoveryKind::runtimeFiles;
    // Made before the worker is started, so the point holds the state from before the recovery.
    if (runtimeFiles)
        m_core.recovery()->createRecoveryPoint(QStringLiteral("Before OpenClaw runtime recovery"));

    const std::shared_ptr<ChatTurnActions> actions = makeChatTurnActions();
    // The worker gets its own copies and a shared pointer to the actions, and touches no member of
    // the controller.
    const QFuture<StepResult> recovery = WorkerCall::start(*QThreadPool::globalInstance(), [actions, text = message.text, runtimeFiles] {
        return actions->recoverOpenClawRuntime(text, runtimeFiles, false);
    });
    WorkerCall::whenAnswered(this, recovery, [this, message, useDeveloperSession, sessionID](const StepResult &result) {
        if (m_chatRecoveryMessageID != message.id)
            return;
        // Both must be reset before the retry below, because retryChatMessage returns at once
        // while m_chatIsSending is set.
        setChatRecoveryMessageID(std::nullopt);
        setChatIsSending(false);
        chatGatewayPrepared = false;
        const QString redacted = SecretRedactor::redactConfigText(result.message);
        m_core.appendHealthLog(QStringLiteral("\nChat recovery: [") + ::rawValue(result.state)
                              + QStringLiteral("] ") + redacted + QLatin1Char('\n'));
        // Asked again because the user may have moved to another discussion meanwhile. A retry
        // works on the one shown: it would not find the message there, would start from the end of
        // the list, and would resend that discussion's last question.
        const QString shown = useDeveloperSession ? m_developer.activeSessionID() : activeChatSessionID();
        if (result.state == InstallState::Ok) {
            setChatStatus(QStringLiteral("Retrying..."));
            if (shown == sessionID)
                retryChatMessage(message, useDeveloperSession);
            return;
        }
        setChatStatus(QStringLiteral("Recovery needs attention"));
        m_core.recovery()->presentMaintenanceFailure(result.message);
        // Goes to the discussion the recovery began in, even when another is shown; if it was
        // deleted meanwhile, changeChatSession finds no session and the message is dropped.
        appendChatMessage(ChatMessage::make(QStringLiteral("error"), QStringLiteral("Recovery could not finish.\n\n") + redacted,
                                            std::nullopt, ChatMessage::applicationModelName()),
                          sessionID);
    });
}

void ChatController::repairChatGateway(const ChatMessage &message, bool useDeveloperSession)
{
    const QString sessionID = useDeveloperSession ? m_developer.activeSessionID() : activeChatSessionID();
    setChatRecoveryMessageID(message.id);
    setChatIsSending(true);
    // Unlike the runtime recovery this also marks the whole application as running, so the answer
    // has to clear both flags.
    m_core.setIsRunning(true);
    setChatStatus(QStringLiteral("Checking Gateway..."));
    m_core.recovery()->createRecoveryPoint(QStringLiteral("Before Gateway connection recovery"));

    const std::shared_ptr<ChatTurnActions> actions = chatTurnActions ? chatTurnActions() : ChatTurnActions::engine(m_core.engine);
    // Copied here so that the worker does not reach into m_core; it may be empty, and calling an
    // empty std::function throws.
    const std::function<void()> resetGoals = m_core.goalProcessReset;
    const QUuid id = message.id;
    const InstallerEngine::Progress report = WorkerCall::reporter<QString>(this, [this, id](const QString &line) {
        // A line that arrives after the answer finds no recorded id and is dropped, so late
        // progress cannot overwrite the final status.
        if (m_chatRecoveryMessageID != id)
            return;
        setChatStatus(line);
        m_core.appendHealthLog(line + QLatin1Char('\n'));
    });
    const QFuture<StepResult> repair = WorkerCall::start(*QThreadPool::globalInstance(), [actions, resetGoals, report] {
        // Reset on both sides of the preparation, whatever its result.
        if (resetGoals)
            resetGoals();
        const StepResult result = actions->prepareChatGateway(true, report);
        if (resetGoals)
            resetGoals();
        return result;
    });
    WorkerCall::whenAnswered(this, repair, [this, id, sessionID](const StepResult &result) {
        if (m_chatRecoveryMessageID != id)
            return;
        setChatRecoveryMessageID(std::nullopt);
        m_core.setIsRunning(false);
        setChatIsSending(false);
        const bool ok = result.state == InstallState::Ok;
        // Follows the result both ways: a failed repair also withdraws an earlier preparation.
        chatGatewayPrepared = ok;
        // One redacted copy serves the Help log, the maintenance notice and the conversation.
        const QString redacted = SecretRedactor::redactConfigText(result.message);
        m_core.appendHealthLog(QStringLiteral("\nGateway recovery: [") + ::rawValue(result.state)
                      + QStringLiteral("] ") + redacted + QLatin1Char('\n'));
        setChatStatus(ok ? QStringLiteral("Ready") : QStringLiteral("Recovery needs attention"));
        // Narrower than `ok`: a result that is neither Ok nor Fail gives an error message in the
        // chat but no maintenance notice.
        if (result.state == InstallState::Fail)
            m_core.recovery()->presentMaintenanceFailure(redacted);
        appendChatMessage(
            ok ? ChatMessage::make(QStringLiteral("assistant"),
                                   redacted + QStringLiteral("\nCheck the discussion before sending the previous message again."),
                                   std::nullopt, ChatMessage::applicationModelName())
               : ChatMessage::make(QStringLiteral("error"), redacted, std::nullopt, ChatMessage::applicationModelName()),
            sessionID);
        if (chatNeighbourHooks.refreshVersions)
            chatNeighbourHooks.refreshVersions();
    });
}

bool ChatController::chatRecoveryIsRunning(const ChatMessage &message) const
{
    // With no recovery recorded the optional is empty and equals no id, so the answer is false for
    // every message.
    return m_chatRecoveryMessageID == message.id;
}

void ChatController::openChatRecoveryHelp(const ChatMessage &message)
{
    m_core.setScreen(Navigation::Screen::HealthCenter);
    // The check is optional: without the hook the screen still opens and the error is still
    // logged.
    if (chatNeighbourHooks.runHealthCheck)
        chatNeighbourHooks.runHealthCheck();
    m_core.appendHealthLog(QStringLiteral("\nLatest chat error:\n")
                          + SecretRedactor::redactConfigText(message.text) + QLatin1Char('\n'));
}

void ChatController::retryChatMessage(const ChatMessage &message, bool useDeveloperSession)
{
    // A message that could not be read stays in its row: a retry would remove it.
    if (m_chatIsSending || message.unreadable)
        return;
    QList<ChatMessage> messages = useDeveloperSession ? m_developer.messages() : chatMessages();
    auto refill = [this, useDeveloperSession](const ChatMessage &user) {
        const QString image = user.imagePath.value_or(QString());
        if (useDeveloperSession) {
            setDeveloperInput(user.text);
            setDeveloperImagePath(image);
        } else {
            setChatInput(user.text);
            setChatImagePath(image);
        }
    };
    // Any other role, such as a user's own message, is only put back into the composer; the user
    // decides whether to send it.
    if (message.role != QLatin1String("assistant") && message.role != QLatin1String("error")) {
        refill(message);
        return;
    }
    // The question the answer replied to: the nearest user message before it. Everything from
    // that question on goes, and the question is sent again as a new turn.
    const qsizetype at = std::find_if(messages.cbegin(), messages.cend(),
                                      [&message](const ChatMessage &m) { return m.id == message.id; })
                       - messages.cbegin();
    // For user A, assistant B, user C, error D, a retry of D starts at index 2 and stops at C. C
    // and D are taken out, A and B stay, and C is sent again.
    qsizetype userAt = -1;
    for (qsizetype index = std::min(at, messages.size()) - 1; index >= 0; --index) {
        if (messages[index].role == QLatin1String("user")) {
            userAt = index;
            break;
        }
    }
    // No question comes before the message, so there is nothing to send and the conversation stays
    // as it is.
    if (userAt < 0)
        return;
    // A copy, not a reference: the removal below shifts the list's elements while its condition
    // still reads this id.
    const ChatMessage user = messages[userAt];
    messages.removeIf([&](const ChatMessage &m) { return m.id == message.id || m.id == user.id; });
    QString sessionID;
    if (useDeveloperSession) {
        m_developer.setMessages(messages);
        m_developer.ensureSession();
        sessionID = m_developer.activeSessionID();
    } else {
        updateSelectedChatSession([messages](ChatSession &session) { session.messages = messages; });
        sessionID = activeChatSessionID();
    }
    // sendChatMessage is given a session and no text, so the composer has to hold the question
    // before the call.
    refill(user);
    sendChatMessage(sessionID, useDeveloperSession);
}

QList<ChatMessage> ChatController::transcriptMessages(bool useDeveloperSession) const
{
    // Chat messages come from memory alone: a discussion whose messages are not held yet gives an
    // empty list until they are read.
    return useDeveloperSession ? m_developer.messages() : chatMessages();
}

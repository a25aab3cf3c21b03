/*
 * Builds the menus and recovery cards of chat messages and carries out what is chosen on them
 * through the chat controller. Menu actions, copies and recoveries name a message by id, and
 * message() turns that id into a copy of the matching transcript message; with no controller or no
 * match they end quietly. The card's label and the step taken on a click both come from
 * classifying the error text and passing the plan through firstButton(), so the two follow one
 * rule. Controller signals and the developer switch raise a revision number that tells the view to
 * read its cards again.
 */
#include "chat/views/ChatTranscriptActions.h"

#include "chat/views/ChatLongText.h"
#include "engine/SecretRedactor.h"
#include "platform/WorkerCall.h"

#include <QtCore/QThreadPool>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

// The default lookup reads m_goalLink at each call, so it follows a link set or destroyed later,
// and it answers false while there is none.
ChatTranscriptActions::ChatTranscriptActions(QObject *parent)
    : QObject(parent)
    , goalPlanStored([this](const QString &sessionID) { return m_goalLink && m_goalLink->planStored(sessionID); })
{
}

void ChatTranscriptActions::setGoalLink(ChatGoalLink *goalLink)
{
    if (m_goalLink == goalLink)
        return;
    m_goalLink = goalLink;
    emit goalLinkChanged();
}

void ChatTranscriptActions::setState(ChatController *state)
{
    using C = ChatController;
    // Each listed signal can change what a card shows, so all of them lead to bump(). A false
    // result from relink ends the setter with no signal sent.
    if (!m_state.relink(state, {&C::chatRecoveryMessageIDChanged, &C::chatSessionsChanged, &C::selectedChatSessionIDChanged,
                                &C::developerChatSessionChanged},
                        this, &ChatTranscriptActions::bump))
        return;
    bump();
    emit stateChanged();
}

void ChatTranscriptActions::setDeveloper(bool developer)
{
    if (m_developer == developer)
        return;
    m_developer = developer;
    emit developerChanged();
    bump();
}

void ChatTranscriptActions::bump()
{
    // The number itself means nothing; only its change matters to whoever reads it.
    ++m_revision;
    emit revisionChanged();
}

QList<ChatTranscriptActions::MenuItem> ChatTranscriptActions::menuItems(const QString &role, bool pinned)
{
    QList<MenuItem> items{{QStringLiteral("copy"), QStringLiteral("Copy")},
                          {QStringLiteral("pin"), pinned ? QStringLiteral("Unpin from project") : QStringLiteral("Pin to project")},
                          {QStringLiteral("note"), QStringLiteral("Save as note")}};
    // A user message gets four entries ending in "edit"; any other role, "error" included, gets
    // five ending in "retry" and "channel".
    if (role == QLatin1String("user")) {
        items.append({QStringLiteral("edit"), QStringLiteral("Edit & resend")});
    } else {
        items.append({QStringLiteral("retry"), QStringLiteral("Retry")});
        items.append({QStringLiteral("channel"), QStringLiteral("Send to channel")});
    }
    return items;
}

QVariantList ChatTranscriptActions::menuFor(const QString &role, bool pinned)
{
    QVariantList list;
    for (const MenuItem &item : menuItems(role, pinned))
        list.append(QVariantMap{{QStringLiteral("action"), item.action}, {QStringLiteral("text"), item.text}});
    return list;
}

std::optional<ChatMessage> ChatTranscriptActions::message(const QString &messageID) const
{
    if (!m_state)
        return std::nullopt;
    // Text that is no valid UUID parses to the null id, which can match only a message whose own
    // id is null.
    const QUuid id = QUuid::fromString(messageID);
    for (const ChatMessage &message : m_state->transcriptMessages(m_developer)) {
        if (message.id == id)
            return message;
    }
    return std::nullopt;
}

void ChatTranscriptActions::trigger(const QString &action, const QString &messageID)
{
    // A message is found only while m_state is set, so the branches below use m_state without
    // checking it. An action name none of them knows does nothing.
    const std::optional<ChatMessage> found = message(messageID);
    if (!found)
        return;
    if (action == QLatin1String("copy"))
        copy(messageID);
    else if (action == QLatin1String("pin"))
        m_state->toggleChatMessagePin(*found);
    else if (action == QLatin1String("note"))
        m_state->saveChatMessageAsNote(*found);
    else if (action == QLatin1String("edit"))
        m_state->editChatMessage(*found);
    else if (action == QLatin1String("retry"))
        m_state->retryChatMessage(*found, false);
    else if (action == QLatin1String("channel"))
        m_state->sendChatMessageToChannel(*found);
}

void ChatTranscriptActions::copy(const QString &messageID)
{
    const std::optional<ChatMessage> found = message(messageID);
    if (!found)
        return;
    // Both paths below end here, so copied() is emitted only once the text has been set; for a
    // long message that is after copy() has returned.
    const auto place = [this](const QString &text) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
        emit copied();
    };
    if (!ChatLongText::isLong(found->text)) {
        place(SecretRedactor::redactConfigText(found->text));
        return;
    }
    // The worker owns its own copy of the text, because the message found here is gone once this
    // method returns.
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), [text = found->text] {
        return SecretRedactor::redactConfigText(text);
    }), place);
}

void ChatTranscriptActions::showDetails()
{
    if (m_state)
        m_state->setChatCleanViewEnabled(false);
}

ChatTranscriptActions::FirstButton ChatTranscriptActions::firstButton(const ChatRecoveryPlan &plan, bool useDeveloperSession,
                                                                      bool goalPlanStored)
{
    // Only a time-out changes the button. With a plan stored, it gives "Continue Safely" in the
    // developer session and "Resume Goal" outside it; without one, the ordinary session falls back
    // to the plan's own label and "recover".
    const bool timeout = plan.kind == ChatRecoveryKind::timeout;
    if (useDeveloperSession && timeout)
        return {QStringLiteral("Continue Safely"), plan.systemImage, QStringLiteral("continueSafely")};
    if (!useDeveloperSession && timeout && goalPlanStored)
        return {QStringLiteral("Resume Goal"), plan.systemImage, QStringLiteral("resumeGoal")};
    return {plan.primaryActionLabel, plan.systemImage, QStringLiteral("recover")};
}

QVariantMap ChatTranscriptActions::recoveryCard(const QString &messageID) const
{
    const std::optional<ChatMessage> found = message(messageID);
    if (!found || found->role != QLatin1String("error"))
        return {};
    const ChatRecoveryPlan plan = ChatRecoveryPlan::classify(found->text);
    // In the developer transcript the lookup is skipped, since firstButton() ignores a stored plan
    // there.
    const FirstButton first = firstButton(plan, m_developer, !m_developer && goalPlanStored(m_state->activeChatSessionID()));
    return {{QStringLiteral("title"), plan.title},
            {QStringLiteral("explanation"), plan.explanation},
            {QStringLiteral("icon"), plan.systemImage},
            {QStringLiteral("firstLabel"), first.label},
            {QStringLiteral("firstIcon"), first.icon},
            {QStringLiteral("running"), m_state->chatRecoveryIsRunning(*found)},
            {QStringLiteral("details"), SecretRedactor::redactConfigText(found->text)}};
}

void ChatTranscriptActions::performRecovery(const QString &messageID)
{
    const std::optional<ChatMessage> found = message(messageID);
    if (!found || found->role != QLatin1String("error"))
        return;
    // "continueSafely" and "recover" need no telling apart here: both make this same call with the
    // developer flag set.
    if (m_developer) {
        m_state->performChatRecovery(*found, true);
        return;
    }
    const QString sessionID = m_state->activeChatSessionID();
    // The action is worked out again at the click, as the card does not carry it. A goal plan that
    // went away after the card was drawn therefore leads to the ordinary recovery.
    const FirstButton first = firstButton(ChatRecoveryPlan::classify(found->text), false, goalPlanStored(sessionID));
    if (first.action != QLatin1String("resumeGoal")) {
        m_state->performChatRecovery(*found, false);
        return;
    }
    // goalPlanStored can be replaced from outside and may answer true with no link set, so the
    // link is checked on its own.
    if (m_goalLink)
        m_goalLink->resumeAfterTimeout(sessionID, found->id);
}

void ChatTranscriptActions::openRecoveryHelp(const QString &messageID)
{
    if (const std::optional<ChatMessage> found = message(messageID))
        m_state->openChatRecoveryHelp(*found);
}

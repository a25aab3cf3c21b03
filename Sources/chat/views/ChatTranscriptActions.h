#pragma once

#include "chat/ChatController.h"
#include "chat/ChatMessage.h"
#include "chat/ChatRecoveryPlan.h"
#include "chat/views/ChatGoalLink.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// What the transcript's bubbles and recovery cards offer and do: the message actions menu, the
// copy, "Show details", and the recovery card's texts and buttons. Each action names its message
// by id and acts on the message of the selected discussion that carries it.
class ChatTranscriptActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ChatController *state READ state WRITE setState NOTIFY stateChanged)
    // The goals side's link, which "Resume Goal" hands a timed-out goal turn back to.
    Q_PROPERTY(ChatGoalLink *goalLink READ goalLink WRITE setGoalLink NOTIFY goalLinkChanged)
    // Changes whenever a recovery starts or ends or the conversation changes, so that the cards
    // read their buttons again.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // The developer transcript's cards: its messages, "Continue Safely" for a time-out, and every
    // recovery acting on the developer session.
    Q_PROPERTY(bool developer READ developer WRITE setDeveloper NOTIFY developerChanged)

public:
    explicit ChatTranscriptActions(QObject *parent = nullptr);

    ChatController *state() const { return m_state.get(); }
    void setState(ChatController *state);
    int revision() const { return m_revision; }
    ChatGoalLink *goalLink() const { return m_goalLink; }
    void setGoalLink(ChatGoalLink *goalLink);
    bool developer() const { return m_developer; }
    void setDeveloper(bool developer);

    struct MenuItem
    {
        QString action; // "copy", "pin", "note", "edit", "retry" or "channel"
        QString text;
        friend bool operator==(const MenuItem &, const MenuItem &) = default;
    };
    // The message actions menu of a message with this role, in order.
    static QList<MenuItem> menuItems(const QString &role, bool pinned);
    Q_INVOKABLE static QVariantList menuFor(const QString &role, bool pinned);
    Q_INVOKABLE void trigger(const QString &action, const QString &messageID);

    // The clipboard gets the message text, whole, with its secrets masked, and nothing else; a long
    // message is masked on a worker and reaches the clipboard when that is done.
    Q_INVOKABLE void copy(const QString &messageID);
    // Asks the transcript to show a long message whole, in its viewer.
    Q_INVOKABLE void showWhole(const QString &messageID) { emit wholeMessageRequested(messageID); }
    // "Show details": clean view ends for the whole chat.
    Q_INVOKABLE void showDetails();

    // The recovery card's first button.
    struct FirstButton
    {
        QString label;
        QString icon;
        QString action; // "continueSafely", "resumeGoal" or "recover"
        friend bool operator==(const FirstButton &, const FirstButton &) = default;
    };
    static FirstButton firstButton(const ChatRecoveryPlan &plan, bool useDeveloperSession, bool goalPlanStored);
    // The card of an error message: title, explanation, icon, firstLabel, firstIcon, running
    // (its repair runs), details (the redacted error text); empty for any other message.
    Q_INVOKABLE QVariantMap recoveryCard(const QString &messageID) const;
    Q_INVOKABLE void performRecovery(const QString &messageID);
    Q_INVOKABLE void openRecoveryHelp(const QString &messageID);

    // Whether a goal plan is stored for a discussion, as the goal link tells; tests give their own.
    std::function<bool(const QString &sessionID)> goalPlanStored;

    // The message of the transcript served that carries this id.
    std::optional<ChatMessage> message(const QString &messageID) const;

signals:
    void stateChanged();
    void wholeMessageRequested(const QString &messageID);
    // A copy is on the clipboard.
    void copied();
    void goalLinkChanged();
    void revisionChanged();
    void developerChanged();

private:
    void bump();

    FollowedObject<ChatController> m_state{this};
    QPointer<ChatGoalLink> m_goalLink;
    int m_revision = 0;
    bool m_developer = false;
};

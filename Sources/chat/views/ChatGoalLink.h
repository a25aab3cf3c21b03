#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>

// What the chat's views hand over to goal runs: "Open Goals" and "Resume Goal" pass a discussion
// to the Goals screen, and the recovery card asks whether a discussion carries a goal plan. The
// goals side provides the link that does it; without one the chat offers no goal action.
class ChatGoalLink : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Goals screen provides the chat's goal link.")

public:
    using QObject::QObject;

    // Whether a goal plan is stored for the discussion.
    virtual bool planStored(const QString &sessionID) const;
    // The Goals screen has just come: it shows the discussion.
    virtual void openDiscussion(const QString &sessionID);
    // A goal turn of the discussion timed out: the goal takes the work back. The failed turn leaves
    // the conversation, the Goals screen comes and the run goes on there.
    virtual void resumeAfterTimeout(const QString &sessionID, const QUuid &messageID);
};

/*
 * Default goal link: reports no stored plan and ignores both hand-overs.
 */
#include "chat/views/ChatGoalLink.h"

bool ChatGoalLink::planStored(const QString &) const
{
    return false;
}

void ChatGoalLink::openDiscussion(const QString &)
{
}

void ChatGoalLink::resumeAfterTimeout(const QString &, const QUuid &)
{
}

/*
 * Copies the job-related fields out of a card and puts them back into one. The constructor and
 * applying() must cover the same fields, or a restored card would keep part of a change.
 */
#include "board/KanbanCronFields.h"

KanbanCronFields::KanbanCronFields(const KanbanCard &card)
    : title(card.title)
    , detail(card.detail)
    , agentID(card.agentID)
    , reviewSchedule(card.reviewSchedule)
    , scheduleTimeZoneID(card.scheduleTimeZoneID)
    , scheduleKind(card.scheduleKind)
    , cronEnabled(card.cronEnabled)
    , deliveryMode(card.deliveryMode)
    , deliveryChannel(card.deliveryChannel)
    , deliveryAccount(card.deliveryAccount)
    , deliveryTo(card.deliveryTo)
    , cronJobID(card.cronJobID)
{
}

// Takes the card by value, so the caller's own card stays untouched and the result has to be used.
KanbanCard KanbanCronFields::applying(KanbanCard card) const
{
    card.title = title;
    card.detail = detail;
    card.agentID = agentID;
    card.reviewSchedule = reviewSchedule;
    card.scheduleTimeZoneID = scheduleTimeZoneID;
    card.scheduleKind = scheduleKind;
    card.cronEnabled = cronEnabled;
    card.deliveryMode = deliveryMode;
    card.deliveryChannel = deliveryChannel;
    card.deliveryAccount = deliveryAccount;
    card.deliveryTo = deliveryTo;
    card.cronJobID = cronJobID;
    return card;
}

#pragma once

#include "board/KanbanCard.h"

#include <QtCore/QString>

// The twelve fields of a card that its scheduled job is made from. Never stored: compared to tell
// whether an edit changed the job, and kept to put a failed change back.
struct KanbanCronFields
{
    QString title;
    QString detail;
    QString agentID;
    QString reviewSchedule;
    QString scheduleTimeZoneID;
    QString scheduleKind;
    bool cronEnabled = true;
    QString deliveryMode;
    QString deliveryChannel;
    QString deliveryAccount;
    QString deliveryTo;
    QString cronJobID;

    KanbanCronFields() = default;
    explicit KanbanCronFields(const KanbanCard &card);

    // The card with these twelve fields; its id, priority and dates stay.
    KanbanCard applying(KanbanCard card) const;

    friend bool operator==(const KanbanCronFields &, const KanbanCronFields &) = default;
};

// What a failed job change put at risk: the fields before it and the ones it tried to establish.
struct KanbanCronRollback
{
    KanbanCronFields previous;
    KanbanCronFields attempted;
};

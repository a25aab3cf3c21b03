#pragma once

#include "board/KanbanCard.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

// One row of a card's timeline. The tint is a name the view maps to a colour: "muted", "accent"
// (the palette's) or "orange", "green", "blue", "purple" (the adaptive system colours).
struct KanbanTimelineItem
{
    QString title;
    QString value;
    QString tint;

    friend bool operator==(const KanbanTimelineItem &, const KanbanTimelineItem &) = default;
};

// The hour and minute with an AM/PM marker, "9:05 AM", in the given zone; the day is not shown.
QString kanbanShortDate(platform::ReferenceDate date, const QTimeZone &zone = QTimeZone::systemTimeZone());

// Created, the automation when it is on, at most one state of the card's work, and Updated.
// `running`: the card's run-now is in progress; `scheduleLabel`: the card's schedule as the board
// labels it.
QList<KanbanTimelineItem> kanbanTimelineItems(const KanbanCard &card, const QString &columnID, bool running,
                                              const QString &scheduleLabel,
                                              const QTimeZone &zone = QTimeZone::systemTimeZone());

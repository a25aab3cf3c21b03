/*
 * Checks the two functions that turn a card into timeline text: one formats a moment as a clock
 * time in a given zone, the other lists a card's events. All moments are built in Berlin time in
 * December 2026. The first test fixes the clock format, and the second uses those same strings as
 * the expected Created and Updated values in a table of cases.
 */
#include "board/KanbanTimeline.h"

#include <gtest/gtest.h>

namespace {

const QTimeZone timelineZone(QByteArrayLiteral("Europe/Berlin"));

// Berlin is one hour ahead of UTC in December, so 14:30 here must read 1:30 PM when formatted for
// UTC.
platform::ReferenceDate berlinTime(int day, int hour, int minute)
{
    return platform::ReferenceDate::fromDateTime(QDateTime(QDate(2026, 12, day), QTime(hour, minute), timelineZone));
}

} // namespace

TEST(KanbanTimeline, ShortDatesAreHourAndMinuteInTheGivenZone)
{
    EXPECT_EQ(kanbanShortDate(berlinTime(11, 9, 5), timelineZone), QStringLiteral("9:05 AM"));
    EXPECT_EQ(kanbanShortDate(berlinTime(12, 14, 30), timelineZone), QStringLiteral("2:30 PM"));
    EXPECT_EQ(kanbanShortDate(berlinTime(12, 0, 0), timelineZone), QStringLiteral("12:00 AM"));
    EXPECT_EQ(kanbanShortDate(berlinTime(12, 14, 30), QTimeZone(QByteArrayLiteral("UTC"))), QStringLiteral("1:30 PM"));
}

TEST(KanbanTimeline, ItemsFollowAutomationRunAndColumn)
{
    KanbanCard card;
    card.createdAt = berlinTime(11, 9, 5);
    card.updatedAt = berlinTime(12, 14, 30);
    const KanbanTimelineItem created{QStringLiteral("Created"), QStringLiteral("9:05 AM"), QStringLiteral("muted")};
    const KanbanTimelineItem updated{QStringLiteral("Updated"), QStringLiteral("2:30 PM"), QStringLiteral("muted")};
    const KanbanTimelineItem planned{QStringLiteral("Cron"), QStringLiteral("1d \u00B7 planned"), QStringLiteral("orange")};
    const KanbanTimelineItem linked{QStringLiteral("Cron"), QStringLiteral("1d \u00B7 linked"), QStringLiteral("green")};

    KanbanCard manual = card;
    // Only this copy turns automation off; card keeps the default and has no job ID, which is what
    // the planned case relies on.
    manual.cronEnabled = false;
    KanbanCard bound = card;
    bound.cronJobID = QStringLiteral("job-1");

    struct Case
    {
        const char *name;
        KanbanCard card;
        const char *column;
        bool running;
        QList<KanbanTimelineItem> items;
    };
    // Expected order is Created, Cron, the column's own item, Updated. Running takes precedence
    // over the column, so a running card in review shows Run instead of Result.
    const QList<Case> cases{
        {"backlog without automation", manual, "backlog", false, {created, updated}},
        {"planned in ready", card, "ready", false, {created, planned, updated}},
        {"linked in doing", bound, "doing", false,
         {created, linked, {QStringLiteral("Work"), QStringLiteral("in progress"), QStringLiteral("accent")}, updated}},
        {"running in review", bound, "review", true,
         {created, linked, {QStringLiteral("Run"), QStringLiteral("running now"), QStringLiteral("blue")}, updated}},
        {"review", manual, "review", false,
         {created, {QStringLiteral("Result"), QStringLiteral("waiting approval"), QStringLiteral("purple")}, updated}},
        {"done", manual, "done", false,
         {created, {QStringLiteral("Result"), QStringLiteral("approved"), QStringLiteral("green")}, updated}},
        {"column ids are exact", manual, "Done", false, {created, updated}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kanbanTimelineItems(c.card, QString::fromUtf8(c.column), c.running, QStringLiteral("1d"), timelineZone), c.items)
            << c.name;
}

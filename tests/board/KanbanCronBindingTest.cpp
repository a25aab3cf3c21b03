/*
 * Checks how the text printed by a cron listing becomes a map from board card id to job id. A job
 * claims a card through its description or its declaration key, and a card is bound only when a
 * single job claims it. One test runs hand-written inventories through the parser, the other a
 * recorded listing.
 */
#include "board/KanbanCronBinding.h"
#include "support/FakeTool.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

using Bindings = QMap<QString, QString>;

// Takes the jobs as comma-separated JSON without the outer brackets, so a case can also slip in
// something that is not an object. The total of 9 never matches the jobs given, so the binding
// must go by the array alone.
QString inventoryOf(const char *jobs)
{
    return QStringLiteral("{\"jobs\":[") + QString::fromUtf8(jobs) + QStringLiteral("],\"total\":9,\"hasMore\":false}");
}

} // namespace

TEST(KanbanCronBinding, EachCardClaimedByExactlyOneJobIsBound)
{
    struct Case
    {
        const char *name;
        QString output;
        // Card id to job id; an empty map means that nothing may be bound.
        Bindings bindings;
    };
    const QString c1 = QStringLiteral("c1");
    // An empty string id drops the job, but an id of the wrong type is passed over: "" with jobId
    // j2 binds nothing, while 7 with jobId j2 binds c1 to j2. One stray string in the array voids
    // the whole listing, even the good job beside it.
    const QList<Case> cases{
        {"description and key name c1",
         inventoryOf(R"({"id":"j1","description":"Managed by Quillmere card c1","declarationKey":"quillmere-kanban-c1"})"),
         {{c1, QStringLiteral("j1")}}},
        {"only the snake-case key",
         inventoryOf(R"({"id":"j1","declaration_key":"quillmere-kanban-c1"})"), {{c1, QStringLiteral("j1")}}},
        {"description and key disagree",
         inventoryOf(R"({"id":"j1","description":"Managed by Quillmere card c1","declarationKey":"quillmere-kanban-c2"})"), {}},
        {"two jobs claim c1",
         inventoryOf(R"({"id":"j1","declarationKey":"quillmere-kanban-c1"},{"id":"j2","declarationKey":"quillmere-kanban-c1"})"), {}},
        {"the same job listed twice counts once",
         inventoryOf(R"({"id":"j1","declarationKey":"quillmere-kanban-c1"},{"id":"j1","description":"Managed by Quillmere card c1"})"),
         {{c1, QStringLiteral("j1")}}},
        {"an empty id skips the job even with jobId",
         inventoryOf(R"({"id":"","jobId":"j2","declarationKey":"quillmere-kanban-c1"})"), {}},
        {"a numeric id gives way to jobId",
         inventoryOf(R"({"id":7,"jobId":"j2","declarationKey":"quillmere-kanban-c1"})"), {{c1, QStringLiteral("j2")}}},
        {"a marker with nothing after it",
         inventoryOf(R"({"id":"j1","description":"Managed by Quillmere card ","declarationKey":"quillmere-kanban-"})"), {}},
        {"the rest is taken whole",
         inventoryOf(R"x({"id":"j1","description":"Managed by Quillmere card c1 (copy)"})x"),
         {{QStringLiteral("c1 (copy)"), QStringLiteral("j1")}}},
        {"the prefix is case-sensitive",
         inventoryOf(R"({"id":"j1","description":"managed by Quillmere card c1","declarationKey":"Quillmere-kanban-c1"})"), {}},
        {"a mistyped camel-case key gives way to the snake-case one",
         inventoryOf(R"({"id":"j1","declarationKey":5,"declaration_key":"quillmere-kanban-c1"})"), {{c1, QStringLiteral("j1")}}},
        {"a warning line first",
         QStringLiteral("Config warning: plugin x\n")
             + inventoryOf(R"({"id":"j1","declarationKey":"quillmere-kanban-c1"})"),
         {{c1, QStringLiteral("j1")}}},
        {"no JSON at all", QStringLiteral("Error: Gateway not reachable"), {}},
        {"no jobs array", QStringLiteral(R"({"ok":false,"error":{"message":"Gateway not reachable"}})"), {}},
        {"one string among the jobs",
         inventoryOf(R"({"id":"j1","declarationKey":"quillmere-kanban-c1"},"stray")"), {}},
    };
    // EXPECT lets the remaining cases run after a failure, and the name says which one it was.
    for (const Case &c : cases)
        EXPECT_EQ(kanbanCronInventoryBindings(c.output), c.bindings) << c.name;
}

// Recorded from the real `openclaw --no-color cron list --all --json` of a fresh gateway with three
// board cards: the gateway's own three managed jobs bind nothing.
TEST(KanbanCronBinding, ARealListingBindsOnlyTheBoardsJobs)
{
    QFile file(fixturePath(QStringLiteral("openclaw/cron-list-all.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The line put in front starts with a bracket like a JSON array, so the parser has to get past
    // it to the real object.
    EXPECT_EQ(kanbanCronInventoryBindings(QStringLiteral("[plugins] ready\n") + QString::fromUtf8(file.readAll())),
              (Bindings{{QStringLiteral("kanban-card-at"), QStringLiteral("b7fe30e7-67d5-4862-acbd-937b1d0c026d")},
                        {QStringLiteral("kanban-card-every"), QStringLiteral("fe3cdd61-3ba1-417d-a545-3966f416c997")},
                        {QStringLiteral("kanban-card-cron"), QStringLiteral("825fc9f0-8d73-4286-972e-efd596f27d93")}}));
}

// The task board screen: each state loads in both appearances without a warning; the columns, the
// counts and the tiles follow the state; the tiles' buttons hand their card to the board; showing
// and Refresh ask for what the board needs.
#include "agents/AgentsFixture.h"
#include "automation/AutomationWorld.h"
#include "board/views/KanbanBoardScreenModel.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/KanbanGalleryStates.h"
#include "shell/PointerHover.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using viewtest::findItem;

// Shows the whole board over a state the test sets by hand. Tests change the state through
// state(), board() or states, then read the result from the items of the view, found by object
// name.
class KanbanBoardScreenTest : public ::testing::Test
{
protected:
    InstallerViewModel &state() { return harness.state(); }
    BoardController &board() { return *harness.state().board(); }

    QQuickItem *show()
    {
        // Loading on show is turned off, so the view displays the state the test prepared; what
        // showing asks for is tested on the screen model further down.
        QQuickItem *view = harness.show(QByteArray("import QtQuick\nimport Quillmere.Board\n"
                                                   "KanbanCenter { width: 1500; height: 1200; loadsWhenShown: false }"));
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    static QString text(QQuickItem *view, const QString &name, const char *property = "text")
    {
        return viewtest::itemText(view, name, property);
    }
    static QQuickItem *tile(QQuickItem *view, const char *cardID)
    {
        // Null when the view holds no tile for that card, so tests check the result before relying
        // on it.
        return findItem(view, QStringLiteral("kanbanCard_") + QString::fromUtf8(cardID));
    }
    // Whether the button of the tile's icon action `name` can be clicked.
    static bool actionEnabled(QQuickItem *tile, const char *name)
    {
        // Looks at the button inside the action, not at the action item itself. A missing action
        // also gives false, so a false result alone does not prove that the action exists.
        QQuickItem *action = findItem(tile, QString::fromLatin1(name));
        return action && viewtest::itemEnabled(action, QStringLiteral("iconActionButton"));
    }

    // Members are built in this order and destroyed in reverse: the temporary home is there before
    // the harness creates its state and goes away last.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    viewtest::KanbanGalleryStates states;
};

TEST_F(KanbanBoardScreenTest, EveryStateLoadsInBothAppearances)
{
    // The changes add up, so their order matters: hiding completed tasks, the list filter and the
    // search are applied one after another to the same cards, and the last round has all three
    // active.
    const auto changes = std::vector<std::function<void()>>{
        [this] { states.showEmpty(&state()); },
        [this] { states.showCards(&state()); },
        [this] { board().setKanbanHideCompleted(true); },
        [this] { board().setKanbanListFilter(QStringLiteral("Issues")); },
        [this] { board().setKanbanSearchQuery(QStringLiteral("nothing like this")); },
    };
    for (const auto &change : changes) {
        change();
        // Stops at the first state that fails, since the later ones build on it.
        ASSERT_TRUE(harness.showsInEachAppearance([&] { return show(); }));
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// A visible item below `item` (popups included) that shows `text`, other than `except`.
QQuickItem *itemShowing(QQuickItem *item, const QString &text, const QQuickItem *except)
{
    // Visibility in Qt Quick includes the ancestors, so text inside a hidden parent does not
    // count. The excluded item is only skipped as a match; its children are still searched.
    if (item != except && item->isVisible() && item->property("text").toString() == text)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = itemShowing(child, text, except))
            return found;
    return nullptr;
}

TEST_F(KanbanBoardScreenTest, AStatusLongerThanItsPillIsReadWholeOnHover)
{
    const QString status = QStringLiteral("Select one OpenClaw profile to load its Quillmere Board. Until then, tasks are "
                                          "stored on a board of their own, shown whenever no single profile is selected.");
    board().setKanbanStatus(status);
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    QQuickItem *pill = findItem(view, QStringLiteral("kanbanStatusPill"));
    ASSERT_NE(pill, nullptr);
    // The test needs a status that is really cut off; if the pill had room for it, the hover below
    // would prove nothing.
    ASSERT_TRUE(pill->property("truncated").toBool());
    QQuickWindow *window = pill->window();
    // The pill holds the full string even while it is drawn shortened, so it is left out of the
    // search. Nothing else may show the text before the pointer arrives.
    EXPECT_EQ(itemShowing(window->contentItem(), status, pill), nullptr);

    const QPoint centre = pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint();
    // Two moves to different points, both on the pill's middle line, so the pointer also moves
    // within the pill after entering it.
    QTest::mouseMove(window, centre - QPoint(2, 0));
    QTest::mouseMove(window, centre);
    harness.render();
    // The tip may come up after a delay, so this polls for up to five seconds instead of checking
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemShowing(window->contentItem(), status, pill) != nullptr; }, 5000));
}

TEST_F(KanbanBoardScreenTest, ColumnsCountsAndTilesFollowTheState)
{
    states.showEmpty(&state());
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(view, QStringLiteral("screenTitle")), QStringLiteral("QUILLMERE BOARD"));
    QQuickItem *backlog = findItem(view, QStringLiteral("kanbanColumn_backlog"));
    ASSERT_NE(backlog, nullptr);
    EXPECT_TRUE(findItem(backlog, QStringLiteral("addTaskButton"))->isVisible());
    // The empty state has no tasks but still has one agent.
    EXPECT_EQ(text(findItem(view, QStringLiteral("agentsMetric")), QStringLiteral("metricValue")), QStringLiteral("1"));

    // The view stays up while the state changes beneath it, so what follows also proves that the
    // items update without being created again.
    states.showCards(&state());
    harness.render();
    EXPECT_EQ(text(view, QStringLiteral("kanbanStatusPill")), QStringLiteral("Running Draft release notes with main..."));
    QQuickItem *drafting = tile(view, "drafting");
    ASSERT_NE(drafting, nullptr);
    // A running card's button changes its label and is disabled, and its start button is hidden,
    // so the same card cannot be started twice from its tile.
    EXPECT_EQ(text(drafting, QStringLiteral("runNowButton")), QStringLiteral("Running"));
    EXPECT_FALSE(findItem(drafting, QStringLiteral("runNowButton"))->isEnabled());
    EXPECT_EQ(text(drafting, QStringLiteral("receiptText")), QStringLiteral("Running"));
    EXPECT_FALSE(findItem(drafting, QStringLiteral("startButton"))->isVisible());
    QQuickItem *launch = tile(view, "launch");
    ASSERT_NE(launch, nullptr);
    EXPECT_TRUE(findItem(launch, QStringLiteral("schedulingBadge"))->isVisible());
    EXPECT_EQ(text(findItem(launch, QStringLiteral("scheduleBadge")), QStringLiteral("badgeText")),
              QStringLiteral("2026-12-14T09:00:00+01:00 \u00B7 Zurich"));
    EXPECT_EQ(text(findItem(tile(view, "weekly"), QStringLiteral("agentBadge")), QStringLiteral("badgeText")), QStringLiteral("Scribe"));
    EXPECT_EQ(text(findItem(tile(view, "weekly"), QStringLiteral("deliveryBadge")), QStringLiteral("badgeText")),
              QStringLiteral("Telegram \u00B7 set"));
    // This card has no automation and lies in the first column: it has nothing to schedule and no
    // column to its left, so both actions are disabled.
    QQuickItem *idea = tile(view, "idea");
    EXPECT_FALSE(findItem(idea, QStringLiteral("automationRow"))->isVisible());
    EXPECT_EQ(text(findItem(idea, QStringLiteral("scheduleBadge")), QStringLiteral("badgeText")), QStringLiteral("No cron"));
    EXPECT_FALSE(actionEnabled(idea, "scheduleButton"));
    EXPECT_FALSE(actionEnabled(idea, "moveLeftButton"));
    EXPECT_EQ(text(tile(view, "failing"), QStringLiteral("receiptText")), QStringLiteral("Failed"));
    // Approval is offered on the card waiting in review and not on the weekly one.
    EXPECT_TRUE(findItem(tile(view, "review"), QStringLiteral("approveButton"))->isVisible());
    EXPECT_FALSE(findItem(tile(view, "weekly"), QStringLiteral("approveButton"))->isVisible());
    // The eight are drafting, launch, weekly, idea, failing, review, unknown and shipped.
    EXPECT_EQ(text(findItem(view, QStringLiteral("tasksMetric")), QStringLiteral("metricValue")), QStringLiteral("8"));

    // The latest board run: a newer scheduled job's run does not hide it; without one it is absent.
    QList<AutomationReceipt> receipts = state().cron()->automationReceipts();
    // A copy of the first receipt with a different source and title, so the source is what decides
    // whether the panel may show it.
    AutomationReceipt cronRun = receipts.first();
    cronRun.source = AutomationReceipt::Source::cron;
    cronRun.title = QStringLiteral("Nightly job");
    // The newest receipt comes first in the list; the panel must pass over this one and still show
    // the board run behind it.
    receipts.prepend(cronRun);
    state().cron()->setAutomationReceipts(receipts);
    harness.render();
    EXPECT_TRUE(findItem(view, QStringLiteral("receiptPanel"))->isVisible());
    EXPECT_EQ(text(findItem(view, QStringLiteral("receiptPanel")), QStringLiteral("receiptHeading")), QStringLiteral("Latest Kanban run"));
    // Now only the cron receipt is left, so the panel has nothing to show and hides.
    state().cron()->setAutomationReceipts({cronRun});
    harness.render();
    EXPECT_FALSE(findItem(view, QStringLiteral("receiptPanel"))->isVisible());

    // Both limits apply together. The column counts give the cards still shown, not those stored,
    // so Done reads 0 and its placeholder explains why.
    board().setKanbanHideCompleted(true);
    board().setKanbanListFilter(QStringLiteral("Active"));
    harness.render();
    QQuickItem *done = findItem(view, QStringLiteral("kanbanColumn_done"));
    EXPECT_EQ(text(done, QStringLiteral("columnCount")), QStringLiteral("0"));
    EXPECT_EQ(text(findItem(done, QStringLiteral("emptyPlaceholder")), QStringLiteral("emptyText")), QStringLiteral("Completed tasks hidden"));
    EXPECT_EQ(text(findItem(view, QStringLiteral("kanbanColumn_ready")), QStringLiteral("columnCount")), QStringLiteral("0"));
    EXPECT_EQ(text(findItem(view, QStringLiteral("kanbanColumn_doing")), QStringLiteral("columnCount")), QStringLiteral("2"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(KanbanBoardScreenTest, TileButtonsHandTheirCardToTheBoard)
{
    // The presses below form one sequence on the same board, so each step depends on the ones
    // before. Column indexes are 0 backlog, 1 ready, 2 doing, 3 review and 4 done.
    states.showCards(&state());
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(harness.press(tile(view, "review"), QStringLiteral("approveButton")));
    // A moved card goes to the top of its new column, so checking the first card is enough to find
    // it.
    EXPECT_EQ(board().kanbanColumns().at(4).cards.first().id, QStringLiteral("review"));
    EXPECT_EQ(board().kanbanStatus(), QStringLiteral("Task approved and moved to Done."));
    ASSERT_TRUE(harness.press(tile(view, "unknown"), QStringLiteral("sendBackButton")));
    EXPECT_EQ(board().kanbanColumns().at(2).cards.first().id, QStringLiteral("unknown"));
    // Follows one card through the columns: right takes it from 0 to 1, start from 1 to 2, and
    // left back to 1. The tile is looked up again for every press, because a move may replace it.
    ASSERT_TRUE(harness.press(tile(view, "idea"), QStringLiteral("moveRightButton")));
    EXPECT_EQ(board().kanbanColumns().at(1).cards.first().id, QStringLiteral("idea"));
    ASSERT_TRUE(harness.press(tile(view, "idea"), QStringLiteral("startButton")));
    EXPECT_EQ(board().kanbanStatus(), QStringLiteral("Task moved to In Progress. Work starts now."));
    ASSERT_TRUE(harness.press(tile(view, "idea"), QStringLiteral("moveLeftButton")));
    EXPECT_EQ(board().kanbanColumns().at(1).cards.first().id, QStringLiteral("idea"));
    ASSERT_TRUE(harness.press(tile(view, "shipped"), QStringLiteral("removeButton")));
    EXPECT_FALSE(board().kanbanCardLocation(QStringLiteral("shipped")).has_value()) << "deleted without asking";
    EXPECT_EQ(board().kanbanStatus(), QStringLiteral("Task removed."));
    ASSERT_TRUE(harness.press(tile(view, "weekly"), QStringLiteral("editButton")));
    EXPECT_TRUE(board().showKanbanTaskEditor());
    // The editor must open for the card whose button was pressed, with its title already filled
    // in. It is cancelled before the next button opens it again.
    EXPECT_EQ(board().kanbanEditingCardID(), QStringLiteral("weekly"));
    EXPECT_EQ(board().kanbanEditorTitle(), QStringLiteral("Weekly digest"));
    board().cancelKanbanTaskEditor();
    // The search starts at the review column because the backlog has a button of the same name.
    // The new task must get the column it was added from.
    ASSERT_TRUE(harness.press(findItem(view, QStringLiteral("kanbanColumn_review")), QStringLiteral("addTaskButton")));
    EXPECT_EQ(board().kanbanEditingColumnID(), QStringLiteral("review"));
    board().cancelKanbanTaskEditor();
    ASSERT_TRUE(harness.press(view, QStringLiteral("newTaskButton")));
    // The board's general button belongs to no column, so the new task starts in the backlog.
    EXPECT_EQ(board().kanbanEditingColumnID(), QStringLiteral("backlog"));
    board().cancelKanbanTaskEditor();
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// A tile's disabled actions still say what they would do when the pointer rests on them, as the
// enabled ones do; clicking them changes nothing.
TEST_F(KanbanBoardScreenTest, DisabledTileActionsStillShowTheirTips)
{
    states.showCards(&state());
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    // A snapshot to compare with after each click on a disabled action; it stays valid because no
    // enabled action is clicked in this test.
    const QList<KanbanColumn> before = board().kanbanColumns();
    const struct
    {
        const char *card;
        const char *action;
        bool enabled;
        QString tip;
    } cases[] = {
        // Each tip differs from the one before, so that a tip still leaving is not taken for it.
        {"idea", "moveRightButton", true, QStringLiteral("Move right")},
        {"idea", "moveLeftButton", false, QStringLiteral("Move left")},
        {"idea", "scheduleButton", false, QStringLiteral("Schedule as Cron Job")},
        {"shipped", "moveRightButton", false, QStringLiteral("Move right")},
    };
    for (const auto &row : cases) {
        QQuickItem *action = findItem(tile(view, row.card), QString::fromLatin1(row.action));
        // Without this check a missing action would pass for a disabled one, since actionEnabled
        // returns false for both.
        ASSERT_NE(action, nullptr) << row.card << " " << row.action;
        EXPECT_EQ(actionEnabled(tile(view, row.card), row.action), row.enabled) << row.card << " " << row.action;
        viewtest::hoverOver(action);
        EXPECT_TRUE(viewtest::toolTipComesUp(action, row.tip)) << row.card << " " << row.action;
        if (!row.enabled) {
            // A plain click at the action's centre, sent although the button is disabled, to show
            // that it is ignored.
            QTest::mouseClick(action->window(), Qt::LeftButton, {},
                              action->mapToScene(QPointF(action->width() / 2, action->height() / 2)).toPoint());
            EXPECT_TRUE(board().kanbanColumns() == before) << row.card << " " << row.action;
            // The launch card is already being scheduled when the test begins, so the set must
            // still hold exactly that one; a click that got through on idea's schedule button
            // would add a second.
            EXPECT_TRUE(board().kanbanSchedulingCardIDs() == QSet<QString>{QStringLiteral("launch")});
        }
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Showing the board over a fake `openclaw`: readiness always, agents and channels while never
// loaded or empty, the jobs silently only while a card holds one; Refresh asks for all three lists.
class KanbanBoardScreenShown : public AgentsFixture
{
protected:
    // The world lives on the heap, so its address stays the same when the pointer is handed to the
    // test.
    std::unique_ptr<AutomationWorld> makeWatchedWorld()
    {
        auto world = std::make_unique<AutomationWorld>();
        watch(world->agentsWorld);
        return world;
    }
    int commandCalls(const char *first, const char *second)
    {
        int count = 0;
        // The list matches whole arguments, not parts of them, and in any position. Each call that
        // has both words adds 1.
        for (const QStringList &call : calls())
            count += call.contains(QString::fromLatin1(first)) && call.contains(QString::fromLatin1(second));
        return count;
    }
    bool quiet(AutomationWorld &world)
    {
        // Waits until all four loads the board can start have ended. If they do not end in time
        // the result is false, and the caller must stop, as its call counts would be unfinished.
        const bool done = waitUntil([&world] {
            return !world.agents().agentsIsLoading() && !world.channels.channelsIsLoading() && !world.cron.cronJobsIsLoading()
                   && !world.cron.automationReadinessIsLoading();
        });
        settle();
        return done;
    }
};

TEST_F(KanbanBoardScreenShown, ShowingAndRefreshAskForWhatTheBoardNeeds)
{
    // The agent list is not empty, so it counts as loaded and the second showing must not ask for
    // it again. The reply without arguments stands for the other commands.
    openclaw().reply({.arguments = words("agents list")}, {.output = R"([{"id":"main","isDefault":true}])"});
    openclaw().reply({.arguments = words("cron list")}, {.output = R"({"jobs":[]})"});
    openclaw().reply({.output = "{}"});
    std::unique_ptr<AutomationWorld> world = makeWatchedWorld();
    // Declared after the world, so the screen is destroyed first and never outlives the board it
    // follows.
    KanbanBoardScreenModel screen;
    screen.setState(&world->board);
    // Each column's card model is watched from here on; a change it signals wrongly aborts the
    // test at once instead of failing a later check.
    for (QObject *column : screen.columns())
        testers.push_back(std::make_unique<QAbstractItemModelTester>(static_cast<KanbanColumnModel *>(column)->cards(),
                                                                     QAbstractItemModelTester::FailureReportingMode::Fatal));

    // The commands run in the background, so the loading flags can be read right after the call,
    // before any reply has been handled.
    screen.shown();
    EXPECT_TRUE(world->cron.automationReadinessIsLoading());
    EXPECT_TRUE(world->agents().agentsIsLoading());
    EXPECT_TRUE(world->channels.channelsIsLoading());
    EXPECT_FALSE(world->cron.cronJobsIsLoading()) << "no card holds a job";
    EXPECT_TRUE(screen.refreshDisabled());
    ASSERT_TRUE(quiet(*world));
    EXPECT_FALSE(screen.refreshDisabled());
    EXPECT_EQ(commandCalls("agents", "list"), 1);

    KanbanCard bound;
    bound.id = QStringLiteral("c");
    bound.title = QStringLiteral("Bound");
    bound.cronJobID = QStringLiteral("job-1");
    QList<KanbanColumn> columns = KanbanColumn::defaults();
    // Puts the card in the ready column of a copy of the defaults; the board sees it only once
    // setKanbanColumns is called, and the task count follows without another showing.
    columns[1].cards = {bound};
    world->board.setKanbanColumns(columns);
    EXPECT_EQ(screen.taskCount(), 1);
    // The second showing differs in one thing: a card now holds a job ID, so the job list is asked
    // for as well.
    screen.shown();
    EXPECT_TRUE(world->cron.cronJobsIsLoading());
    ASSERT_TRUE(quiet(*world));
    EXPECT_EQ(commandCalls("agents", "list"), 1) << "a loaded list is not asked again";
    EXPECT_TRUE(world->cron.cronJobLogs().isEmpty()) << "silent";

    screen.refresh();
    ASSERT_TRUE(quiet(*world));
    // Refresh asks again even for loaded lists. The agents go from 1 to 2; the jobs also reach 2,
    // one from the second showing and one from here.
    EXPECT_EQ(commandCalls("agents", "list"), 2);
    EXPECT_EQ(commandCalls("cron", "list"), 2);
}

// The features the board reads beside it are not its children: a screen that follows another board
// hears nothing more from the first one's.
TEST_F(KanbanBoardScreenShown, AScreenThatFollowsAnotherBoardHearsNoneOfTheFirstOnesNeighbours)
{
    std::unique_ptr<AutomationWorld> first = makeWatchedWorld();
    std::unique_ptr<AutomationWorld> second = makeWatchedWorld();
    KanbanBoardScreenModel screen;
    screen.setState(&first->board);
    screen.setState(&second->board);
    // Created after both setState calls, so signals they may cause are not counted.
    QSignalSpy changed(&screen, &KanbanBoardScreenModel::changed);

    // One change in each of the first world's neighbours: core, agents, channels and cron. A
    // connection left over from the first board would raise the count.
    first->core().setGatewayIsRunning(true);
    first->agents().setAgents({});
    first->channels.setChannelsIsLoading(true);
    first->cron.setAutomationReceipts({});
    EXPECT_EQ(changed.count(), 0);
    // The same kind of change in the followed world must be heard exactly once, which shows that
    // the 0 above is not a screen that hears nothing at all.
    second->cron.setAutomationReceipts({});
    EXPECT_EQ(changed.count(), 1);
}

} // namespace

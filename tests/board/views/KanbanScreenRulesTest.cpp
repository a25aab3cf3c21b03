// The task board screen's rules: which cards each column keeps, which need attention, the counts,
// the columns' empty states and the texts, symbols and colours of a tile.
#include "board/views/KanbanScreenRules.h"
#include "support/LinearTime.h"

#include <gtest/gtest.h>

using namespace KanbanScreenRules;

namespace {

// Makes a card with an id and a title. Automation is switched off here so that a test turns it on
// knowingly; a card with automation and no job counts as an issue. The agent is not set, and the
// cases below treat such a card as belonging to the agent main.
KanbanCard kanbanRuleCard(const char *id, const char *title = "Task")
{
    KanbanCard card;
    card.id = QString::fromUtf8(id);
    card.title = QString::fromUtf8(title);
    card.cronEnabled = false;
    return card;
}

AgentInfo kanbanRuleAgent(const char *id, const char *name = "")
{
    AgentInfo agent;
    agent.id = QString::fromUtf8(id);
    agent.identityName = QString::fromUtf8(name);
    return agent;
}

// The label is Telegram whatever id is passed, so a delivery text shows whether the label or the
// id telegram was used.
ChannelInfo kanbanRuleChannel(const char *id, bool running, bool connected = false)
{
    ChannelInfo channel;
    channel.id = QString::fromUtf8(id);
    channel.label = QStringLiteral("Telegram");
    channel.running = running;
    channel.connected = connected;
    return channel;
}

// Reduces cards to their ids, as strings that GoogleTest prints readably. Comparing the result
// checks the order as well as which cards are kept.
std::vector<std::string> kanbanShownIDs(const QList<KanbanCard> &cards)
{
    std::vector<std::string> list;
    for (const KanbanCard &card : cards)
        list.push_back(card.id.toStdString());
    return list;
}

} // namespace

TEST(KanbanScreenRules, ColumnsKeepTheCardsTheSearchAndFilterPass)
{
    KanbanCard urgent = kanbanRuleCard("u", "Fix login");
    urgent.priority = QStringLiteral("Urgent");
    urgent.agentID = QStringLiteral("ops");
    // Has a job id while automation stays off, so the Scheduled case shows that a job id alone is
    // enough. Its channel is not in the context either, yet it is no issue, because the delivery
    // mode was left alone.
    KanbanCard scheduled = kanbanRuleCard("s", "Digest");
    scheduled.cronJobID = QStringLiteral("job-1");
    scheduled.deliveryChannel = QStringLiteral("telegram");
    scheduled.deliveryTo = QStringLiteral("@team");
    KanbanCard running = kanbanRuleCard("r", "Draft");
    // In order: the agents, whether they are still loading, the channels and the ids of running
    // cards. Being active in the ready column depends on this last list, not on a field of the
    // card.
    const Context context{{kanbanRuleAgent("main")}, false, {}, {QStringLiteral("r")}};
    KanbanColumn ready{QStringLiteral("ready"), QStringLiteral("Ready"), {}, {}, {urgent, scheduled, running}};
    KanbanColumn review{QStringLiteral("review"), QStringLiteral("Review"), {}, {}, {scheduled}};
    KanbanColumn done{QStringLiteral("done"), QStringLiteral("Done"), {}, {}, {urgent}};

    // Settings are given in the order search, filter, hide completed. The column is held by
    // reference, so the three columns above must outlive the table. The search urgent ops finds u
    // although no single field holds both words. Under Active, s counts in review but not in
    // ready, as it is not running. With completed cards hidden, done gives an empty list even
    // though fix matches Fix login.
    const struct
    {
        const char *title;
        ViewSettings settings;
        const KanbanColumn &column;
        std::vector<std::string> shown;
    } cases[] = {
        {"all", {}, ready, {"u", "s", "r"}},
        {"spaces only match every card", {QStringLiteral(" \n\t ")}, ready, {"u", "s", "r"}},
        {"case-insensitive", {QStringLiteral("  FIX ")}, ready, {"u"}},
        {"across the priority and the agent", {QStringLiteral("urgent ops")}, ready, {"u"}},
        {"the recipient", {QStringLiteral("@team")}, ready, {"s"}},
        {"active: a running card elsewhere", {{}, QStringLiteral("Active")}, ready, {"r"}},
        {"active: the review column", {{}, QStringLiteral("Active")}, review, {"s"}},
        {"scheduled", {{}, QStringLiteral("Scheduled")}, ready, {"s"}},
        {"issues: a missing agent", {{}, QStringLiteral("Issues")}, ready, {"u"}},
        {"an unknown filter is all", {{}, QStringLiteral("Mine")}, ready, {"u", "s", "r"}},
        {"hide completed beats search", {QStringLiteral("fix"), QStringLiteral("All"), true}, done, {}},
        {"hide completed spares other columns", {{}, QStringLiteral("All"), true}, ready, {"u", "s", "r"}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(kanbanShownIDs(filteredKanbanCards(row.column, row.settings, context)), row.shown) << row.title;
}

TEST(KanbanScreenRules, IssuesAndReadiness)
{
    KanbanCard lone = kanbanRuleCard("a");
    KanbanCard automated = kanbanRuleCard("b");
    automated.cronEnabled = true;
    // The channel is spelled TeleGram while the context lists telegram, so the match must ignore
    // case. Agent ids are stricter: main does not match Main in the table.
    KanbanCard channel = kanbanRuleCard("c");
    channel.deliveryMode = QStringLiteral("channel");
    channel.deliveryChannel = QStringLiteral("TeleGram");
    channel.deliveryTo = QStringLiteral("42");
    KanbanCard blankRecipient = channel;
    blankRecipient.deliveryTo = QStringLiteral("  ");
    KanbanCard lastMode = kanbanRuleCard("d");
    lastMode.deliveryMode = QStringLiteral("last");
    lastMode.deliveryChannel = QStringLiteral("missing");
    const QList<AgentInfo> agents{kanbanRuleAgent("main")};
    // An empty agent list means two things: while loading it is not yet an answer and raises
    // nothing, afterwards it leaves the card without an agent. A channel passes when it is running
    // or connected; listed with both flags false, or not listed, it is an issue.
    const struct
    {
        const char *title;
        KanbanCard card;
        Context context;
        bool issue;
    } cases[] = {
        {"fine", lone, {agents}, false},
        {"agent missing", lone, {{kanbanRuleAgent("Main")}}, true},
        {"agents loading", lone, {{}, true}, false},
        {"no agents after loading", lone, {{}, false}, true},
        {"automation without a job", automated, {agents}, true},
        {"channel running, any case", channel, {agents, false, {kanbanRuleChannel("telegram", true)}}, false},
        {"channel connected", channel, {agents, false, {kanbanRuleChannel("telegram", false, true)}}, false},
        {"channel idle", channel, {agents, false, {kanbanRuleChannel("telegram", false)}}, true},
        {"channel not listed", channel, {agents}, true},
        {"no recipient", blankRecipient, {agents, false, {kanbanRuleChannel("telegram", true)}}, true},
        {"last never has a delivery issue", lastMode, {agents}, false},
    };
    for (const auto &row : cases)
        EXPECT_EQ(kanbanCardHasIssue(row.card, row.context), row.issue) << row.title;

    QList<KanbanColumn> board = KanbanColumn::defaults();
    board[0].cards = {lone, automated};
    board[4].cards = {automated};
    // No agents and loading over: lone fails for its agent, and the automated card fails in both
    // columns that hold it, done included, which makes 3. The lines come in the order gateway,
    // agent, tasks.
    EXPECT_EQ(kanbanReadinessIssues(GatewayState::Offline, board, {{}, false}),
              (QStringList{QStringLiteral("OpenClaw Gateway is offline"), QStringLiteral("No agent is available"),
                           QStringLiteral("3 tasks need attention")}));
    // With agents still loading, the agent line goes and lone is no longer an issue; the automated
    // card in backlog and its copy in done leave 2.
    EXPECT_EQ(kanbanReadinessIssues(GatewayState::Online, board, {{}, true}), QStringList{QStringLiteral("2 tasks need attention")});
    // Only an answer that says it is down is "offline"; a status that has not answered is not.
    EXPECT_EQ(kanbanReadinessIssues(GatewayState::NotAnswering, board, {{}, true}),
              (QStringList{QStringLiteral("OpenClaw Gateway is not answering"), QStringLiteral("2 tasks need attention")}));
    EXPECT_EQ(kanbanReadinessIssues(GatewayState::Checking, board, {{}, true}), QStringList{QStringLiteral("2 tasks need attention")});
    board[4].cards.clear();
    board[0].cards = {automated};
    EXPECT_EQ(kanbanReadinessIssues(GatewayState::Online, board, {agents}), QStringList{QStringLiteral("1 task need attention")});
}

TEST(KanbanScreenRules, MetricsAndEmptyColumns)
{
    KanbanCard on = kanbanRuleCard("on");
    on.cronEnabled = true;
    QList<KanbanColumn> board = KanbanColumn::defaults();
    EXPECT_EQ(metrics(board, 0), (Metrics{0, 0, 1, 0}));
    board[2].cards = {on, kanbanRuleCard("x")};
    board[3].cards = {on};
    EXPECT_EQ(metrics(board, 3), (Metrics{3, 2, 3, 2}));

    const KanbanColumn empty = KanbanColumn::defaults().at(1);
    KanbanColumn done = KanbanColumn::defaults().at(4);
    KanbanColumn filled = empty;
    filled.cards = {on};
    const EmptyState add{true, QStringLiteral("plus.circle"), QStringLiteral("Add task")};
    const EmptyState noMatch{false, QStringLiteral("line.3.horizontal.decrease.circle"), QStringLiteral("No matching tasks")};
    const EmptyState hidden{false, QStringLiteral("eye.slash"), QStringLiteral("Completed tasks hidden")};
    // The order of the rules shows here: hiding completed wins in done, even with a search and a
    // filter; then a search or filter gives no match; the rest offers to add. A search of two
    // spaces counts as a search here, unlike in the card filter, where blanks match every card.
    const struct
    {
        const char *title;
        KanbanColumn column;
        ViewSettings settings;
        EmptyState shown;
    } cases[] = {
        {"empty column", empty, {}, add},
        {"a search of spaces", empty, {QStringLiteral("  ")}, noMatch},
        {"a filter", empty, {{}, QStringLiteral("Active")}, noMatch},
        {"filtered out", filled, {QStringLiteral("zzz")}, noMatch},
        {"done hidden", done, {{}, QStringLiteral("All"), true}, hidden},
        {"done hidden with a search", done, {QStringLiteral("x"), QStringLiteral("Issues"), true}, hidden},
        {"another column while hiding", empty, {{}, QStringLiteral("All"), true}, add},
    };
    for (const auto &row : cases)
        EXPECT_EQ(columnEmptyState(row.column, row.settings), row.shown) << row.title;
    EXPECT_EQ(kanbanColumnDescription(QStringLiteral("review")), QStringLiteral("Waiting for validation."));
    EXPECT_EQ(kanbanColumnDescription(QStringLiteral("later")), QStringLiteral("Kanban stage."));
}

TEST(KanbanScreenRules, TileTextsSymbolsAndColours)
{
    EXPECT_EQ(kanbanCardStateLabel(QStringLiteral("doing")), QStringLiteral("Started"));
    EXPECT_EQ(kanbanCardStateIcon(QStringLiteral("backlog")), QStringLiteral("tray.full"));
    EXPECT_EQ(kanbanCardStateLabel(QStringLiteral("Doing")), QStringLiteral("Task"));
    EXPECT_EQ(kanbanCardStateIcon(QStringLiteral("later")), QStringLiteral("rectangle.stack.fill"));
    const std::pair<const char *, const char *> priorities[] = {
        {"Urgent", "red"}, {"High", "orange"}, {"Low", "muted"}, {"Normal", "accent"}, {"urgent", "accent"}, {"", "accent"}};
    for (const auto &[priority, tint] : priorities)
        EXPECT_EQ(kanbanPriorityColor(QString::fromUtf8(priority)), QString::fromUtf8(tint)) << priority;
    // The name red has a rule of its own and gives accent, while gray and an unknown spelling such
    // as Blue end at muted. Unknown priorities above end at accent instead.
    const std::pair<const char *, const char *> colours[] = {
        {"blue", "blue"}, {"green", "green"}, {"red", "accent"}, {"purple", "purple"}, {"gray", "muted"}, {"Blue", "muted"}};
    for (const auto &[name, tint] : colours)
        EXPECT_EQ(kanbanColor(QString::fromUtf8(name)), QString::fromUtf8(tint)) << name;
    EXPECT_EQ(kanbanColumnTint(KanbanColumn::defaults(), QStringLiteral("review")), QStringLiteral("purple"));
    EXPECT_EQ(kanbanColumnTint(KanbanColumn::defaults(), QStringLiteral("later")), QStringLiteral("muted"));

    // Each agent tests one step: main is shown as Claw even though it is named Boss, writer by its
    // name, and blank by its id, because a name of one space counts as none. An empty id is read
    // as main, and an unknown id is shown as it is.
    const QList<AgentInfo> agents{kanbanRuleAgent("main", "Boss"), kanbanRuleAgent("writer", "Scribe"), kanbanRuleAgent("blank", " ")};
    EXPECT_EQ(agentName(QStringLiteral("main"), agents), QStringLiteral("Claw"));
    EXPECT_EQ(agentName(QString(), agents), QStringLiteral("Claw"));
    EXPECT_EQ(agentName(QStringLiteral("writer"), agents), QStringLiteral("Scribe"));
    EXPECT_EQ(agentName(QStringLiteral("blank"), agents), QStringLiteral("blank"));
    EXPECT_EQ(agentName(QStringLiteral("gone"), agents), QStringLiteral("gone"));

    KanbanCard card = kanbanRuleCard("k");
    card.reviewSchedule = QStringLiteral("0 9 * * 1-5");
    card.scheduleKind = QStringLiteral("cron");
    card.scheduleTimeZoneID = QStringLiteral("Europe/Zurich");
    EXPECT_EQ(kanbanScheduleLabel(card, QStringLiteral("UTC")), QStringLiteral("0 9 * * 1-5"));
    card.scheduleKind = QStringLiteral("at");
    card.reviewSchedule = QStringLiteral("2026-12-14T09:00:00+01:00");
    // The place is the part after the last slash, so Europe/Zurich gives Zurich. The card's own
    // zone wins over the UTC passed in, and the time text is not converted.
    EXPECT_EQ(kanbanScheduleLabel(card, QStringLiteral("UTC")), QStringLiteral("2026-12-14T09:00:00+01:00 \u00B7 Zurich"));
    card.scheduleTimeZoneID.clear();
    EXPECT_EQ(kanbanScheduleLabel(card, QStringLiteral("America/Argentina/Buenos_Aires")),
              QStringLiteral("2026-12-14T09:00:00+01:00 \u00B7 Buenos_Aires"));
    EXPECT_EQ(kanbanScheduleLabel(card, QStringLiteral("UTC")), QStringLiteral("2026-12-14T09:00:00+01:00 \u00B7 UTC"));
    // Nothing follows the slash, so the whole id is shown rather than an empty place.
    EXPECT_EQ(kanbanScheduleLabel(card, QStringLiteral("/")), QStringLiteral("2026-12-14T09:00:00+01:00 \u00B7 /"));
}

TEST(KanbanScreenRules, DeliveryLabels)
{
    const QList<ChannelInfo> channels{kanbanRuleChannel("telegram", true)};
    // Automation off wins over a full channel and recipient. After it, mode none wins over channel
    // last, while in channel mode a channel of none or last decides. A recipient shows as the word
    // set and not as its value 42. An unlisted channel id is turned into words, google-CHAT to
    // Google Chat, and an empty one gives an empty text.
    const struct
    {
        bool cronEnabled;
        const char *mode;
        const char *channel;
        const char *to;
        const char *label;
    } cases[] = {
        {false, "channel", "telegram", "42", "No delivery"},
        {true, "none", "telegram", "", "No delivery"},
        {true, "channel", "none", "", "No delivery"},
        {true, "last", "telegram", "", "Last channel"},
        {true, "channel", "last", "", "Last channel"},
        {true, "none", "last", "", "No delivery"},
        {true, "channel", "telegram", "42", "Telegram \u00B7 set"},
        {true, "channel", "google-CHAT", "", "Google Chat"},
        {true, "channel", "", "", ""},
    };
    for (const auto &row : cases) {
        KanbanCard card = kanbanRuleCard("d");
        card.cronEnabled = row.cronEnabled;
        card.deliveryMode = QString::fromUtf8(row.mode);
        card.deliveryChannel = QString::fromUtf8(row.channel);
        card.deliveryTo = QString::fromUtf8(row.to);
        EXPECT_EQ(kanbanDeliveryLabel(card, channels), QString::fromUtf8(row.label)) << row.mode << " " << row.channel;
    }
}

TEST(KanbanScreenRules, TheActionRowFollowsTheColumnAndTheCard)
{
    // The moves depend on a column's place in this list: backlog is first and cannot move left,
    // done is last and cannot move right.
    const QList<KanbanColumn> board = KanbanColumn::defaults();
    KanbanCard card = kanbanRuleCard("a");
    const struct
    {
        const char *column;
        bool leftDisabled, rightDisabled, review, start;
    } columns[] = {
        {"backlog", true, false, false, true}, {"ready", false, false, false, true}, {"doing", false, false, false, false},
        {"review", false, false, true, true},  {"done", false, true, false, false},
    };
    for (const auto &row : columns) {
        const Actions shown = actions(card, QString::fromUtf8(row.column), board, false);
        EXPECT_EQ(shown.moveLeftDisabled, row.leftDisabled) << row.column;
        EXPECT_EQ(shown.moveRightDisabled, row.rightDisabled) << row.column;
        EXPECT_EQ(shown.showsReview, row.review) << row.column;
        EXPECT_EQ(shown.showsStart, row.start) << row.column;
    }
    // The last argument says that the card is running: the run button then shows Running and is
    // disabled, which keeps a second run from being started there.
    Actions shown = actions(card, QStringLiteral("ready"), board, true);
    EXPECT_TRUE(shown.scheduleDisabled);
    EXPECT_EQ(shown.scheduleIcon, QStringLiteral("calendar.badge.plus"));
    EXPECT_EQ(shown.scheduleHelp, QStringLiteral("Schedule as Cron Job"));
    EXPECT_EQ(shown.runText, QStringLiteral("Running"));
    EXPECT_EQ(shown.runIcon, QStringLiteral("hourglass"));
    EXPECT_TRUE(shown.runDisabled);
    card.cronEnabled = true;
    card.cronJobID = QStringLiteral("job");
    shown = actions(card, QStringLiteral("ready"), board, false);
    EXPECT_FALSE(shown.scheduleDisabled);
    EXPECT_EQ(shown.scheduleIcon, QStringLiteral("calendar.badge.clock"));
    EXPECT_EQ(shown.scheduleHelp, QStringLiteral("Edit linked Cron Job"));
    EXPECT_EQ(shown.runText, QStringLiteral("Run now"));
    EXPECT_EQ(shown.runIcon, QStringLiteral("paperplane.fill"));
}

// The screen filters every column and counts the board's issues on each change: ten times the cards
// may cost at most twelve times the time.
TEST(KanbanScreenScaling, FilteringAndCountingGrowLinearly)
{
    keepLargeBlocksOnTheHeap();
    // Builds a board whose number of issues can be worked out. Even cards have automation but no
    // job, and every fifth card is in channel mode with no channel named. In each ten, indexes 0,
    // 2, 4, 5, 6 and 8 are at issue, so 10,000 cards give 6,000.
    const auto board = [](int cards) {
        QList<KanbanColumn> columns = KanbanColumn::defaults();
        for (int index = 0; index < cards; ++index) {
            KanbanCard card = kanbanRuleCard("c", "Weekly task");
            card.id = QStringLiteral("kanban-card-%1").arg(index);
            card.detail = QStringLiteral("Details of task %1").arg(index);
            card.cronEnabled = index % 2 == 0;
            card.deliveryMode = index % 5 == 0 ? QStringLiteral("channel") : QStringLiteral("last");
            columns[index % columns.size()].cards.append(card);
        }
        return columns;
    };
    const QList<KanbanColumn> small = board(1000);
    const QList<KanbanColumn> large = board(10000);
    const Context context{{kanbanRuleAgent("main")}, false, {kanbanRuleChannel("telegram", true)}, {}};
    // The search matches the title Weekly task on each card, so the Issues filter decides what is
    // left. Hiding completed is off, or the cards in done would be counted as issues but not as
    // shown.
    const ViewSettings settings{QStringLiteral("weekly"), QStringLiteral("Issues"), false};
    const auto pass = [&](const QList<KanbanColumn> &columns) {
        qsizetype shown = 0;
        for (const KanbanColumn &column : columns)
            shown += filteredKanbanCards(column, settings, context).size();
        return shown + kanbanIssueCount(columns, context);
    };
    // Stops the test before the timing if the numbers are wrong, since the time of a pass that
    // skips cards would prove nothing.
    ASSERT_EQ(pass(large), 12000); // 6,000 cards at issue, each shown and counted
    std::pair<double, double> times;
    // The call fills the times through its last argument, first for the small board, then for the
    // large one; the message is built afterwards, and only on failure.
    EXPECT_TRUE(scalesWithin(tenfoldLinearBound, [&] { pass(small); }, [&] { pass(large); }, &times))
        << "filter and count: " << times.first << " ns for 1,000, " << times.second << " ns for 10,000";
}

/*
 * Checks the rules behind the cron job screen by calling CronScreenRules directly on plain values.
 * Small builders make jobs, agents and channels with little more than the fields a rule reads, and
 * most tests run a table of inputs with their expected answers. Many fields are optional, and an
 * absent value can give another result than an empty one, so several tables hold both. The clock
 * is passed in as a fixed moment; the zone is process-wide state, which inCronZone sets for
 * readings that depend on it.
 */
#include "automation/views/CronScreenRules.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Agent, delivery and next run keep the defaults of CronJobInfo, so a test sets just what its rule
// looks at. The label matters as well: it makes the job count as scheduled and stands in for a
// missing next run.
CronJobInfo cronRuleJob(const QString &name, bool enabled = true)
{
    CronJobInfo job;
    job.id = name + QStringLiteral("-id");
    job.name = name;
    job.enabled = enabled;
    job.scheduleLabel = QStringLiteral("Every 30m");
    return job;
}

CronJobInfo cronChannelJob(std::optional<QString> channel, std::optional<QString> to)
{
    CronJobInfo job = cronRuleJob(QStringLiteral("deliver"));
    job.deliveryMode = QStringLiteral("channel");
    job.deliveryChannel = std::move(channel);
    job.deliveryTo = std::move(to);
    return job;
}

AgentInfo cronRuleAgent(const QString &id, std::optional<QString> model = {})
{
    AgentInfo agent;
    agent.id = id;
    agent.model = std::move(model);
    return agent;
}

// The two flags are set apart from each other because a channel that runs without being connected
// raises no issue, as IssueRule shows.
ChannelInfo cronRuleChannel(const QString &id, bool running, bool connected)
{
    ChannelInfo channel;
    channel.id = id;
    channel.running = running;
    channel.connected = connected;
    return channel;
}

// Runs the block with the process's zone set, so local readings are known.
template<typename Body>
void inCronZone(const char *zone, Body body)
{
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    // The body is a lambda, so a failed ASSERT inside it returns from the body alone and the zone
    // is still put back afterwards.
    body();
    if (previous.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
}

} // namespace

TEST(CronScreenRules, SearchRunsOverTheSixFieldsJoinedNeverTheIDOrSchedule)
{
    CronJobInfo job = cronRuleJob(QStringLiteral("Morning Brief"));
    job.description = QStringLiteral("Daily news");
    job.agentID = QStringLiteral("writer");
    job.message = QStringLiteral("Summarise the inbox");
    job.deliveryChannel = QStringLiteral("telegram");
    job.deliveryTo = QStringLiteral("@me");
    // The id and the schedule label hold text that two of the queries look for, so those queries
    // would match if either field joined the search.
    job.id = QStringLiteral("job-42");
    job.scheduleLabel = QStringLiteral("Cron: 0 9 * * *");
    // The fields are joined by single spaces in a fixed order, and the trimmed query is looked for
    // as one piece: "brief daily" runs from the name into the description, "writer summarise" from
    // the agent into the message. Spaces inside the query are kept, so "brief  daily" with two of
    // them finds nothing.
    const struct
    {
        const char *query;
        bool matches;
    } cases[] = {
        {"", true},           {" \n\t ", true},     {"  BRIEF daily ", true}, {"inbox telegram", true},
        {"writer summarise", true}, {"@ME", true}, {"job-42", false},        {"0 9", false},
        {"brief  daily", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CronScreenRules::matchesSearch(job, QString::fromUtf8(c.query)), c.matches) << c.query;
}

TEST(CronScreenRules, FilterKeepsInventoryOrderAndPausedIsDisabled)
{
    CronJobInfo orphan = cronRuleJob(QStringLiteral("orphan"));
    orphan.agentID = QStringLiteral("ghost");
    CronJobInfo pausedOrphan = cronRuleJob(QStringLiteral("paused orphan"), false);
    pausedOrphan.agentID = QStringLiteral("ghost");
    const QList<CronJobInfo> jobs{cronRuleJob(QStringLiteral("a")), pausedOrphan, orphan,
                                  cronRuleJob(QStringLiteral("b"), false)};
    const CronScreenRules::Context context{{cronRuleAgent(QStringLiteral("main"))}, false, {}};
    // Rows are positions in jobs, not in the filtered list. Issues gives 1 and 2, so a paused job
    // counts too, and a filter name the rules do not know keeps everything, like All.
    const struct
    {
        const char *filter;
        QList<int> rows;
    } cases[] = {{"All", {0, 1, 2, 3}}, {"Active", {0, 2}}, {"Paused", {1, 3}}, {"Issues", {1, 2}}, {"Other", {0, 1, 2, 3}}};
    for (const auto &c : cases)
        EXPECT_EQ(CronScreenRules::filteredRows(jobs, {}, QString::fromUtf8(c.filter), context), c.rows) << c.filter;
    const auto m = CronScreenRules::metrics(jobs);
    EXPECT_EQ(m.active, 2);
    EXPECT_EQ(m.disabled, 2);
    // Search and filter must both hold: orphan finds 1 and 2, Paused allows 1 and 3, which leaves
    // 1.
    EXPECT_EQ(CronScreenRules::filteredRows(jobs, QStringLiteral("orphan"), QStringLiteral("Paused"), context), QList<int>{1});
}

TEST(CronScreenRules, IssueRule)
{
    // Telegram runs but is not connected, and its job passes below, so running is what the rule
    // asks for. The capital T also checks that channel ids match in any letter case, while agent
    // ids must match exactly: Writer is not writer.
    const QList<ChannelInfo> channels{cronRuleChannel(QStringLiteral("Telegram"), true, false),
                                      cronRuleChannel(QStringLiteral("slack"), false, false)};
    CronJobInfo withAgent = cronRuleJob(QStringLiteral("agent"));
    withAgent.agentID = QStringLiteral("writer");
    CronJobInfo lastMode = cronRuleJob(QStringLiteral("last"));
    lastMode.deliveryMode = QStringLiteral("last");
    CronJobInfo noneMode = cronRuleJob(QStringLiteral("none"));
    // An agent is not missed while the list still loads, but an empty list that has loaded does
    // count. A channel job needs a known, running channel and a target that is more than blank
    // space; mode last needs neither.
    const struct
    {
        const char *name;
        CronJobInfo job;
        QList<AgentInfo> agents;
        bool agentsLoading;
        bool issue;
    } cases[] = {
        {"agent missing", withAgent, {cronRuleAgent(QStringLiteral("main"))}, false, true},
        {"agent missing, list empty", withAgent, {}, false, true},
        {"agent missing while agents load", withAgent, {}, true, false},
        {"agent in other case", withAgent, {cronRuleAgent(QStringLiteral("Writer"))}, false, true},
        {"agent found", withAgent, {cronRuleAgent(QStringLiteral("writer"))}, false, false},
        {"mode last", lastMode, {}, false, false},
        {"mode none", noneMode, {}, false, false},
        {"channel absent", cronChannelJob({}, QStringLiteral("x")), {}, false, true},
        {"channel empty", cronChannelJob(QString(), QStringLiteral("x")), {}, false, true},
        {"channel in other case, running, target", cronChannelJob(QStringLiteral("telegram"), QStringLiteral("@me")), {}, false, false},
        {"blank target on running channel", cronChannelJob(QStringLiteral("telegram"), QStringLiteral(" \n")), {}, false, true},
        {"absent target", cronChannelJob(QStringLiteral("telegram"), {}), {}, false, true},
        {"idle channel", cronChannelJob(QStringLiteral("slack"), QStringLiteral("#x")), {}, false, true},
        {"unknown channel", cronChannelJob(QStringLiteral("discord"), QStringLiteral("#x")), {}, false, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CronScreenRules::hasIssue(c.job, {c.agents, c.agentsLoading, channels}), c.issue) << c.name;
}

TEST(CronScreenRules, ReadinessTextsCountActiveJobsAtIssueWithOneVerb)
{
    CronJobInfo orphan = cronRuleJob(QStringLiteral("orphan"));
    orphan.agentID = QStringLiteral("ghost");
    CronJobInfo pausedOrphan = orphan;
    pausedOrphan.enabled = false;
    const CronScreenRules::Context loaded{{cronRuleAgent(QStringLiteral("main"))}, false, {}};
    // Two orphans go in and one is counted, since paused jobs are left out here, though the Issues
    // filter does list them.
    EXPECT_EQ(CronScreenRules::readinessIssues(GatewayState::Online, {orphan, pausedOrphan}, loaded),
              QStringList{QStringLiteral("1 active job need attention")});
    // The lines come in a fixed order, gateway, agents, jobs, and an empty agent list that has
    // loaded gets a line of its own.
    EXPECT_EQ(CronScreenRules::readinessIssues(GatewayState::Offline, {orphan, orphan}, {{}, false, {}}),
              (QStringList{QStringLiteral("OpenClaw Gateway is offline"), QStringLiteral("No agent is available"),
                           QStringLiteral("2 active jobs need attention")}));
    EXPECT_EQ(CronScreenRules::readinessIssues(GatewayState::Online, {orphan}, {{}, true, {}}), QStringList{});
    // Only an answer that says it is down is "offline"; a status that has not answered is not.
    EXPECT_EQ(CronScreenRules::readinessIssues(GatewayState::NotAnswering, {orphan}, {{}, true, {}}),
              QStringList{QStringLiteral("OpenClaw Gateway is not answering")});
    EXPECT_EQ(CronScreenRules::readinessIssues(GatewayState::Checking, {orphan}, {{}, true, {}}), QStringList{});
}

TEST(CronScreenRules, EmptyMessagesAndScheduledMetric)
{
    EXPECT_EQ(CronScreenRules::emptyListMessage(true, true), QStringLiteral("Checking cron jobs..."));
    EXPECT_EQ(CronScreenRules::emptyListMessage(false, true), QStringLiteral("No jobs match the current search and filter."));
    EXPECT_EQ(CronScreenRules::emptyListMessage(false, false), QStringLiteral("No cron jobs configured yet."));

    CronJobInfo bare = cronRuleJob(QStringLiteral("bare"));
    bare.scheduleLabel = QStringLiteral("Schedule");
    CronJobInfo bareWithNext = bare;
    bareWithNext.nextRun = QString();
    CronJobInfo lowerCase = bare;
    lowerCase.scheduleLabel = QStringLiteral("schedule");
    // The metrics are total, active, disabled and scheduled. Three of the four jobs are scheduled:
    // bareWithNext because its next run is present, even though empty, lowerCase because the label
    // is compared with Schedule in exact case, and the paused job by its own label.
    EXPECT_EQ(CronScreenRules::metrics({bare, bareWithNext, lowerCase, cronRuleJob(QStringLiteral("x"), false)}),
              (CronScreenRules::Metrics{4, 3, 1, 3}));
}

TEST(CronScreenRules, ParseCronDateTakesFiveReadingsStrictly)
{
    // Paris is one hour ahead of UTC in January and two in July, so the local 10:00 in winter and
    // 11:00 in summer both mean 09:00 UTC; one fixed offset would fail a row.
    inCronZone("Europe/Paris", [] {
        const QDateTime winterNine(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());
        // This reader differs from CronSchedule::cronAtDate: it takes seconds in a zoneless time,
        // but refuses fractions of a second and blank space at either end. Text with a T needs a
        // zone, and text with a space must not have one.
        const struct
        {
            const char *text;
            std::optional<QDateTime> moment;
        } cases[] = {
            {"2026-01-05T09:00:00Z", winterNine},
            {"2026-01-05T10:00:00+01:00", winterNine},
            {"2026-01-05T04:30:00-04:30", winterNine},
            {"2026-01-05T10:00+01:00", winterNine},
            {"2026-01-05 10:00:00", winterNine},
            {"2026-01-05 10:00", winterNine},
            {"2026-07-05 11:00", QDateTime(QDate(2026, 7, 5), QTime(9, 0), QTimeZone::utc())},
            {"2026-01-05T09:00:00.000Z", std::nullopt},
            {"2026-01-05T09:00:00", std::nullopt},
            {"2026-01-05T09:00Z ", std::nullopt},
            {" 2026-01-05 10:00", std::nullopt},
            {"2026-01-05 10:00Z", std::nullopt},
            {"2026-02-30 10:00", std::nullopt},
            {"   ", std::nullopt},
            {"tomorrow", std::nullopt},
        };
        for (const auto &c : cases) {
            const auto parsed = CronScreenRules::parseCronDate(QString::fromUtf8(c.text));
            ASSERT_EQ(parsed.has_value(), c.moment.has_value()) << c.text;
            if (parsed) {
                EXPECT_EQ(parsed->toUTC(), *c.moment) << c.text;
            }
        }
    });
}

TEST(CronScreenRules, NextRunPreviewRules)
{
    const QDateTime now(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());
    // The next run is readable and five minutes away, yet the preview says Stopped, so a disabled
    // job is recognised before its date matters.
    CronJobInfo stopped = cronRuleJob(QStringLiteral("s"), false);
    stopped.nextRun = QStringLiteral("2026-01-05T09:05:00Z");
    CronJobInfo absent = cronRuleJob(QStringLiteral("a"));
    CronJobInfo empty = absent;
    empty.nextRun = QString();
    CronJobInfo spaces = absent;
    spaces.nextRun = QStringLiteral("  ");
    CronJobInfo millis = absent;
    millis.nextRun = QStringLiteral("2026-01-05T09:05:00.123Z");
    // An absent and an empty next run are both unknown and show the schedule label instead. Text
    // that is there but cannot be read as a date, be it two spaces or a time with milliseconds, is
    // shown as it stands.
    const struct
    {
        CronJobInfo job;
        const char *relative;
        const char *exact;
    } cases[] = {
        {stopped, "Stopped", "This job will not run until it is started."},
        {absent, "Next run unknown", "Every 30m"},
        {empty, "Next run unknown", "Every 30m"},
        {spaces, "Next run set", "  "},
        {millis, "Next run set", "2026-01-05T09:05:00.123Z"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CronScreenRules::cronNextRunPreview(c.job, now),
                  (CronScreenRules::NextRunPreview{QString::fromUtf8(c.relative), QString::fromUtf8(c.exact)}))
            << c.exact;

    CronJobInfo parsed = absent;
    parsed.nextRun = QStringLiteral("2026-01-05T09:05:00Z");
    const auto preview = CronScreenRules::cronNextRunPreview(parsed, now);
    EXPECT_EQ(preview.relative, QStringLiteral("in 5 min"));
    EXPECT_TRUE(preview.exact.endsWith(QString::fromUtf8(" \u00b7 ") + QString::fromUtf8(QTimeZone::systemTimeZoneId())))
        << preview.exact.toStdString();
    EXPECT_EQ(CronScreenRules::relativePhrase(now.addSecs(-7200), now), QStringLiteral("2 hr. ago"));
    EXPECT_EQ(CronScreenRules::relativePhrase(now.addDays(1), now), QStringLiteral("in 1 day"));
}

TEST(CronScreenRules, AgentLookupsAndRowBadges)
{
    const QList<AgentInfo> agents{cronRuleAgent(QStringLiteral("local"), QStringLiteral("lmstudio/qwen")),
                                  cronRuleAgent(QStringLiteral("bare"))};
    CronJobInfo noAgent = cronRuleJob(QStringLiteral("n"));
    CronJobInfo emptyAgent = noAgent;
    // A present but empty agent id is treated as an agent that cannot be found, not as no agent.
    emptyAgent.agentID = QString();
    CronJobInfo ghost = noAgent;
    ghost.agentID = QStringLiteral("ghost");
    CronJobInfo local = noAgent;
    local.agentID = QStringLiteral("local");
    CronJobInfo bare = noAgent;
    bare.agentID = QStringLiteral("bare");
    const QString warning = QStringLiteral("Agent runtime not found. Refresh Agents to verify the model before relying on this job.");
    // A null icon marks the job without an agent, which gets no agent or runtime badge. An agent
    // not found and one found without a model share the label and the warning but differ in tint,
    // orange against muted. While the list loads, the warning is held back.
    const struct
    {
        const char *name;
        CronJobInfo job;
        bool loading;
        const char *runtime;
        const char *runtimeIcon;
        const char *runtimeTint;
        CronScreenRules::ModelLine line;
    } cases[] = {
        {"no agent", noAgent, false, "No agent", nullptr, nullptr, {}},
        {"empty agent", emptyAgent, false, "Runtime unknown", "cloud.fill", "orange", {warning, true}},
        {"missing", ghost, false, "Runtime unknown", "cloud.fill", "orange", {warning, true}},
        {"missing while loading", ghost, true, "Checking runtime...", "cloud.fill", "orange", {}},
        {"local", local, false, "Local LLM", "desktopcomputer", "green", {QStringLiteral("lmstudio/qwen"), false}},
        {"found without model", bare, false, "Runtime unknown", "cloud.fill", "muted", {warning, true}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CronScreenRules::cronRuntimeLabel(c.job, agents, c.loading), QString::fromUtf8(c.runtime)) << c.name;
        const auto badges = CronScreenRules::rowBadges(c.job, agents, c.loading);
        EXPECT_EQ(badges.first().label, QStringLiteral("Active")) << c.name;
        if (c.runtimeIcon) {
            // The badges are state, agent and runtime, in that order. The size has to be certain
            // before at(2), which must not be called past the end.
            ASSERT_EQ(badges.size(), 3) << c.name;
            EXPECT_EQ(badges.at(2), (CronScreenRules::Badge{QString::fromUtf8(c.runtime), QString::fromUtf8(c.runtimeIcon),
                                                            QString::fromUtf8(c.runtimeTint)}))
                << c.name;
        } else {
            EXPECT_EQ(badges.size(), 1) << c.name;
        }
        EXPECT_EQ(CronScreenRules::modelLine(c.job, agents, c.loading), c.line) << c.name;
    }
    EXPECT_EQ(CronScreenRules::rowBadges(ghost, agents, false).at(1).label, QStringLiteral("Agent: ghost"));
}

TEST(CronScreenRules, PanelsStatesAndLines)
{
    const QStringList issues{QStringLiteral("A"), QStringLiteral("B")};
    // While a check runs, the issues already known are held back and no second check is offered.
    EXPECT_EQ(CronScreenRules::readinessState(issues, true).line, QStringLiteral("Checking Gateway, agents, and delivery channels..."));
    EXPECT_FALSE(CronScreenRules::readinessState(issues, true).offersCheckAgain);
    EXPECT_EQ(CronScreenRules::readinessState({}, false),
              (CronScreenRules::ReadinessState{QStringLiteral("checkmark.shield.fill"), QStringLiteral("green"),
                                               QStringLiteral("Gateway, agents, and delivery channels are ready."), false}));
    EXPECT_EQ(CronScreenRules::readinessState(issues, false),
              (CronScreenRules::ReadinessState{QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("orange"),
                                               QString::fromUtf8("A \u00b7 B"), true}));

    using Status = AutomationReceipt::Status;
    const struct
    {
        Status status;
        const char *tint;
        const char *icon;
    } statuses[] = {{Status::running, "blue", "hourglass"},
                    {Status::succeeded, "green", "checkmark.seal.fill"},
                    {Status::failed, "red", "xmark.octagon.fill"},
                    {Status::unknown, "orange", "questionmark.diamond.fill"}};
    for (const auto &s : statuses) {
        EXPECT_EQ(CronScreenRules::automationReceiptTint(s.status), QString::fromUtf8(s.tint));
        EXPECT_EQ(CronScreenRules::receiptIcon(s.status), QString::fromUtf8(s.icon));
    }

    AutomationReceipt receipt;
    receipt.title = QStringLiteral("Brief");
    EXPECT_EQ(CronScreenRules::receiptHeading(receipt), QStringLiteral("Latest Cron Job run"));
    EXPECT_EQ(CronScreenRules::receiptDetailLine(receipt), QStringLiteral("Brief"));
    // Absent parts are left out of the line, but a present, empty model id keeps its place, which
    // leaves two separators with no text between them.
    receipt.modelID = QString();
    receipt.destination = QStringLiteral("telegram:@me");
    EXPECT_EQ(CronScreenRules::receiptDetailLine(receipt), QString::fromUtf8("Brief \u00b7  \u00b7 telegram:@me"));
    receipt.summary = QStringLiteral("Done");
    // The flag tells an error from a summary; once an error is present, it takes the summary's
    // place.
    EXPECT_EQ(CronScreenRules::receiptOutcome(receipt), (CronScreenRules::OutcomeLine{QStringLiteral("Done"), false}));
    receipt.error = QString();
    EXPECT_EQ(CronScreenRules::receiptOutcome(receipt).text, QString()); // an empty error hides the summary
    receipt.error = QStringLiteral("boom");
    EXPECT_EQ(CronScreenRules::receiptOutcome(receipt), (CronScreenRules::OutcomeLine{QStringLiteral("boom"), true}));
}

TEST(CronScreenRules, RunBadges)
{
    // A status is good when it contains success or is ok as a whole, in any letter case, so okay
    // stays orange. The label gives each word one capital and lowers the rest: partial SUCCESS now
    // becomes Partial Success Now.
    const struct
    {
        const char *status;
        const char *label;
        bool good;
    } cases[] = {{"success", "Success", true}, {"OK", "Ok", true}, {"ok", "Ok", true}, {"error", "Error", false},
                 {"partial SUCCESS now", "Partial Success Now", true}, {"okay", "Okay", false}, {"running", "Running", false}};
    for (const auto &c : cases) {
        CronRunInfo run;
        run.status = QString::fromUtf8(c.status);
        EXPECT_EQ(CronScreenRules::runBadge(run),
                  (CronScreenRules::Badge{QString::fromUtf8(c.label),
                                          c.good ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill"),
                                          c.good ? QStringLiteral("green") : QStringLiteral("orange")}))
            << c.status;
    }
}

TEST(CronScreenRules, DeleteNeedsTheWordAloneInCapitals)
{
    // Blank space round the word is dropped, tabs and line breaks included, but letter case and
    // anything between or after the letters count.
    const struct
    {
        const char *typed;
        bool confirmed;
    } cases[] = {{"DELETE", true},  {"  DELETE\t", true}, {"\nDELETE\r\n", true}, {"", false},
                 {"delete", false}, {"Delete", false},    {"DEL ETE", false},     {"DELETE!", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(CronScreenRules::deleteConfirmed(QString::fromUtf8(c.typed)), c.confirmed) << c.typed;
        // The flag outranks the text: while it is true, even the correct word leaves deletion
        // disabled.
        EXPECT_FALSE(CronScreenRules::deleteEnabled(QString::fromUtf8(c.typed), true)) << c.typed;
    }
    EXPECT_EQ(CronScreenRules::deleteButtonLabel(true), QStringLiteral("Deleting..."));
    EXPECT_EQ(CronScreenRules::deleteButtonLabel(false), QStringLiteral("Delete cron job"));
}

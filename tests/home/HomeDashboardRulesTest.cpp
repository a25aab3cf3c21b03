// What the Home dashboard and the control centre derive, as tables: readiness, next best actions,
// the activity feed, counts and summaries, the meters, gauges and card texts, the model menu.
#include "home/ControlCenterRules.h"
#include "home/HomeDashboardRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace home_dashboard_rules_test {

using Rules = HomeDashboardRules;

// Made-up screen numbers, all different, so an item's target tells which screen was chosen: 10 is
// the models screen and 11 is Help in the tests below.
const Rules::Screens screens{10, 11, 12, 13, 14};

// The title is built from the id, so expected titles can be written down directly: "gateway" gives
// "Title gateway".
RuntimeIssue issue(const char *id, RuntimeIssue::Severity severity = RuntimeIssue::Severity::Blocking)
{
    return {QString::fromUtf8(id), QStringLiteral("Title ") + QString::fromUtf8(id), QStringLiteral("Detail"), severity};
}

QStringList titles(const QList<Rules::ActionItem> &items)
{
    QStringList list;
    for (const Rules::ActionItem &item : items)
        list << item.title;
    return list;
}

TEST(HomeDashboardRules, NextBestActionsByIssuesAndWhatIsMissing)
{
    using Severity = RuntimeIssue::Severity;
    struct Case
    {
        const char *name;
        QList<RuntimeIssue> issues;
        int channels, skills, jobs;
        QStringList expected;
    };
    // The first row shows the limit: three issues come first and leave room for one of the three
    // set-up items, four in all. The chat item appears only when there is no issue and nothing is
    // missing.
    const QList<Case> cases{
        {"two blocking, one warning, nothing set up: the skills and automation items are cut",
         {issue("gateway"), issue("openclaw"), issue("lmstudio", Severity::Warning)},
         0, 0, 0,
         {QStringLiteral("Title gateway"), QStringLiteral("Title openclaw"), QStringLiteral("Title lmstudio"),
          QStringLiteral("Connect first channel")}},
        {"everything set up", {}, 1, 1, 1, {QStringLiteral("Open OpenClaw Chat")}},
        {"nothing set up, no issue",
         {},
         0, 0, 0,
         {QStringLiteral("Connect first channel"), QStringLiteral("Activate useful skills"),
          QStringLiteral("Create first automation")}},
    };
    for (const Case &row : cases) {
        RuntimeSnapshot snapshot = RuntimeSnapshot::checking();
        snapshot.issues = row.issues;
        EXPECT_EQ(titles(Rules::actionItems(snapshot, row.channels, row.skills, row.jobs, screens)), row.expected) << row.name;
    }
}

TEST(HomeDashboardRules, AnIssueLeadsToModelsOrHelpByItsId)
{
    struct Case
    {
        const char *id;
        int target;
        bool needsModelSetup;
    };
    // The last column is separate from the target: "auth" leads to the models screen like the
    // first three, yet doesn't count as a model that needs setting up.
    for (const Case &row : {Case{"model", 10, true}, Case{"local-model", 10, true}, Case{"lmstudio", 10, true},
                            Case{"auth", 10, false}, Case{"gateway", 11, false}, Case{"openclaw", 11, false}}) {
        RuntimeSnapshot snapshot = RuntimeSnapshot::checking();
        snapshot.issues = {issue(row.id, RuntimeIssue::Severity::Warning)};
        // With one channel, skill and job nothing is missing, so the first item can only come from
        // the issue.
        const Rules::ActionItem item = Rules::actionItems(snapshot, 1, 1, 1, screens).first();
        EXPECT_EQ(item.target, row.target) << row.id;
        EXPECT_EQ(item.icon, QStringLiteral("exclamationmark.triangle.fill"));
        EXPECT_EQ(item.tint, QStringLiteral("orange"));
        EXPECT_EQ(Rules::modelNeedsSetup(snapshot), row.needsModelSetup) << row.id;
    }
    EXPECT_FALSE(Rules::modelNeedsSetup(RuntimeSnapshot::checking()));
    // The chat item carries a special target of its own, not one of the five screen numbers.
    EXPECT_EQ(Rules::actionItems(RuntimeSnapshot::checking(), 1, 1, 1, screens).first().target, Rules::openChatTarget);
}

TEST(HomeDashboardRules, TheFeedKeepsEachSourcesLastTwoLinesAndAtMostFive)
{
    // Blank lines are dropped and the rest trimmed, which leaves a, b and c. The last two are kept
    // in log order, so b comes first as "Latest" and c second as "Follow-up".
    const Rules::FeedTexts spaced{QStringLiteral("a\n\n  b  \n   \nc\n"), {}, {}, {}, {}};
    const QList<Rules::FeedItem> one = Rules::activityFeed(spaced);
    ASSERT_EQ(one.size(), 2);
    EXPECT_EQ(one[0], (Rules::FeedItem{QStringLiteral("Channels"), QStringLiteral("b"), QStringLiteral("Latest"),
                                        QStringLiteral("bubble.left.and.bubble.right.fill"), QStringLiteral("blue")}));
    EXPECT_EQ(one[1].text, QStringLiteral("c"));
    EXPECT_EQ(one[1].detail, QStringLiteral("Follow-up"));

    // Eight entries in all: both of the first two sources and the first of the third.
    const Rules::FeedTexts eight{QStringLiteral("c1\nc2"), QStringLiteral("s1\ns2"), QStringLiteral("h1\nh2"),
                                 QStringLiteral("u1"), QStringLiteral("m1")};
    QStringList texts;
    for (const Rules::FeedItem &item : Rules::activityFeed(eight))
        texts << item.text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("s1"), QStringLiteral("s2"),
                                  QStringLiteral("h1")}));

    // The default entries stand in only when all five texts are empty; below, a single line from
    // the last source is enough to replace them.
    const QList<Rules::FeedItem> defaults = Rules::activityFeed({});
    ASSERT_EQ(defaults.size(), 3);
    EXPECT_EQ(defaults[0].text, QStringLiteral("No activity yet"));
    const QList<Rules::FeedItem> single = Rules::activityFeed(Rules::FeedTexts{QString(), QString(), QString(), QString(), QStringLiteral("Applied.")});
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single[0].source, QStringLiteral("Models"));
    EXPECT_EQ(single[0].tint, QStringLiteral("purple"));
}

TEST(HomeDashboardRules, CountsAndSummaries)
{
    // Connected and running each count as connected, so two of the three do. Accounts are summed
    // separately, and only the first channel has one.
    ChannelInfo connected, running, idle;
    connected.connected = true;
    connected.accounts = {QStringLiteral("default")};
    running.running = true;
    const QList<ChannelInfo> three{connected, running, idle};
    EXPECT_EQ(Rules::connectedChannels(three), 2);
    EXPECT_EQ(Rules::accountCount(three), 1);
    EXPECT_EQ(Rules::channelsCardDetail(3, 1), QStringLiteral("3 available · 1 accounts"));
    EXPECT_EQ(Rules::channelsCardDetail(0, 0), QStringLiteral("0 available · 0 accounts"));

    // Being disabled outweighs being eligible, a skill with no flag isn't active, and visibility
    // to the model is enough by itself: one of the three counts.
    OpenClawSkill eligibleButDisabled, bare, visible;
    eligibleButDisabled.eligible = true;
    eligibleButDisabled.disabled = true;
    visible.modelVisible = true;
    EXPECT_EQ(Rules::activeSkills({eligibleButDisabled, bare, visible}), 1);

    // The first job is left as constructed, so this also relies on a new CronJobInfo being
    // enabled.
    CronJobInfo on, off;
    off.enabled = false;
    EXPECT_EQ(Rules::activeCronJobs({on, off}), 1);

    // Zero of zero reads as "Not loaded" for channels and skills, but as "No active jobs" for
    // automations.
    EXPECT_EQ(Rules::channelsSummary(0, 0), QStringLiteral("Not loaded"));
    EXPECT_EQ(Rules::channelsSummary(2, 3), QStringLiteral("2 connected · 3 available"));
    EXPECT_EQ(Rules::skillsSummary(0, 0), QStringLiteral("Not loaded"));
    EXPECT_EQ(Rules::skillsSummary(1, 4), QStringLiteral("1 active · 4 installed"));
    EXPECT_EQ(Rules::cronSummary(0, 0), QStringLiteral("No active jobs"));
    EXPECT_EQ(Rules::cronSummary(1, 2), QStringLiteral("1 active · 2 jobs"));
}

TEST(HomeDashboardRules, HealthWordTintButtonAndDetail)
{
    struct Case
    {
        RuntimeHealth health;
        const char *word, *tint, *button;
        bool opensHelp;
    };
    // Blocked is the one state that changes the button's title and sends it to Help; the other
    // three, Checking included, keep "Check now".
    for (const Case &row : {Case{RuntimeHealth::Checking, "Checking...", "muted", "Check now", false},
                            Case{RuntimeHealth::Ready, "Ready", "green", "Check now", false},
                            Case{RuntimeHealth::Attention, "Needs attention", "orange", "Check now", false},
                            Case{RuntimeHealth::Blocked, "Action required", "red", "Resolve issue", true}}) {
        EXPECT_EQ(Rules::healthWord(row.health), QString::fromUtf8(row.word));
        EXPECT_EQ(Rules::healthTint(row.health), QString::fromUtf8(row.tint));
        EXPECT_EQ(Rules::readinessButtonTitle(row.health), QString::fromUtf8(row.button));
        EXPECT_EQ(Rules::readinessButtonOpensHelp(row.health), row.opensHelp);
    }
    // The placeholder reads as not checked yet even though a current time is passed in.
    const RuntimeSnapshot placeholder = RuntimeSnapshot::checking();
    EXPECT_EQ(Rules::healthDetail(placeholder, platform::ReferenceDate::now()),
              QStringLiteral("Not configured · Not checked yet"));
    QStringList checks;
    // Title and flag are joined into one string, so a single comparison covers the order, the
    // names and the readiness.
    for (const Rules::ReadinessCheck &check : Rules::readinessChecks(placeholder))
        checks << check.title + (check.ready ? QStringLiteral("+") : QStringLiteral("-"));
    EXPECT_EQ(checks, (QStringList{QStringLiteral("OpenClaw-"), QStringLiteral("Gateway-"), QStringLiteral("Model-"),
                                   QStringLiteral("Authentication-")}));
}

TEST(HomeDashboardRules, MeterFillAndPerformanceTexts)
{
    struct Case
    {
        double width, value, fill;
    };
    // The fill never falls below 6 or exceeds the track: 0.5 of 200 gives 100, and 1.5 is held at
    // 200. NaN gets the minimum too; it needs its own row because every ordered comparison with it
    // is false.
    for (const Case &row : {Case{200, 0, 6}, Case{200, -1, 6}, Case{200, std::numeric_limits<double>::quiet_NaN(), 6},
                            Case{200, 0.5, 100}, Case{200, 1.5, 200}})
        EXPECT_EQ(Rules::meterFillWidth(row.width, row.value), row.fill) << row.value;

    EXPECT_EQ(Rules::cpuLabel(12.4), QStringLiteral("12%"));
    EXPECT_EQ(Rules::memoryLabel(0, 0), QStringLiteral("0.0 / 0.0 GB"));
    // A total of zero gives 0 instead of a division by zero, as happens before any figures are
    // known.
    EXPECT_EQ(Rules::fraction(3, 0), 0);
    EXPECT_EQ(Rules::swapLabel(0, 0), QStringLiteral("0.00 / 0.00 GB"));
    EXPECT_EQ(Rules::swapTint(0), QStringLiteral("orange"));
    EXPECT_EQ(Rules::swapTint(3.99), QStringLiteral("orange"));
    // The limit belongs to red: 3.99 is still orange, 4.0 is not.
    EXPECT_EQ(Rules::swapTint(4.0), QStringLiteral("red"));
    EXPECT_EQ(Rules::megabytes(0), QStringLiteral("0 MB"));
}

TEST(HomeDashboardRules, UsageCardDetail)
{
    using Summary = ModelUsage::UsageSummary;
    EXPECT_EQ(Rules::usageDetail({}), QStringLiteral("No recorded usage yet"));
    // The first two figures are tokens in and out, the last is the number of requests. 1500 is
    // shortened to 1.5K, while 300 stays as it is; the noun is singular for exactly one request.
    EXPECT_EQ(Rules::usageDetail(Summary{1500, 300, 1800, 1}), QStringLiteral("1 request · in 1.5K / out 300"));
    EXPECT_TRUE(Rules::usageDetail(Summary{10, 10, 20, 2}).startsWith(QStringLiteral("2 requests · ")));
    // The number of requests is written in full: 1200 here, where a token count of that size would
    // be shortened.
    EXPECT_TRUE(Rules::usageDetail(Summary{10, 10, 20, 1200}).startsWith(QStringLiteral("1200 requests · ")));
    EXPECT_EQ(ModelUsage::formatTokenCount(1800), QStringLiteral("1.8K"));
    EXPECT_EQ(ModelUsage::formatTokenCount(2500000), QStringLiteral("2.5M"));
}

TEST(ControlCenterRules, GaugeRatioTintAndStub)
{
    struct Case
    {
        double ratio;
        const char *tint;
        double fill; // of a 100-wide track
    };
    // Both limits belong to the higher band: 0.65 is already orange and 0.85 already red. The fill
    // has a floor of 4, which also takes negative ratios, and a ceiling at the track's width of
    // 100.
    for (const Case &row : {Case{0, "green", 4}, Case{-0.2, "green", 4}, Case{0.649, "green", 64.9},
                            Case{0.65, "orange", 65}, Case{0.849, "orange", 84.9}, Case{0.85, "red", 85},
                            Case{2.5, "red", 100}}) {
        EXPECT_EQ(ControlCenterRules::gaugeTint(row.ratio), QString::fromUtf8(row.tint)) << row.ratio;
        // Compared with a tolerance, since 100 times a ratio such as 0.649 need not give exactly
        // the double nearest to 64.9.
        EXPECT_DOUBLE_EQ(ControlCenterRules::gaugeFillWidth(100, row.ratio), row.fill) << row.ratio;
    }
}

TEST(ControlCenterRules, MachineAndProcessTexts)
{
    // Not capped at 100, unlike the gauge's fill.
    EXPECT_EQ(ControlCenterRules::cpuText(250), QStringLiteral("250.0 %"));
    EXPECT_EQ(ControlCenterRules::cpuText(0), QStringLiteral("0.0 %"));
    // The total is never shown below 0.1, so an unknown total doesn't print as zero; the used
    // amount has no such floor.
    EXPECT_EQ(ControlCenterRules::memoryText(0, 0), QStringLiteral("0.0 / 0.1 GB"));
    EXPECT_EQ(ControlCenterRules::memoryText(0.05, 0.1), QStringLiteral("0.1 / 0.1 GB"));
    EXPECT_EQ(ControlCenterRules::memoryText(12, 16), QStringLiteral("12.0 / 16.0 GB"));
    EXPECT_EQ(ControlCenterRules::availableText(0), QStringLiteral("0.0 GB"));
    EXPECT_EQ(ControlCenterRules::swapText(0.5, 2), QStringLiteral("0.50 / 2.00 GB"));
    // Without a swap total the used figure is ignored and a short text takes the place of the
    // pair, where the dashboard's swapLabel prints both zeros.
    EXPECT_EQ(ControlCenterRules::swapText(3, 0), QStringLiteral("0 GB"));
    EXPECT_EQ(ControlCenterRules::processPid(12345), QStringLiteral("12345"));
    EXPECT_EQ(ControlCenterRules::processCpu(7.26), QStringLiteral("7.3%"));
    // Stays in megabytes however large; 2048 isn't turned into gigabytes.
    EXPECT_EQ(ControlCenterRules::processMemory(2048), QStringLiteral("2048 MB"));
}

TEST(ControlCenterRules, TheModelMenuOffersTheCatalogueOrOnePlaceholder)
{
    using Entry = ControlCenterRules::ModelEntry;
    // With an empty catalogue the one entry still carries the id passed in, so choosing it keeps
    // the current model.
    EXPECT_EQ(ControlCenterRules::modelEntries({}, QStringLiteral("kimi")),
              (QList<Entry>{{QStringLiteral("No OpenRouter catalog loaded"), QStringLiteral("kimi")}}));
    // Two models with the same name but different ids must stay two entries, in catalogue order;
    // merging by name would make one of them unreachable. The id passed in isn't added once there
    // is a catalogue.
    const QList<OpenRouterModel> twins{{QStringLiteral("openrouter/a/one"), QStringLiteral("Same")},
                                       {QStringLiteral("openrouter/b/two"), QStringLiteral("Same")}};
    EXPECT_EQ(ControlCenterRules::modelEntries(twins, QStringLiteral("kimi")),
              (QList<Entry>{{QStringLiteral("Same"), QStringLiteral("openrouter/a/one")},
                            {QStringLiteral("Same"), QStringLiteral("openrouter/b/two")}}));
    EXPECT_EQ(ControlCenterRules::modelCountText(0), QStringLiteral("0 models"));
    EXPECT_EQ(ControlCenterRules::modelCountText(42), QStringLiteral("42 models"));
}

} // namespace home_dashboard_rules_test

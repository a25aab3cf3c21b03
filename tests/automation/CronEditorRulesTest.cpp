/*
 * Checks the functions that turn plain values into what the scheduled job form shows: options,
 * captions, help texts, pills and badges. Each test hands in small records built on the spot and
 * compares the returned values, so no controller and no tool process takes part. Two builders in
 * the anonymous namespace make the agents and channels and leave the fields they do not take at
 * their defaults. The one outside state is the host system, which the sheet's subtitles depend on
 * and which one test overrides for each turn of its loop.
 */
#include "automation/views/CronEditorRules.h"
#include "support/ScopedHostSystem.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

namespace {

using CronEditorRules::Option;

// The model can be missing in two ways: left out it is nullopt, while a passed QString() is a
// model that is present but empty. The last test of the file uses the second form.
AgentInfo cronEditorAgent(const QString &id, const QString &name, bool isDefault, std::optional<QString> model = {})
{
    AgentInfo agent;
    agent.id = id;
    agent.identityName = name;
    agent.isDefault = isDefault;
    agent.model = std::move(model);
    return agent;
}

// The label is the id with its first letter in upper case, "telegram" becoming "Telegram". The id
// must not be empty, because at(0) reads its first character.
ChannelInfo cronEditorChannel(const QString &id, bool configured, bool running, bool connected)
{
    ChannelInfo channel;
    channel.id = id;
    channel.label = id.at(0).toUpper() + id.mid(1);
    channel.configured = configured;
    channel.running = running;
    channel.connected = connected;
    return channel;
}

TEST(CronEditorRules, AgentOptionsNameTheDefaultAndFallBackToTheMainAssistant)
{
    // Without agents there is still one option to choose, whose value is the id "main".
    EXPECT_EQ(CronEditorRules::agentOptions({}), (QList<Option>{{QStringLiteral("Main assistant"), QStringLiteral("main")}}));
    // The second agent's name is two blanks, which counts as no name, so its id stands in before
    // the dot. Only this default agent carries a suffix; Writer, not the default, is shown by its
    // name alone. The options keep the order of the list.
    const QList<AgentInfo> agents{cronEditorAgent(QStringLiteral("writer"), QStringLiteral("Writer"), false),
                                  cronEditorAgent(QStringLiteral("main"), QStringLiteral("  "), true)};
    EXPECT_EQ(CronEditorRules::agentOptions(agents),
              (QList<Option>{{QStringLiteral("Writer"), QStringLiteral("writer")},
                             {QStringLiteral("main \u00B7 main"), QStringLiteral("main")}}));
}

TEST(CronEditorRules, ChannelOptionsReadTheirStateOrSayNoneIsConfigured)
{
    // The placeholder's value is an empty string, so choosing it names no channel.
    EXPECT_EQ(CronEditorRules::channelOptions({}), (QList<Option>{{QStringLiteral("No configured channel"), QString()}}));
    // Telegram has all three flags set and reads Connected, so the connection is named ahead of
    // the other two states. Discord is running without being configured and still reads Active,
    // and Slack has only its configuration to show.
    const QList<ChannelInfo> channels{cronEditorChannel(QStringLiteral("telegram"), true, true, true),
                                      cronEditorChannel(QStringLiteral("discord"), false, true, false),
                                      cronEditorChannel(QStringLiteral("slack"), true, false, false)};
    EXPECT_EQ(CronEditorRules::channelOptions(channels),
              (QList<Option>{{QStringLiteral("Telegram \u00B7 Connected"), QStringLiteral("telegram")},
                             {QStringLiteral("Discord \u00B7 Active"), QStringLiteral("discord")},
                             {QStringLiteral("Slack \u00B7 Configured"), QStringLiteral("slack")}}));
}

TEST(CronEditorRules, AZoneIsLabelledWithItsOffsetAtTheChosenDate)
{
    // Berlin is one hour ahead of UTC in January and two in July, so one zone needs two labels.
    // Fixed dates keep the expected offsets independent of the day on which the test runs.
    const QDateTime winter(QDate(2026, 1, 15), QTime(9, 0), QTimeZone::utc());
    const QDateTime summer(QDate(2026, 7, 15), QTime(9, 0), QTimeZone::utc());
    const QStringList zones{QStringLiteral("Europe/Berlin")};
    // Only the text carries the offset; the value stays the bare zone id, which does not change
    // with the season.
    EXPECT_EQ(CronEditorRules::zoneOptions(zones, winter),
              (QList<Option>{{QStringLiteral("Europe/Berlin (GMT+01:00)"), QStringLiteral("Europe/Berlin")}}));
    EXPECT_EQ(CronEditorRules::zoneOptions(zones, summer).first().text, QStringLiteral("Europe/Berlin (GMT+02:00)"));
    // The caption repeats the timestamp as it was given and adds the zone's offset at the date
    // handed in: 11:00 at +02:00 is 09:00 UTC, the very instant of the summer date.
    EXPECT_EQ(CronEditorRules::runOnceCaption(QStringLiteral("2026-07-15T11:00:00+02:00"), QStringLiteral("Europe/Berlin"), summer),
              QStringLiteral("Runs once at 2026-07-15T11:00:00+02:00 in Europe/Berlin (GMT+02:00)"));
}

TEST(CronEditorRules, HelpPromptAndSegmentsFollowTheExactKind)
{
    const QString cronHelp = QStringLiteral("Cron format: minute hour day month weekday. Example: 0 9 * * * means every day at 09:00.");
    const QString everyHelp = QStringLiteral("Use simple intervals like 30m, 2h, or 1d.");
    // The kind is compared exactly. "Cron" with a capital and an empty kind get the help and
    // prompt of the intervals, but their segment is -1, so the fallback texts do not make the
    // interval segment look chosen.
    const struct
    {
        const char *kind;
        QString help;
        QString prompt;
        int segment;
    } cases[] = {
        {"cron", cronHelp, QStringLiteral("0 9 * * *"), 1},
        {"at", QStringLiteral("Use 15m, 1h, 2d, or an ISO timestamp for one-shot jobs."), QStringLiteral("30m, 2h, 1d"), 2},
        {"every", everyHelp, QStringLiteral("30m, 2h, 1d"), 0},
        {"Cron", everyHelp, QStringLiteral("30m, 2h, 1d"), -1},
        {"", everyHelp, QStringLiteral("30m, 2h, 1d"), -1},
    };
    for (const auto &row : cases) {
        const QString kind = QString::fromLatin1(row.kind);
        EXPECT_EQ(CronEditorRules::scheduleHelp(kind), row.help) << row.kind;
        EXPECT_EQ(CronEditorRules::schedulePrompt(kind), row.prompt) << row.kind;
        EXPECT_EQ(CronEditorRules::scheduleKindIndex(kind), row.segment) << row.kind;
    }
    // The delivery modes follow the same rule as the kinds: a known mode gives its position, an
    // unknown one gives -1 rather than a default segment.
    EXPECT_EQ(CronEditorRules::deliveryModeIndex(QStringLiteral("none")), 2);
    EXPECT_EQ(CronEditorRules::deliveryModeIndex(QStringLiteral("email")), -1);
}

// The subtitles name what would open otherwise: Terminal on macOS, a terminal window where no
// application has that name.
TEST(CronEditorRules, SheetTextsByModeAndRunningSave)
{
    using Texts = CronEditorRules::SheetTexts;
    struct Case
    {
        platform::HostSystem system;
        const char *terminal;
    };
    for (const Case &c : {Case{platform::HostSystem::MacOS, "Terminal"}, Case{platform::HostSystem::Linux, "a terminal window"}}) {
        // It has to stand before the calls below, whose subtitles depend on the host system, and
        // its scope is one turn of the loop.
        const ScopedHostSystem system(c.system);
        const QString terminal = QString::fromLatin1(c.terminal);
        const QString newLine = QStringLiteral("Create a scheduled OpenClaw task without opening %1.").arg(terminal);
        const QString editLine = QStringLiteral("Update the schedule, agent, message, or delivery without opening %1.").arg(terminal);
        // An empty id means a new job. The second argument says whether a save is running, and
        // changes the button's label from "Create Job" to "Creating...".
        EXPECT_EQ(CronEditorRules::sheetTexts(QString(), false), (Texts{QStringLiteral("New Cron Job"), newLine, QStringLiteral("Create Job")}));
        EXPECT_EQ(CronEditorRules::sheetTexts(QString(), true).saveLabel, QStringLiteral("Creating..."));
        // Any id at all, a blank included, is an edit.
        EXPECT_EQ(CronEditorRules::sheetTexts(QStringLiteral(" "), false), (Texts{QStringLiteral("Edit Cron Job"), editLine, QStringLiteral("Save Job")}));
        EXPECT_EQ(CronEditorRules::sheetTexts(QStringLiteral("job-1"), true).saveLabel, QStringLiteral("Saving..."));
    }
}

TEST(CronEditorRules, APillIsSelectedOnlyWhenKindAndValueMatch)
{
    // Collecting the titles checks which pills are selected and how many at once: a second
    // selected pill would make the comparison with a one-entry list fail.
    const auto selectedTitles = [](const QList<CronEditorRules::Pill> &pills) {
        QStringList titles;
        for (const auto &pill : pills) {
            if (pill.selected)
                titles << pill.title;
        }
        return titles;
    };
    EXPECT_EQ(selectedTitles(CronEditorRules::presetPills(QStringLiteral("every"), QStringLiteral("1h"))),
              QStringList{QStringLiteral("Every hour")});
    // The value "1h" belongs to an interval preset, so under the cron kind it selects nothing.
    EXPECT_TRUE(selectedTitles(CronEditorRules::presetPills(QStringLiteral("cron"), QStringLiteral("1h"))).isEmpty());
    // Another kind shows the interval presets, none of them chosen.
    const auto other = CronEditorRules::presetPills(QStringLiteral("weekly"), QStringLiteral("1h"));
    EXPECT_EQ(other.first().kind, QStringLiteral("every"));
    EXPECT_TRUE(selectedTitles(other).isEmpty());

    // The second destination has no last field, so its title is the bare "Team", while the first
    // one's "private" follows its name after a dot.
    const QList<CronDeliveryDestination> destinations{
        {QStringLiteral("telegram:1"), QStringLiteral("telegram"), QStringLiteral("1"), QStringLiteral("Me"), QStringLiteral("private")},
        {QStringLiteral("telegram:2"), QStringLiteral("telegram"), QStringLiteral("2"), QStringLiteral("Team"), std::nullopt}};
    // The selection is compared with the bare target "2", not with the id "telegram:2".
    const auto pills = CronEditorRules::destinationPills(destinations, QStringLiteral("2"));
    EXPECT_EQ(pills.first().title, QStringLiteral("Me \u00B7 private"));
    EXPECT_EQ(selectedTitles(pills), QStringList{QStringLiteral("Team")});
    // The target is not trimmed before the comparison: "2" and a trailing blank match no
    // destination.
    EXPECT_TRUE(selectedTitles(CronEditorRules::destinationPills(destinations, QStringLiteral("2 "))).isEmpty());
}

TEST(CronEditorRules, TheSelectedAgentShowsItsBadgesAndModelOrWhetherAgentsLoad)
{
    // The three models cover a local provider, one with a sign-in, and a model that is present but
    // empty.
    const QList<AgentInfo> agents{cronEditorAgent(QStringLiteral("main"), QString(), true, QStringLiteral("lmstudio/qwen/qwen3-8b")),
                                  cronEditorAgent(QStringLiteral("coder"), QStringLiteral("Coder"), false, QStringLiteral("openai-codex/gpt-5")),
                                  cronEditorAgent(QStringLiteral("bare"), QStringLiteral("Bare"), false, QString())};
    const auto local = CronEditorRules::selectedAgent(QStringLiteral("main"), agents, false);
    // The badges are read by index next, so an agent that was not found has to end the test here.
    ASSERT_TRUE(local.found);
    EXPECT_EQ(local.badges.at(0).label, QStringLiteral("Agent: main"));
    EXPECT_EQ(local.badges.at(0).icon, QStringLiteral("person.crop.circle"));
    EXPECT_EQ(local.badges.at(1).label, QStringLiteral("Local LLM"));
    EXPECT_EQ(local.badges.at(1).icon, QStringLiteral("desktopcomputer"));
    // The model line keeps the whole name, although this one holds a second slash after the
    // provider.
    EXPECT_EQ(local.modelLine, QStringLiteral("lmstudio/qwen/qwen3-8b"));

    const auto signIn = CronEditorRules::selectedAgent(QStringLiteral("coder"), agents, false);
    EXPECT_EQ(signIn.badges.at(1).label, QStringLiteral("OAuth LLM"));
    EXPECT_EQ(signIn.badges.at(1).icon, QStringLiteral("cloud.fill"));
    EXPECT_TRUE(CronEditorRules::selectedAgent(QStringLiteral("bare"), agents, false).modelLine.isEmpty());

    // An id outside the list gives no badges and no model line; the last field only passes on
    // whether the agents are still loading. Once they are not, the result equals a default-made
    // one.
    EXPECT_EQ(CronEditorRules::selectedAgent(QStringLiteral("gone"), agents, true),
              (CronEditorRules::SelectedAgent{false, {}, {}, true}));
    EXPECT_EQ(CronEditorRules::selectedAgent(QStringLiteral("gone"), agents, false), CronEditorRules::SelectedAgent{});
}

} // namespace

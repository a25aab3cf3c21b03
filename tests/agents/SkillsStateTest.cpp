// The skills of the state object over a fake `openclaw`: the installed list and its filter,
// ClawHub search and install, test and repair.
#include "AgentsFixture.h"

#include "engine/SecretRedactor.h"

#include <QtCore/QFile>

using namespace std::chrono_literals;

class SkillsState : public AgentsFixture
{
protected:
    bool loaded(InstallerViewModel &state)
    {
        state.refreshSkills();
        return waitUntil([&state] { return !state.skillsIsLoading(); });
    }
    static QStringList names(const QList<OpenClawSkill> &skills)
    {
        QStringList list;
        for (const OpenClawSkill &skill : skills)
            list << skill.name;
        return list;
    }
    static OpenClawSkill named(const char *name)
    {
        OpenClawSkill skill;
        skill.name = QString::fromUtf8(name);
        return skill;
    }
};

TEST_F(SkillsState, RefreshLoadsTheRealToolsListSortedWithItsCounts)
{
    openclaw().reply({.output = fixture(QStringLiteral("agents/skills-list-real.json")), .delay = 300ms});
    std::unique_ptr<InstallerViewModel> state = makeWatchedState();
    state->refreshSkills();
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("Loading skills..."));
    EXPECT_EQ(state->skillsLog(), QStringLiteral("Running openclaw skills list..."));
    state->refreshSkills(); // dropped
    ASSERT_TRUE(waitUntil([&] { return !state->skillsIsLoading(); }));

    EXPECT_EQ(calls(), QList<QStringList>{words("--no-color skills list --json --agent main")});
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("57 skills found \u00B7 22 ready"));
    EXPECT_EQ(state->skillsLog(), QStringLiteral("Workspace: /Users/ada/.openclaw/workspace\nManaged skills: /Users/ada/.openclaw/skills"));
    EXPECT_EQ(state->installedSkillsModel()->rowCount(), 57);
    EXPECT_EQ(state->visibleInstalledSkillsModel()->rowCount(), 57);
    EXPECT_EQ(state->installedSkills().first().name, QStringLiteral("1password"));

    // A record of five empty lists is no missing requirement: only the 35 that lack something, and
    // the ineligible, need setup.
    state->setSkillsCatalogFilter(QStringLiteral("Broken"));
    EXPECT_EQ(state->visibleInstalledSkillsModel()->rowCount(), 35);
    EXPECT_EQ(state->visibleInstalledSkills().size(), 35);
    state->setSkillsCatalogFilter(QStringLiteral("Ready"));
    const qsizetype ready = state->visibleInstalledSkills().size();
    state->setSkillsSearchQuery(QStringLiteral("  NOTES "));
    EXPECT_LT(state->visibleInstalledSkillsModel()->rowCount(), ready);
    for (const OpenClawSkill &skill : state->visibleInstalledSkills())
        EXPECT_TRUE(skill.isActive());
}

TEST_F(SkillsState, RefreshFailuresKeepTheList)
{
    openclaw().reply({.output = "[plugins] warning: slow disk\n{\"skills\":[{\"name\":\"b\"},{\"name\":\"a\",\"eligible\":true}]}"});
    std::unique_ptr<InstallerViewModel> state = makeWatchedState();
    ASSERT_TRUE(loaded(*state));
    ASSERT_EQ(names(state->installedSkills()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("2 skills found \u00B7 1 ready"));
    EXPECT_EQ(state->skillsLog(), QStringLiteral("Workspace: unknown\nManaged skills: unknown"));

    const struct
    {
        const char *title;
        FakeReply reply;
        const char *status;
    } failures[] = {
        {"exit 78", {.output = "Quillmere blocked this OpenClaw command", .exitCode = 78}, "Unable to load skills"},
        {"no JSON", {.output = "Usage: openclaw skills"}, "Unable to load skills"},
        {"a list", {.output = R"([{"name":"a"}])"}, "Skills JSON parse failed"},
        {"a bad field", {.output = fixture(QStringLiteral("agents/skills-list-undecodable.json"))}, "Skills JSON parse failed"},
    };
    for (const auto &failure : failures) {
        openclaw().reply(failure.reply);
        ASSERT_TRUE(loaded(*state)) << failure.title;
        EXPECT_EQ(state->skillsStatus(), QString::fromUtf8(failure.status)) << failure.title;
        EXPECT_EQ(state->installedSkills().size(), 2) << failure.title;
    }
    // The decoding's description, a blank line, then the first 1,200 characters of the output.
    QFile undecodable(fixturePath(QStringLiteral("agents/skills-list-undecodable.json")));
    ASSERT_TRUE(undecodable.open(QIODevice::ReadOnly));
    const QString output = QString::fromUtf8(undecodable.readAll());
    ASSERT_GT(output.size(), 1200);
    const QStringList parts = state->skillsLog().split(QStringLiteral("\n\n"));
    ASSERT_EQ(parts.size(), 2) << state->skillsLog().toStdString();
    EXPECT_TRUE(parts[0].contains(QLatin1String("skills[25].eligible"))) << parts[0].toStdString();
    EXPECT_EQ(parts[1], SecretRedactor::redactConfigText(output).left(1200));
}

TEST_F(SkillsState, WithoutAChatAgentNothingIsListedOrInstalled)
{
    // Two agents marked default: no chat agent can be named.
    home.write(QStringLiteral(".openclaw/openclaw.json"),
               R"({"agents":{"list":[{"id":"a","default":true},{"id":"b","default":true}]}})");
    std::unique_ptr<InstallerViewModel> state = makeState();
    ASSERT_TRUE(loaded(*state));
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("Unable to load skills"));
    EXPECT_EQ(state->skillsLog(), QStringLiteral("Select a valid OpenClaw system agent for this profile before listing skills."));
    state->installSkill(named("weather"));
    ASSERT_TRUE(waitUntil([&] { return state->installingSkillName().isEmpty(); }));
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("Install failed for weather"));
    EXPECT_EQ(state->skillsLog(), QStringLiteral("Select a valid OpenClaw system agent for this profile before installing skills."));
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(SkillsState, SearchPublishesHitsAndKeepsThemOnFailure)
{
    std::unique_ptr<InstallerViewModel> state = makeWatchedState();
    state->setSkillsStatus(QStringLiteral("before"));
    state->setClawHubSkills({named("old")});
    state->setSkillsSearchQuery(QStringLiteral("   "));
    state->searchClawHubSkills();
    EXPECT_TRUE(state->clawHubSkills().isEmpty());
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("before"));

    openclaw().reply({.output = fixture(QStringLiteral("agents/skills-search.json"))});
    state->setSkillsLog(QStringLiteral("kept"));
    state->setSkillsSearchQuery(QStringLiteral(" ada's weather "));
    state->searchClawHubSkills();
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("Searching ClawHub..."));
    ASSERT_TRUE(waitUntil([&] { return state->skillsStatus() != QLatin1String("Searching ClawHub..."); }));
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("2 ClawHub results"));
    EXPECT_EQ(state->skillsLog(), QStringLiteral("kept"));
    EXPECT_EQ(calls().last(), (QStringList{QStringLiteral("--no-color"), QStringLiteral("skills"), QStringLiteral("search"),
                                           QStringLiteral("--json"), QStringLiteral("--limit"), QStringLiteral("12"),
                                           QStringLiteral("ada's weather")}));
    ASSERT_EQ(state->clawHubSkillsModel()->rowCount(), 2);
    EXPECT_EQ(state->clawHubSkills()[0].source, QStringLiteral("ClawHub / ada"));
    EXPECT_EQ(state->clawHubSkills()[1].source, QStringLiteral("ClawHub"));

    openclaw().reply({.output = "TypeError: fetch failed", .exitCode = 1});
    state->searchClawHubSkills();
    ASSERT_TRUE(waitUntil([&] { return state->skillsStatus() != QLatin1String("Searching ClawHub..."); }));
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("ClawHub search failed"));
    EXPECT_EQ(state->skillsLog(), QStringLiteral("TypeError: fetch failed"));
    EXPECT_EQ(state->clawHubSkills().size(), 2);

    openclaw().reply({.output = R"({"results":[{"summary":"no slug"}]})"});
    state->searchClawHubSkills();
    ASSERT_TRUE(waitUntil([&] { return state->skillsStatus() != QLatin1String("Searching ClawHub..."); }));
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("ClawHub JSON parse failed"));
    EXPECT_EQ(state->clawHubSkills().size(), 2);

    openclaw().reply({.output = R"({"results":[]})"});
    state->searchClawHubSkills();
    ASSERT_TRUE(waitUntil([&] { return state->skillsStatus() != QLatin1String("Searching ClawHub..."); }));
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("No ClawHub result"));
    EXPECT_TRUE(state->clawHubSkills().isEmpty());
}

TEST_F(SkillsState, InstallsRunOneAtATimeAndRefreshOnlyAfterSuccess)
{
    openclaw().reply(FakeWhen{.arguments = words("skills install")}, {.output = "Installed weather", .delay = 300ms});
    openclaw().reply(FakeWhen{.arguments = words("skills list")}, {.output = R"({"skills":[{"name":"weather"}]})"});
    std::unique_ptr<InstallerViewModel> state = makeWatchedState();
    state->installSkill(named(" weather "));
    EXPECT_EQ(state->installingSkillName(), QStringLiteral("weather"));
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("Installing weather..."));
    EXPECT_EQ(state->skillsLog(), QStringLiteral("Running openclaw skills install weather"));
    state->installSkill(named("radar")); // dropped while one runs
    ASSERT_TRUE(waitUntil([&] { return state->installingSkillName().isEmpty() && !state->skillsIsLoading()
                                       && state->installedSkills().size() == 1; }));
    const QList<QStringList> received = calls();
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0], words("--no-color skills install weather --agent main"));
    EXPECT_EQ(received[1], words("--no-color skills list --json --agent main"));
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("1 skills found \u00B7 0 ready"));

    openclaw().replyFirst(FakeWhen{.arguments = words("skills install")}, {.output = "Error: not found", .exitCode = 1});
    state->installSkill(named("missing-skill"));
    ASSERT_TRUE(waitUntil([&] { return state->installingSkillName().isEmpty(); }));
    settle();
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("Install failed for missing-skill"));
    EXPECT_EQ(state->skillsLog(), QStringLiteral("Error: not found"));
    EXPECT_EQ(calls().size(), 3);

    // A slug that would reach the tool as an option runs nothing.
    state->installSkill(named("--help"));
    EXPECT_TRUE(state->installingSkillName().isEmpty());
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("Install failed for --help"));
    state->installSkill(named("   "));
    settle();
    EXPECT_EQ(calls().size(), 3);
}

TEST_F(SkillsState, AnInstallPastItsLimitClearsItsMarker)
{
    OpenClawAction::limits().install = 1;
    openclaw().reply({.output = "still installing", .delay = 60s});
    std::unique_ptr<InstallerViewModel> state = makeState();
    QElapsedTimer clock;
    clock.start();
    state->installSkill(named("slow"));
    ASSERT_TRUE(waitUntil([&] { return state->installingSkillName().isEmpty(); }));
    EXPECT_LT(clock.elapsed(), 30000) << "rather than the minute the install would take";
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("Install failed for slow"));
    EXPECT_TRUE(state->skillsLog().contains(QLatin1String("after 1s"))) << state->skillsLog().toStdString();
}

TEST_F(SkillsState, TestAndRepairTexts)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    OpenClawSkill visible = named("  notes ");
    visible.modelVisible = true;
    visible.eligible = false;
    state->testSkill(visible);
    EXPECT_TRUE(state->testingSkillName().isEmpty());
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("notes ready"));
    EXPECT_TRUE(state->skillsLog().startsWith(QStringLiteral("Skill: notes\nStatus: Limited\n")));
    state->testSkill(named("bare"));
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("bare needs attention"));
    state->testSkill(named("  "));
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("bare needs attention"));

    // A repair check while a refresh loads leaves its texts and starts no second refresh.
    openclaw().reply({.output = R"({"skills":[]})", .delay = 500ms});
    state->refreshSkills();
    state->repairSkill(named(" notes "));
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("Repair check for notes..."));
    EXPECT_EQ(state->skillsLog(), QStringLiteral("Repair check: notes\nQuillmere refreshed the OpenClaw skill inventory.\n"
                                                 "If this skill still shows missing requirements, install the dependency "
                                                 "listed in the skill details or reinstall it from ClawHub."));
    ASSERT_TRUE(waitUntil([&] { return !state->skillsIsLoading(); }));
    EXPECT_EQ(calls().size(), 1);
    // Without a refresh running, the repair starts one.
    state->repairSkill(named("notes"));
    EXPECT_TRUE(state->skillsIsLoading());
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("Loading skills..."));
    ASSERT_TRUE(waitUntil([&] { return !state->skillsIsLoading(); }));
    EXPECT_EQ(state->skillsStatus(), QStringLiteral("0 skills found \u00B7 0 ready"));
}

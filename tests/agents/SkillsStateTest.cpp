// The skills controller, built alone, over a fake `openclaw`: the installed list and its filter,
// ClawHub search and install, test and repair.
#include "AgentsFixture.h"

#include "engine/SecretRedactor.h"

#include <QtCore/QFile>

using namespace std::chrono_literals;

// Each test makes its own world, after preparing the fake's reply or the configuration where the
// first action depends on it. Actions return at once and finish later, so a test checks the
// interim texts right after the call, then waits for a flag or status to change before it reads
// the result.
class SkillsState : public AgentsFixture
{
protected:
    // True means that the refresh has ended, not that it succeeded; the failure tests use it too.
    // It relies on refreshSkills() raising the loading flag before it returns, as otherwise the
    // wait would be over before the work began.
    bool loaded(SkillsController &skills)
    {
        skills.refreshSkills();
        return waitUntil([&skills] { return !skills.skillsIsLoading(); });
    }
    static QStringList names(const QList<OpenClawSkill> &skills)
    {
        QStringList list;
        for (const OpenClawSkill &skill : skills)
            list << skill.name;
        return list;
    }
    // Sets the name exactly as given, blanks included, and leaves the other fields at their
    // defaults. That lets tests pass names such as "  notes " to see them trimmed.
    static OpenClawSkill named(const char *name)
    {
        OpenClawSkill skill;
        skill.name = QString::fromUtf8(name);
        return skill;
    }
};

TEST_F(SkillsState, RefreshLoadsTheRealToolsListSortedWithItsCounts)
{
    // The delay keeps the first refresh running while the interim texts are read and the second
    // request is made.
    openclaw().reply({.output = fixture(QStringLiteral("agents/skills-list-real.json")), .delay = 300ms});
    std::unique_ptr<AgentsWorld> world = makeWatchedWorld();
    world->skills.refreshSkills();
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("Loading skills..."));
    EXPECT_EQ(world->skills.skillsLog(), QStringLiteral("Running openclaw skills list..."));
    world->skills.refreshSkills(); // dropped
    ASSERT_TRUE(waitUntil([&] { return !world->skills.skillsIsLoading(); }));

    // A single call shows that the second refresh never reached the tool. The agent is "main"
    // because the empty configuration names no other.
    EXPECT_EQ(calls(), QList<QStringList>{words("--no-color skills list --json --agent main")});
    // 22 is what remains of the 57 after the 35 that lack something.
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("57 skills found \u00B7 22 ready"));
    EXPECT_EQ(world->skills.skillsLog(), QStringLiteral("Workspace: /Users/ada/.openclaw/workspace\nManaged skills: /Users/ada/.openclaw/skills"));
    EXPECT_EQ(world->skills.installedSkillsModel()->rowCount(), 57);
    // No filter or query has been set yet, so the visible list is the whole one.
    EXPECT_EQ(world->skills.visibleInstalledSkillsModel()->rowCount(), 57);
    EXPECT_EQ(world->skills.installedSkills().first().name, QStringLiteral("1password"));

    // A record of five empty lists is no missing requirement: only the 35 that lack something, and
    // the ineligible, need setup.
    world->skills.setSkillsCatalogFilter(QStringLiteral("Broken"));
    // Changing the filter takes effect at once, without another call to the tool. The model and
    // the plain list are two views of one result and have to agree.
    EXPECT_EQ(world->skills.visibleInstalledSkillsModel()->rowCount(), 35);
    EXPECT_EQ(world->skills.visibleInstalledSkills().size(), 35);
    world->skills.setSkillsCatalogFilter(QStringLiteral("Ready"));
    // Taken before the query is set, as the size the narrowed list must stay below.
    const qsizetype ready = world->skills.visibleInstalledSkills().size();
    world->skills.setSkillsSearchQuery(QStringLiteral("  NOTES "));
    EXPECT_LT(world->skills.visibleInstalledSkillsModel()->rowCount(), ready);
    // The query narrows within the "Ready" filter and does not replace it, so what is left must
    // still be active.
    for (const OpenClawSkill &skill : world->skills.visibleInstalledSkills())
        EXPECT_TRUE(skill.isActive());
}

TEST_F(SkillsState, RefreshFailuresKeepTheList)
{
    // The warning comes before the JSON and itself starts with a bracket, so the first bracket in
    // the output is not where the JSON begins. The names arrive as b, a to show that the list is
    // sorted on loading.
    openclaw().reply({.output = "[plugins] warning: slow disk\n{\"skills\":[{\"name\":\"b\"},{\"name\":\"a\",\"eligible\":true}]}"});
    std::unique_ptr<AgentsWorld> world = makeWatchedWorld();
    ASSERT_TRUE(loaded(world->skills));
    ASSERT_EQ(names(world->skills.installedSkills()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("2 skills found \u00B7 1 ready"));
    EXPECT_EQ(world->skills.skillsLog(), QStringLiteral("Workspace: unknown\nManaged skills: unknown"));

    // Two kinds of failure. A failed command or output without JSON gives "Unable to load skills";
    // JSON that is there but has the wrong shape, such as a list at the top, gives "Skills JSON
    // parse failed".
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
        ASSERT_TRUE(loaded(world->skills)) << failure.title;
        EXPECT_EQ(world->skills.skillsStatus(), QString::fromUtf8(failure.status)) << failure.title;
        // The same world goes through all the rows, so the two skills of the first load have to
        // survive each failure in turn.
        EXPECT_EQ(world->skills.installedSkills().size(), 2) << failure.title;
    }
    // The decoding's description, a blank line, then the first 1,200 characters of the output.
    QFile undecodable(fixturePath(QStringLiteral("agents/skills-list-undecodable.json")));
    ASSERT_TRUE(undecodable.open(QIODevice::ReadOnly));
    const QString output = QString::fromUtf8(undecodable.readAll());
    // Makes sure the output is long enough for the cut to happen at all.
    ASSERT_GT(output.size(), 1200);
    // The log read here was left by the last row of the table, so the undecodable reply must stay
    // last. Getting exactly two parts also needs an excerpt without a blank line of its own.
    const QStringList parts = world->skills.skillsLog().split(QStringLiteral("\n\n"));
    ASSERT_EQ(parts.size(), 2) << world->skills.skillsLog().toStdString();
    // The description names the path to the bad value. The index counts from zero, so this is the
    // 26th skill.
    EXPECT_TRUE(parts[0].contains(QLatin1String("skills[25].eligible"))) << parts[0].toStdString();
    // Redaction comes before the cut: the 1,200 characters are counted in the redacted text, not
    // in the raw output.
    EXPECT_EQ(parts[1], SecretRedactor::redactConfigText(output).left(1200));
}

TEST_F(SkillsState, WithoutAChatAgentNothingIsListedOrInstalled)
{
    // Two agents marked default: no chat agent can be named.
    home.write(QStringLiteral(".openclaw/openclaw.json"),
               R"({"agents":{"list":[{"id":"a","default":true},{"id":"b","default":true}]}})");
    std::unique_ptr<AgentsWorld> world = makeWorld();
    ASSERT_TRUE(loaded(world->skills));
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("Unable to load skills"));
    EXPECT_EQ(world->skills.skillsLog(), QStringLiteral("Select a valid OpenClaw system agent for this profile before listing skills."));
    // Installing needs the chat agent as much as listing does, because its id is passed with
    // --agent. The refusal still ends with an empty marker, so the next install is not blocked.
    world->skills.installSkill(named("weather"));
    ASSERT_TRUE(waitUntil([&] { return world->skills.installingSkillName().isEmpty(); }));
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("Install failed for weather"));
    EXPECT_EQ(world->skills.skillsLog(), QStringLiteral("Select a valid OpenClaw system agent for this profile before installing skills."));
    // Both actions are refused before a process starts.
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(SkillsState, SearchPublishesHitsAndKeepsThemOnFailure)
{
    std::unique_ptr<AgentsWorld> world = makeWatchedWorld();
    // Known values for status and hits, so that the blank search below shows what it touches: it
    // empties the hits and leaves the status alone, without anything to wait for.
    world->skills.setSkillsStatus(QStringLiteral("before"));
    world->skills.setClawHubSkills({named("old")});
    world->skills.setSkillsSearchQuery(QStringLiteral("   "));
    world->skills.searchClawHubSkills();
    EXPECT_TRUE(world->skills.clawHubSkills().isEmpty());
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("before"));

    openclaw().reply({.output = fixture(QStringLiteral("agents/skills-search.json"))});
    // A marker text: a search that succeeds writes no log, so it must still be there afterwards.
    world->skills.setSkillsLog(QStringLiteral("kept"));
    world->skills.setSkillsSearchQuery(QStringLiteral(" ada's weather "));
    world->skills.searchClawHubSkills();
    // This has to hold before the wait that follows, which ends as soon as the status is anything
    // else.
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("Searching ClawHub..."));
    ASSERT_TRUE(waitUntil([&] { return world->skills.skillsStatus() != QLatin1String("Searching ClawHub..."); }));
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("2 ClawHub results"));
    EXPECT_EQ(world->skills.skillsLog(), QStringLiteral("kept"));
    // The query is trimmed and reaches the tool as one argument, with its blank and apostrophe
    // intact. The list is spelled out because words() would split it at the blank.
    EXPECT_EQ(calls().last(), (QStringList{QStringLiteral("--no-color"), QStringLiteral("skills"), QStringLiteral("search"),
                                           QStringLiteral("--json"), QStringLiteral("--limit"), QStringLiteral("12"),
                                           QStringLiteral("ada's weather")}));
    ASSERT_EQ(world->skills.clawHubSkillsModel()->rowCount(), 2);
    EXPECT_EQ(world->skills.clawHubSkills()[0].source, QStringLiteral("ClawHub / ada"));
    EXPECT_EQ(world->skills.clawHubSkills()[1].source, QStringLiteral("ClawHub"));

    // The query is still set, so the search can simply be repeated. A failed command puts its
    // output in the log and leaves the two earlier hits in place.
    openclaw().reply({.output = "TypeError: fetch failed", .exitCode = 1});
    world->skills.searchClawHubSkills();
    ASSERT_TRUE(waitUntil([&] { return world->skills.skillsStatus() != QLatin1String("Searching ClawHub..."); }));
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("ClawHub search failed"));
    EXPECT_EQ(world->skills.skillsLog(), QStringLiteral("TypeError: fetch failed"));
    EXPECT_EQ(world->skills.clawHubSkills().size(), 2);

    // Valid JSON, but a hit without a slug fails the whole decode, so these results are not
    // published either.
    openclaw().reply({.output = R"({"results":[{"summary":"no slug"}]})"});
    world->skills.searchClawHubSkills();
    ASSERT_TRUE(waitUntil([&] { return world->skills.skillsStatus() != QLatin1String("Searching ClawHub..."); }));
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("ClawHub JSON parse failed"));
    EXPECT_EQ(world->skills.clawHubSkills().size(), 2);

    // No hits is a successful answer and replaces the old ones, unlike the two failures before it.
    openclaw().reply({.output = R"({"results":[]})"});
    world->skills.searchClawHubSkills();
    ASSERT_TRUE(waitUntil([&] { return world->skills.skillsStatus() != QLatin1String("Searching ClawHub..."); }));
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("No ClawHub result"));
    EXPECT_TRUE(world->skills.clawHubSkills().isEmpty());
}

TEST_F(SkillsState, InstallsRunOneAtATimeAndRefreshOnlyAfterSuccess)
{
    // Install and list get separate replies because a successful install is followed by a listing.
    // The delay leaves time to ask for a second install while the first is running.
    openclaw().reply(FakeWhen{.arguments = words("skills install")}, {.output = "Installed weather", .delay = 300ms});
    openclaw().reply(FakeWhen{.arguments = words("skills list")}, {.output = R"({"skills":[{"name":"weather"}]})"});
    std::unique_ptr<AgentsWorld> world = makeWatchedWorld();
    // The blanks are gone from the marker, the status, the log and the argument alike.
    world->skills.installSkill(named(" weather "));
    EXPECT_EQ(world->skills.installingSkillName(), QStringLiteral("weather"));
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("Installing weather..."));
    EXPECT_EQ(world->skills.skillsLog(), QStringLiteral("Running openclaw skills install weather"));
    world->skills.installSkill(named("radar")); // dropped while one runs
    // The end of the install is not the end of the work, as a refresh follows. An empty marker and
    // no loading could also be seen before that refresh starts; the one listed skill proves that
    // its result has arrived.
    ASSERT_TRUE(waitUntil([&] { return world->skills.installingSkillName().isEmpty() && !world->skills.skillsIsLoading()
                                       && world->skills.installedSkills().size() == 1; }));
    const QList<QStringList> received = calls();
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0], words("--no-color skills install weather --agent main"));
    EXPECT_EQ(received[1], words("--no-color skills list --json --agent main"));
    // The refresh has the last word on the status. None is ready, because the reply gives weather
    // no flag that would make it active.
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("1 skills found \u00B7 0 ready"));

    // The earlier install reply matches the same words, so this one has to be placed ahead of it.
    openclaw().replyFirst(FakeWhen{.arguments = words("skills install")}, {.output = "Error: not found", .exitCode = 1});
    world->skills.installSkill(named("missing-skill"));
    ASSERT_TRUE(waitUntil([&] { return world->skills.installingSkillName().isEmpty(); }));
    // Gives a refresh that should not happen the time to reach the fake before the calls are
    // counted: two from before and the failed install make three.
    settle();
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("Install failed for missing-skill"));
    EXPECT_EQ(world->skills.skillsLog(), QStringLiteral("Error: not found"));
    EXPECT_EQ(calls().size(), 3);

    // A slug that would reach the tool as an option runs nothing.
    world->skills.installSkill(named("--help"));
    // Checked without waiting, since the name is refused before anything is started.
    EXPECT_TRUE(world->skills.installingSkillName().isEmpty());
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("Install failed for --help"));
    world->skills.installSkill(named("   "));
    settle();
    EXPECT_EQ(calls().size(), 3);
}

TEST_F(SkillsState, AnInstallPastItsLimitClearsItsMarker)
{
    // One second instead of the usual limit. The limits are shared by the whole process, and
    // FakeOpenClawFixture restores them when the test ends.
    OpenClawAction::limits().install = 1;
    openclaw().reply({.output = "still installing", .delay = 60s});
    std::unique_ptr<AgentsWorld> world = makeWorld();
    QElapsedTimer clock;
    clock.start();
    world->skills.installSkill(named("slow"));
    ASSERT_TRUE(waitUntil([&] { return world->skills.installingSkillName().isEmpty(); }));
    // The bound lies between the limit of 1 s and the reply's 60 s, so it holds only if the
    // install was cut short.
    EXPECT_LT(clock.elapsed(), 30000) << "rather than the minute the install would take";
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("Install failed for slow"));
    EXPECT_TRUE(world->skills.skillsLog().contains(QLatin1String("after 1s"))) << world->skills.skillsLog().toStdString();
}

TEST_F(SkillsState, TestAndRepairTexts)
{
    std::unique_ptr<AgentsWorld> world = makeWorld();
    // Active through modelVisible though not eligible. The status line goes by activity and says
    // "notes ready", while the report goes by eligibility and says "Limited".
    OpenClawSkill visible = named("  notes ");
    visible.modelVisible = true;
    visible.eligible = false;
    world->skills.testSkill(visible);
    // The test is done when the call returns, so its marker is already clear and no wait is
    // needed.
    EXPECT_TRUE(world->skills.testingSkillName().isEmpty());
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("notes ready"));
    EXPECT_TRUE(world->skills.skillsLog().startsWith(QStringLiteral("Skill: notes\nStatus: Limited\n")));
    world->skills.testSkill(named("bare"));
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("bare needs attention"));
    // A blank name is ignored, and the status of the test before it stays.
    world->skills.testSkill(named("  "));
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("bare needs attention"));

    // A repair check while a refresh loads leaves its texts and starts no second refresh.
    openclaw().reply({.output = R"({"skills":[]})", .delay = 500ms});
    world->skills.refreshSkills();
    world->skills.repairSkill(named(" notes "));
    // The repair's texts replace "Loading skills..." at once, although the refresh is still
    // running.
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("Repair check for notes..."));
    EXPECT_EQ(world->skills.skillsLog(), QStringLiteral("Repair check: notes\nQuillmere refreshed the OpenClaw skill inventory.\n"
                                                 "If this skill still shows missing requirements, install the dependency "
                                                 "listed in the skill details or reinstall it from ClawHub."));
    ASSERT_TRUE(waitUntil([&] { return !world->skills.skillsIsLoading(); }));
    // This one call is the refresh. The repair added none, and the skill tests above read only the
    // record they were given.
    EXPECT_EQ(calls().size(), 1);
    // Without a refresh running, the repair starts one.
    world->skills.repairSkill(named("notes"));
    EXPECT_TRUE(world->skills.skillsIsLoading());
    // Here the refresh begins within repairSkill(), so its loading text has already replaced the
    // repair's status when the call returns.
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("Loading skills..."));
    ASSERT_TRUE(waitUntil([&] { return !world->skills.skillsIsLoading(); }));
    EXPECT_EQ(world->skills.skillsStatus(), QStringLiteral("0 skills found \u00B7 0 ready"));
}

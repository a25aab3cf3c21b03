// The Skills screen: each state loads in both appearances without a warning; the counts cover the
// whole installed list whatever the filter; Return searches whatever the field holds and the button
// only a text with more than blanks; the rows' buttons wait for their actions; showing the screen
// loads an empty installed list once.
#include "agents/AgentsFixture.h"
#include "agents/views/SkillsScreenModel.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"

#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

namespace {

using viewtest::findItem;

// An unset flag is not the same as false: it means that nothing is known about the skill, and the
// counts treat it as a case of its own.
OpenClawSkill installedSkill(const char *name, std::optional<bool> disabled, std::optional<bool> eligible,
                             std::optional<QString> emoji = {})
{
    OpenClawSkill skill;
    skill.name = QString::fromUtf8(name);
    skill.description = QStringLiteral("Works with ") + skill.name + QStringLiteral(" from the agent's tools.");
    skill.disabled = disabled;
    skill.eligible = eligible;
    skill.emoji = std::move(emoji);
    skill.source = QStringLiteral("openclaw-bundled");
    return skill;
}

// The four skills cover the cases the counts must separate: "weather" is enabled and eligible,
// "github" is not eligible and lacks a requirement, "notion" is eligible but disabled, and
// "summarize" has neither flag set. The last counts as installed only, so 1 active and 2 needing
// setup do not add up to 4.
QList<OpenClawSkill> installedSkills()
{
    OpenClawSkill lacking = installedSkill("github", {}, false, QStringLiteral("\U0001F419"));
    lacking.missing = SkillMissingRequirements{QStringList{QStringLiteral("gh")}, {}, {}, {}, {}};
    return {installedSkill("weather", false, true, QStringLiteral("\u2600\uFE0F")), lacking, installedSkill("notion", true, true),
            installedSkill("summarize", {}, {})};
}

// One hit has all its fields and the other only its first, so rows must cope with missing texts.
// asSkill() turns both into the type used for installed skills. Their order matters to the test
// that compares the install labels.
QList<OpenClawSkill> clawHubHits()
{
    OpenClawHubSkill first{QStringLiteral("calendar-sync"), QStringLiteral("Calendar sync"),
                           QStringLiteral("Keeps calendars in step."), QStringLiteral("1.2.0"), QStringLiteral("ana")};
    OpenClawHubSkill second{QStringLiteral("pdf-tools"), {}, {}, {}, {}};
    return {first.asSkill(), second.asSkill()};
}

class SkillsScreenTest : public ::testing::Test
{
protected:
    SkillsController &skills() { return *harness.state().skills(); }

    QQuickItem *show()
    {
        QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Agents\n"
                                        "SkillsCenter { width: 1200; height: 1200; loadsWhenShown: false }");
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    static QString text(QQuickItem *root, const QString &name)
    {
        QQuickItem *item = findItem(root, name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    // Searches the tree depth first and lists a match before the matches nested inside it. The
    // root itself is not tested, only what lies below it. Results follow the order of the child
    // items, which the label comparison below relies on.
    static QList<QQuickItem *> all(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                found << child;
            found << all(child, name);
        }
        return found;
    }

    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_F(SkillsScreenTest, EveryStateLoadsInBothAppearances)
{
    // The steps add up on one controller: the query "git" from the second is still set when the
    // third narrows the filter, and the last shows search results and a running install on top of
    // both.
    const auto states = std::vector<std::function<void()>>{
        [this] { skills().setSkillsIsLoading(true); },
        [this] {
            skills().setSkillsIsLoading(false);
            skills().setInstalledSkills(installedSkills());
            skills().setSkillsSearchQuery(QStringLiteral("git"));
        },
        [this] { skills().setSkillsCatalogFilter(QStringLiteral("Needs setup")); },
        [this] {
            skills().setClawHubSkills(clawHubHits());
            skills().setInstallingSkillName(QStringLiteral("calendar-sync"));
            skills().setSkillsLog(QStringLiteral("Installing calendar-sync..."));
        },
    };
    for (const auto &change : states) {
        change();
        ASSERT_TRUE(harness.showsInEachAppearance([&] { return show(); }));
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SkillsScreenTest, CountsTitlesAndEmptyTextsFollowTheFilterAndQuery)
{
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    QQuickItem *installed = findItem(view, QStringLiteral("installedPanel"));
    QQuickItem *clawHub = findItem(view, QStringLiteral("clawHubPanel"));
    EXPECT_EQ(text(installed, QStringLiteral("panelEmptyText")), QStringLiteral("No skill found for this filter."));
    EXPECT_EQ(text(clawHub, QStringLiteral("panelEmptyText")), QStringLiteral("Search ClawHub to find new skills."));
    // Loading changes the text only while the list is empty, so this is tried before any skills
    // are set.
    skills().setSkillsIsLoading(true);
    harness.render();
    EXPECT_EQ(text(installed, QStringLiteral("panelEmptyText")), QStringLiteral("Loading skills..."));
    skills().setSkillsIsLoading(false);

    skills().setInstalledSkills(installedSkills());
    auto *screen = view->property("screen").value<SkillsScreenModel *>();
    ASSERT_NE(screen, nullptr);
    // The title is built from the filter's text as it stands, while the counts must stay the same
    // in each round. A count taken from the filtered rows would change with the filter or the
    // query "o".
    for (const char *filter : {"Installed", "Ready", "Needs setup", "Broken"}) {
        skills().setSkillsCatalogFilter(QString::fromUtf8(filter));
        skills().setSkillsSearchQuery(QStringLiteral("o"));
        harness.render();
        EXPECT_EQ(text(installed, QStringLiteral("panelTitle")), QString::fromUtf8(filter) + QStringLiteral(" skills"));
        // Installed, active (weather only), needs setup (github lacks gh, notion is disabled), results.
        EXPECT_EQ(QList<int>({screen->installedCount(), screen->activeCount(), screen->needsSetupCount(), screen->clawHubCount()}),
                  QList<int>({4, 1, 2, 0}))
            << filter;
    }
    // Three blanks are enough to change this text from the invitation to search into "No ClawHub
    // result yet.", so it goes by whether the field is empty, without trimming. The search button
    // judges the same blanks differently.
    skills().setSkillsSearchQuery(QStringLiteral("   "));
    harness.render();
    EXPECT_EQ(text(clawHub, QStringLiteral("panelEmptyText")), QStringLiteral("No ClawHub result yet."));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SkillsScreenTest, ReturnSearchesWhateverTheFieldHoldsAndTheButtonOnlyText)
{
    // Results are put in first, so that a search which empties them can be seen to have run.
    skills().setClawHubSkills(clawHubHits());
    skills().setSkillsSearchQuery(QStringLiteral("   "));
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    QQuickItem *button = findItem(view, QStringLiteral("searchClawHubButton"));
    EXPECT_FALSE(button->isEnabled());
    // A blank search empties the results: Return reached the search.
    ASSERT_TRUE(QMetaObject::invokeMethod(findItem(view, QStringLiteral("skillsSearchField")), "accepted"));
    // There is no wait before this check: a blank search has to clear the results before
    // "accepted" returns.
    EXPECT_TRUE(skills().clawHubSkills().isEmpty());

    // Loading the installed list blocks its own refresh button but not the ClawHub search, which
    // needs only a text with more than blanks.
    skills().setSkillsIsLoading(true);
    skills().setSkillsSearchQuery(QStringLiteral("calendar"));
    harness.render();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(findItem(view, QStringLiteral("refreshSkillsButton"))->isEnabled());
}

TEST_F(SkillsScreenTest, RowButtonsWaitForTheirActions)
{
    skills().setInstalledSkills(installedSkills());
    skills().setClawHubSkills(clawHubHits());
    // The install and the loading are set together, so one view shows both kinds of waiting. Both
    // install buttons are disabled, yet only the row being installed changes its label.
    skills().setInstallingSkillName(QStringLiteral("calendar-sync"));
    skills().setSkillsIsLoading(true);
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);

    QStringList installLabels;
    for (QQuickItem *install : all(findItem(view, QStringLiteral("clawHubPanel")), QStringLiteral("installButton"))) {
        EXPECT_FALSE(install->isEnabled());
        installLabels << install->property("text").toString();
    }
    EXPECT_EQ(installLabels, QStringList({QStringLiteral("Installing..."), QStringLiteral("Install")}));
    QQuickItem *installedPanel = findItem(view, QStringLiteral("installedPanel"));
    const QList<QQuickItem *> repairs = all(installedPanel, QStringLiteral("repairButton"));
    // Without this, an empty list would let the loops over the repair buttons pass without
    // checking anything.
    ASSERT_FALSE(repairs.isEmpty());
    for (QQuickItem *repair : repairs)
        EXPECT_FALSE(repair->isEnabled());
    // Testing a skill does not wait for the list to load, unlike repairing one.
    for (QQuickItem *test : all(installedPanel, QStringLiteral("testButton")))
        EXPECT_TRUE(test->isEnabled());

    skills().setSkillsIsLoading(false);
    // An empty name means that no install is running. Both flags have to be cleared before the
    // repair and install buttons are all free again.
    skills().setInstallingSkillName(QString());
    harness.render();
    for (QQuickItem *repair : repairs)
        EXPECT_TRUE(repair->isEnabled());
    for (QQuickItem *install : all(findItem(view, QStringLiteral("clawHubPanel")), QStringLiteral("installButton")))
        EXPECT_TRUE(install->isEnabled());
}

// Adds nothing to the fixture; it gives the tests that run against the fake tool a suite name of
// their own, apart from those that render the view.
class SkillsScreenShown : public AgentsFixture
{
};

TEST_F(SkillsScreenShown, AnEmptyListLoadsOnceAndAFullOneNever)
{
    using namespace std::chrono_literals;
    // The delay keeps the first load running during the second shown(), which must not start
    // another although the list is still empty.
    openclaw().reply({.output = R"({"skills":[]})", .delay = 300ms});
    std::unique_ptr<AgentsWorld> world = makeWatchedWorld();
    SkillsScreenModel screen;
    screen.setState(&world->skills);
    screen.shown();
    screen.shown();
    ASSERT_TRUE(waitUntil([&] { return !world->skills.skillsIsLoading(); }));
    EXPECT_EQ(calls().size(), 1);

    // From here the list has entries, so a further shown() has nothing to load and the total must
    // stay at one call.
    world->skills.setInstalledSkills(installedSkills());
    screen.shown();
    // An unwanted load would start its process a little later, so it gets time to appear before
    // the second count.
    settle();
    EXPECT_EQ(calls().size(), 1);
}

} // namespace

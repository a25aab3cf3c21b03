// The agents and skills of the state object against the real tool: listing, creating with a model
// and an identity, reading the goal back, deleting, the bundled skills and an offline search.
#include "realpeer/StatePeerTest.h"

#include "agents/SkillScreenRules.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThreadPool>

namespace {

class AgentsSkillsPeer : public StatePeerTest
{
protected:
    static bool waitFor(const std::function<bool()> &done) { return MainThreadWait::until(done, 240000); }
    bool refreshed(AgentsController &agents)
    {
        agents.refreshAgents();
        return waitFor([&agents] { return !agents.agentsIsLoading(); });
    }
    static const AgentInfo *listed(const AgentsController &agents, const QString &id)
    {
        for (const AgentInfo &agent : agents.agents())
            if (agent.id == id)
                return &agent;
        return nullptr;
    }
};

// One agent's life as the Agents screen drives it: listed, created with its identity, listed
// again, deleted, deleted again. Each step is one or more of the tool's commands (a Node start each)
// followed by the screen's list refresh, another; no gateway is involved.
TEST_F(AgentsSkillsPeer, AgentsAreListedCreatedWithTheirIdentityAndDeleted)
{
    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    AgentsController &agents = *state.agents();

    // A fresh profile lists OpenClaw's implicit main agent.
    ASSERT_TRUE(refreshed(agents));
    ASSERT_EQ(agents.agents().size(), 1) << agents.agentLogs().toStdString();
    EXPECT_EQ(agents.agents().first().id, QStringLiteral("main"));
    EXPECT_TRUE(agents.agents().first().isDefault);
    EXPECT_EQ(agents.agents().first().runtimeLabel(), QStringLiteral("Runtime unknown"));
    EXPECT_EQ(agents.agentsStatus(), QStringLiteral("1 active \u00B7 1 agents"));

    const QString workspace = home() + QStringLiteral("/o'brien workspace");
    agents.setAgentSetupEditingID(QString());
    agents.setAgentSetupID(QStringLiteral("support"));
    agents.setAgentSetupName(QStringLiteral("Sam's desk"));
    agents.setAgentSetupEmoji(QStringLiteral("🛟"));
    agents.setAgentSetupGoal(QStringLiteral("Answer support tickets"));
    agents.setAgentSetupWorkspace(workspace);
    agents.setAgentSetupModel(QStringLiteral("lmstudio/google/gemma-4-e4b"));
    agents.saveAgentSetup();
    ASSERT_TRUE(waitFor([&agents] { return !agents.agentSetupIsRunning(); }));
    ASSERT_EQ(agents.agentSetupStatus(), QStringLiteral("Agent support created.\nModel set to lmstudio/google/gemma-4-e4b.\n"
                                                        "Goal saved.\nName and emoji saved."))
        << agents.agentLogs().toStdString();
    ASSERT_TRUE(waitFor([&agents] { return !agents.agentsIsLoading(); }));

    const AgentInfo *support = listed(agents, QStringLiteral("support"));
    ASSERT_TRUE(support) << agents.agentLogs().toStdString();
    EXPECT_EQ(support->displayName(), QStringLiteral("Sam's desk"));
    EXPECT_EQ(support->identityEmoji, QStringLiteral("🛟"));
    EXPECT_EQ(support->model, QStringLiteral("lmstudio/google/gemma-4-e4b"));
    EXPECT_EQ(support->runtimeLabel(), QStringLiteral("Local LLM"));
    EXPECT_EQ(support->workspace, workspace);
    EXPECT_EQ(support->goal, QStringLiteral("Answer support tickets"));
    EXPECT_EQ(agents.agentsStatus(), QStringLiteral("1 active \u00B7 2 agents"));
    // The tool's own IDENTITY.md is kept, with the goal put in.
    QFile identity(workspace + QStringLiteral("/IDENTITY.md"));
    ASSERT_TRUE(identity.open(QIODevice::ReadOnly));
    const QString identityText = QString::fromUtf8(identity.readAll());
    EXPECT_FALSE(identityText.trimmed().endsWith(QLatin1String("_Managed by Quillmere_"))) << identityText.toStdString();
    EXPECT_TRUE(identityText.contains(QLatin1String("- **Goal:** Answer support tickets"))) << identityText.toStdString();

    agents.requestDeleteAgent(QStringLiteral("support"));
    ASSERT_TRUE(agents.showAgentDeleteConfirmation());
    agents.deletePendingAgent();
    ASSERT_TRUE(waitFor([&agents] { return !agents.agentDeleteIsRunning() && !agents.agentsIsLoading(); }));
    EXPECT_TRUE(agents.agentLogs().contains(QLatin1String("Deleted agent Sam's desk."))) << agents.agentLogs().toStdString();
    ASSERT_TRUE(waitFor([&agents] { return !agents.agentsIsLoading(); }));
    EXPECT_FALSE(listed(agents, QStringLiteral("support")));

    // Deleting it again is the tool's failure, logged in its own words.
    agents.setAgentDeleteCandidateID(QStringLiteral("support"));
    agents.deletePendingAgent();
    ASSERT_TRUE(waitFor([&agents] { return !agents.agentDeleteIsRunning(); }));
    EXPECT_TRUE(agents.agentLogs().contains(QLatin1String("Failed to delete agent support: ")));
    // The tool answers in JSON, which the log shows as the redactor re-indents it.
    EXPECT_TRUE(agents.agentLogs().contains(QLatin1String(R"("message": "Agent \"support\" not found.)")))
        << agents.agentLogs().toStdString();
}

TEST_F(AgentsSkillsPeer, BundledSkillsLoadAndAnOfflineSearchFails)
{
    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    state.skills()->refreshSkills();
    ASSERT_TRUE(waitFor([&state] { return !state.skills()->skillsIsLoading(); }));

    // The counts the tool's own JSON gives.
    const auto listed = openclaw({QStringLiteral("skills"), QStringLiteral("list"), QStringLiteral("--json"),
                                  QStringLiteral("--agent"), QStringLiteral("main")});
    ASSERT_EQ(listed.exitStatus, 0) << RealPeer::printed(listed).toStdString();
    const QJsonArray skills = QJsonDocument::fromJson(listed.output).object().value(QLatin1String("skills")).toArray();
    ASSERT_FALSE(skills.isEmpty());
    qsizetype eligible = 0;
    int needsSetup = 0;
    for (const QJsonValue &skill : skills) {
        const QJsonObject entry = skill.toObject();
        eligible += entry.value(QLatin1String("eligible")).toBool() ? 1 : 0;
        bool lacking = entry.value(QLatin1String("disabled")).toBool();
        const QJsonObject missing = entry.value(QLatin1String("missing")).toObject();
        for (auto list = missing.begin(); list != missing.end(); ++list)
            lacking = lacking || !list.value().toArray().isEmpty();
        needsSetup += lacking ? 1 : 0;
    }
    EXPECT_EQ(skills.size(), 57); // OpenClaw 2026.9.6
    EXPECT_EQ(state.skills()->skillsStatus(), QStringLiteral("%1 skills found \u00B7 %2 ready").arg(skills.size()).arg(eligible))
        << state.skills()->skillsLog().toStdString();
    EXPECT_EQ(state.skills()->installedSkills().size(), skills.size());
    // Every skill carries a record of missing requirements, most of them empty: the screen counts
    // only the disabled skills and those that lack something.
    const SkillScreenRules::Counts counts = SkillScreenRules::counts(state.skills()->installedSkills(), 0);
    EXPECT_EQ(counts.needsSetup, needsSetup);
    EXPECT_LT(counts.needsSetup, counts.installed);
    EXPECT_TRUE(state.skills()->skillsLog().startsWith(QStringLiteral("Workspace: ") + home() + QStringLiteral("/.openclaw/workspace")));

    state.skills()->setSkillsSearchQuery(QStringLiteral("weather"));
    state.skills()->searchClawHubSkills();
    ASSERT_TRUE(waitFor([&state] { return state.skills()->skillsStatus() != QLatin1String("Searching ClawHub..."); }));
    EXPECT_EQ(state.skills()->skillsStatus(), QStringLiteral("ClawHub search failed"));
    EXPECT_TRUE(state.skills()->skillsLog().contains(QLatin1String("fetch failed"))) << state.skills()->skillsLog().toStdString();
    EXPECT_TRUE(state.skills()->clawHubSkills().isEmpty());
}

} // namespace

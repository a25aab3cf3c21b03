// The goal workspace binding against the folders the real tool reports for its agents.
#include "realpeer/RealPeerTest.h"

#include "engine/OpenClawRuntimeInstallation.h"
#include "goals/GoalWorkspaceBinding.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using platform::ChildProcess;

namespace {

// Checks that the workspace folder resolved for an agent is the one the installed tool itself
// names. One helper turns the tool's JSON agent list into a map from id to folder, the other asks
// GoalWorkspaceBinding under the same home and environment, and the tests compare the two answers.
// The second test first adds an agent with its own folder, so the comparison runs again on the
// configuration the tool has rewritten.
class GoalWorkspacePeer : public RealPeerTest
{
protected:
    // Agent id to the workspace `agents list --json` reports.
    QMap<QString, QString> reportedWorkspaces() const
    {
        const auto listed = openclaw({QStringLiteral("--no-color"), QStringLiteral("agents"), QStringLiteral("list"),
                                      QStringLiteral("--json")});
        EXPECT_EQ(listed.exitStatus, 0) << ChildProcess::decode(listed.errors).toStdString();
        QMap<QString, QString> workspaces;
        // Output that is not a JSON array parses to an empty one, so the map stays empty and the
        // check below fails, printing what the tool wrote.
        const QJsonArray agents = QJsonDocument::fromJson(listed.output).array();
        for (const QJsonValue &agent : agents)
            workspaces.insert(agent.toObject().value(QLatin1String("id")).toString(),
                              agent.toObject().value(QLatin1String("workspace")).toString());
        EXPECT_FALSE(workspaces.isEmpty()) << ChildProcess::decode(listed.output).toStdString();
        return workspaces;
    }

    // The path is returned as the binding gives it; the tests canonicalise only the expected side,
    // so the binding has to deliver a canonical path itself.
    QString resolved(const QString &agentID) const
    {
        return GoalWorkspaceBinding::runtimeBinding(agentID, home(), platform::currentEnvironment()).workspacePath;
    }
};

TEST_F(GoalWorkspacePeer, MainOnAFreshProfileWorksWhereTheToolSays)
{
    const QMap<QString, QString> reported = reportedWorkspaces();
    // QMap::value gives an empty string for a missing key, so without this stop a missing agent
    // would be compared against an empty path.
    ASSERT_TRUE(reported.contains(QStringLiteral("main")));
    EXPECT_EQ(resolved(QStringLiteral("main")), OpenClawRuntimeInstallation::canonicalPath(reported.value(QStringLiteral("main"))));
}

TEST_F(GoalWorkspacePeer, MainAndAnAddedAgentWorkWhereTheToolSays)
{
    // The space in the name shows that the path survives as one argument and comes back whole.
    const QString folder = home() + QStringLiteral("/writer workspace");
    const auto added = openclaw({QStringLiteral("agents"), QStringLiteral("add"), QStringLiteral("writer"),
                                 QStringLiteral("--workspace"), folder, QStringLiteral("--model"), localAgentModel,
                                 QStringLiteral("--non-interactive"), QStringLiteral("--json")});
    ASSERT_EQ(added.exitStatus, 0) << ChildProcess::decode(added.errors).toStdString();

    // The tool now owns its agents explicitly and names main's workspace in an entry of its own.
    QFile config(home() + QStringLiteral("/.openclaw/openclaw.json"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QJsonObject agents = QJsonDocument::fromJson(config.readAll()).object().value(QLatin1String("agents")).toObject();
    EXPECT_EQ(agents.value(QLatin1String("ownership")).toString(), QStringLiteral("explicit"));
    EXPECT_TRUE(agents.value(QLatin1String("entries")).toObject().value(QLatin1String("main")).toObject()
                    .contains(QLatin1String("workspace")));

    const QMap<QString, QString> reported = reportedWorkspaces();
    for (const QString &agent : {QStringLiteral("main"), QStringLiteral("writer")}) {
        ASSERT_TRUE(reported.contains(agent)) << agent.toStdString();
        EXPECT_EQ(resolved(agent), OpenClawRuntimeInstallation::canonicalPath(reported.value(agent))) << agent.toStdString();
    }
    // The agent was added as "writer", so this lookup must ignore the capital. It is compared with
    // the folder itself because the map's keys are case-sensitive and hold no "Writer".
    EXPECT_EQ(resolved(QStringLiteral("Writer")), OpenClawRuntimeInstallation::canonicalPath(folder));
}

} // namespace

// Our configuration readers and the shared writer against profiles and checks of the real tool.
#include "realpeer/RealPeerTest.h"

#include "engine/InstallerEngine.h"
#include "engine/OpenClawConfigWriter.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

using platform::ChildProcess;

namespace {

class ConfigPeer : public RealPeerTest
{
protected:
    QString configPath() const { return home() + QStringLiteral("/.openclaw/openclaw.json"); }

    // An agent `ops` with its own LM Studio model, set up by the tool itself (an lmstudio/ model
    // keeps it from looking up packages).
    void addOpsAgent()
    {
        const auto added = openclaw({QStringLiteral("agents"), QStringLiteral("add"), QStringLiteral("ops"),
                                     QStringLiteral("--workspace"), home() + QStringLiteral("/ops-workspace"),
                                     QStringLiteral("--model"), QStringLiteral("lmstudio/qwen3-8b"),
                                     QStringLiteral("--non-interactive"), QStringLiteral("--json")});
        ASSERT_EQ(added.exitStatus, 0) << RealPeer::printed(added).toStdString();
    }

    // `ops` becomes the system agent the way maintenance names it: through the tool's `config set`.
    void makeOpsTheSystemAgent()
    {
        const auto set = openclaw({QStringLiteral("config"), QStringLiteral("set"),
                                   QStringLiteral("agents.defaults.systemAgent.agentId"), QStringLiteral("ops")});
        ASSERT_EQ(set.exitStatus, 0) << RealPeer::printed(set).toStdString();
    }

    // `config validate --json`: its exit status and its `valid` flag.
    std::pair<int, std::optional<bool>> validate()
    {
        const auto checked = openclaw({QStringLiteral("config"), QStringLiteral("validate"), QStringLiteral("--json")});
        const auto report = InstallerEngine::firstJSONObject(ChildProcess::decode(checked.output));
        std::optional<bool> valid;
        if (report && report->value(QLatin1String("valid")).isBool())
            valid = report->value(QLatin1String("valid")).toBool();
        return {checked.exitStatus, valid};
    }

    InstallerEngine engine;
};

TEST_F(ConfigPeer, ReadersFollowAProfileTheToolSetUp)
{
    // The tool writes the `entries` layout with explicit ownership and names `main` its system agent.
    ASSERT_NO_FATAL_FAILURE(addOpsAgent());
    const auto fresh = engine.readOpenClawConfig();
    ASSERT_TRUE(fresh.has_value());
    EXPECT_TRUE(fresh->value(QLatin1String("agents")).toObject().value(QLatin1String("entries")).isObject());
    EXPECT_EQ(engine.resolvedChatAgentID(), QStringLiteral("main"));
    EXPECT_EQ(InstallerEngine::configuredChatModel(*fresh), std::nullopt) << "main has no model of its own";

    ASSERT_NO_FATAL_FAILURE(makeOpsTheSystemAgent());
    const auto configuration = engine.readOpenClawConfig();
    ASSERT_TRUE(configuration.has_value());
    EXPECT_EQ(engine.resolvedChatAgentID(), QStringLiteral("ops"));
    EXPECT_EQ(InstallerEngine::configuredChatModel(*configuration), QStringLiteral("lmstudio/qwen3-8b"));
    EXPECT_EQ(InstallerEngine::chatAgentDirectory(*configuration, home() + QStringLiteral("/.openclaw"), home()),
              home() + QStringLiteral("/.openclaw/agents/ops/agent"));
    EXPECT_EQ(engine.getCurrentModel(), QStringLiteral("lmstudio/qwen3-8b"));
}

TEST_F(ConfigPeer, AConfigurationOnlyTheToolCanReadFallsBackToItsAgentList)
{
    // The tool reads comments in its configuration; our strict reader does not, so the chat agent
    // comes from `agents list --json`, which marks the default agent with `isDefault`.
    ASSERT_NO_FATAL_FAILURE(addOpsAgent());
    ASSERT_NO_FATAL_FAILURE(makeOpsTheSystemAgent());
    QFile file(configPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray withComment = "// kept by hand\n" + file.readAll();
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(withComment);
    file.close();

    EXPECT_EQ(engine.readOpenClawConfig(), std::nullopt);
    EXPECT_EQ(engine.resolvedChatAgentID(), QStringLiteral("ops"));
}

TEST_F(ConfigPeer, WhatTheSharedWriterWritesPassesTheToolsValidation)
{
    using Writer = OpenClawConfigWriter;
    const Writer::Result written = Writer::updateJson(configPath(), Writer::WhenMissing::StartEmpty, [](QJsonObject &document) {
        document.insert(QStringLiteral("gateway"),
                        QJsonObject{{QStringLiteral("mode"), QStringLiteral("local")},
                                    {QStringLiteral("port"), 18555},
                                    {QStringLiteral("bind"), QStringLiteral("loopback")},
                                    {QStringLiteral("auth"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("token")},
                                                                         {QStringLiteral("token"), QStringLiteral("test-token")}}}});
        QJsonObject agents = document.value(QLatin1String("agents")).toObject();
        agents.insert(QStringLiteral("defaults"),
                      QJsonObject{{QStringLiteral("model"),
                                   QJsonObject{{QStringLiteral("primary"), QStringLiteral("lmstudio/qwen3-8b")}}}});
        document.insert(QStringLiteral("agents"), agents);
        return Writer::Change::Write;
    });
    ASSERT_EQ(written.outcome, Writer::Outcome::Written) << written.error.toStdString();
    EXPECT_EQ(validate(), std::make_pair(0, std::optional<bool>(true)));
    EXPECT_EQ(InstallerEngine::configuredChatModel(*engine.readOpenClawConfig()), QStringLiteral("lmstudio/qwen3-8b"));

    ASSERT_EQ(Writer::updateJson(configPath(), Writer::WhenMissing::Refuse, [](QJsonObject &document) {
                  QJsonObject gateway = document.value(QLatin1String("gateway")).toObject();
                  gateway.insert(QStringLiteral("port"), QStringLiteral("not a port"));
                  document.insert(QStringLiteral("gateway"), gateway);
                  return Writer::Change::Write;
              }).outcome,
              Writer::Outcome::Written);
    const auto [status, valid] = validate();
    EXPECT_NE(status, 0);
    EXPECT_EQ(valid, std::optional<bool>(false));
}

} // namespace

// How a model id is reached, and the capture against fake `openclaw` (a package whose entry runs a
// fake `node`) and fake `lms`, run through the real login shell.
#include "engine/RuntimeSnapshotResolver.h"
#include "engine/ToolVersionAnswers.h"
#include "platform/FixedLocations.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/FakeOpenClaw.h"
#include "support/LMStudioPresence.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace runtime_snapshot_capture_test {

using platform::FixedLocations;
using platform::Location;

TEST(RuntimeSnapshotClassifiers, RouteOfAModelID)
{
    struct Case
    {
        const char *model;
        bool openAIUsesOAuth;
        RuntimeRoute expected;
    };
    const Case cases[] = {
        {"openai/gpt-5", true, RuntimeRoute::OAuth},
        {"openai/gpt-5", false, RuntimeRoute::Cloud},
        {"  OpenAI/gpt-5\n", true, RuntimeRoute::OAuth},
        {"lmstudio/qwen/qwen3-4b", true, RuntimeRoute::Local},
        {"LMStudio/Qwen", false, RuntimeRoute::Local},
        {"openai-codex/gpt-5", false, RuntimeRoute::OAuth},
        {"google-gemini-cli/gemini-2.5-pro", false, RuntimeRoute::OAuth},
        {"openrouter/meta-llama/llama-3.3-70b", false, RuntimeRoute::Cloud},
        {"anthropic/claude-opus-4", false, RuntimeRoute::Cloud},
        {"google/gemini-2.5-pro", false, RuntimeRoute::Cloud},
        {"x-ai/grok-4", false, RuntimeRoute::Cloud},
        {"", false, RuntimeRoute::Unavailable},
        {" \t", false, RuntimeRoute::Unavailable},
        {"Not configured", false, RuntimeRoute::Unavailable},
        {" UNKNOWN ", false, RuntimeRoute::Unavailable},
        {"Profile selection required", false, RuntimeRoute::Unavailable},
        {"Agent selection required", false, RuntimeRoute::Unavailable},
        {"mistral/mistral-large", false, RuntimeRoute::Custom},
        {"openrouter", false, RuntimeRoute::Custom}, // a provider word without its slash
        {"xai/grok-4", false, RuntimeRoute::Custom},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RuntimeSnapshotResolver::route(QString::fromUtf8(c.model), c.openAIUsesOAuth), c.expected)
            << c.model << " oauth=" << c.openAIUsesOAuth;
}

TEST(RuntimeSnapshotClassifiers, ProviderWhoseCredentialsAModelNeeds)
{
    struct Case
    {
        const char *model;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"openrouter/meta-llama/llama-3.3-70b", QStringLiteral("openrouter")},
        {"openai-codex/gpt-5", QStringLiteral("openai-codex")},
        {"OpenAI/gpt-5", QStringLiteral("openai")},
        {"anthropic/claude-opus-4", QStringLiteral("anthropic")},
        {"google/gemini-2.5-pro", QStringLiteral("google")},
        {"google-gemini-cli/gemini-2.5-pro", QStringLiteral("google")},
        {"x-ai/grok-4", QStringLiteral("xai")},
        {"mistral/mistral-large", QStringLiteral("mistral")},
        {"  Mistral/large ", QStringLiteral("mistral")},
        {"solo-model", QStringLiteral("solo-model")}, // no slash: taken whole
        {"//deepseek/r1", QStringLiteral("deepseek")}, // empty pieces dropped
        {"lmstudio/qwen/qwen3-4b", std::nullopt},
        {"Not configured", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RuntimeSnapshotResolver::authProvider(QString::fromUtf8(c.model)), c.expected) << c.model;
}

TEST(RuntimeSnapshotClassifiers, LocalModelAmongLMStudiosNames)
{
    struct Case
    {
        const char *model;
        QStringList names;
        bool expected;
    };
    const Case cases[] = {
        {"lmstudio/qwen/qwen3-4b", {QStringLiteral("qwen/qwen3-4b")}, true},
        {" LMStudio/Qwen/Qwen3-4B ", {QStringLiteral("QWEN/qwen3-4b")}, true},
        {"lmstudio/qwen3-4b", {QStringLiteral("qwen/qwen3-4b")}, true},  // a publisher before the name
        {"lmstudio/qwen/qwen3-4b", {QStringLiteral("qwen3-4b")}, true},  // the id's last part
        {"lmstudio/wen3-4b", {QStringLiteral("qwen/qwen3-4b")}, false},  // a suffix that is no whole part
        {"lmstudio/qwen/qwen3-4b", {QStringLiteral(" qwen/qwen3-4b")}, false}, // names are not trimmed
        {"lmstudio/", {QStringLiteral("")}, false},                        // nothing left to match
        {"lmstudio/qwen/qwen3-4b", {}, false},
        {"qwen/qwen3-4b", {QStringLiteral("qwen/qwen3-4b")}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RuntimeSnapshotResolver::localModel(QString::fromUtf8(c.model), c.names), c.expected) << c.model;
}

const QByteArray lmsProcessHeader = "IDENTIFIER    MODEL    STATUS    SIZE    CONTEXT\n";
const QByteArray healthyStatus = R"({"service":{"runtime":{"status":"running"}},"rpc":{"ok":true}})";

// A machine as capture sees it: OpenClaw's npm package running a fake `node`, and optionally LM
// Studio (its fake `lms` on the search path) and a configured model.
class RuntimeSnapshotCapture : public testing::Test
{
protected:
    RuntimeSnapshotCapture()
    {
        launchctl.reply({});
        lms.reply({.arguments = {QStringLiteral("ps")}}, {.output = lmsProcessHeader});
        lms.reply({.arguments = {QStringLiteral("ls")}}, {.output = fixture(QStringLiteral("lmstudio/ls.txt"))});
        // No `models status` report has a credential unless a test says otherwise.
        node.reply({.arguments = {QStringLiteral("models"), QStringLiteral("status")}},
                   {.output = R"({"auth": {"providers": []}})"});
        FixedLocations::setOverride(Location::LMStudioApplication, QString());
    }
    ~RuntimeSnapshotCapture() override { FixedLocations::clearOverride(Location::LMStudioApplication); }

    void installOpenClaw(const FakeReply &status)
    {
        openclaw.install(home);
        node.reply({.arguments = {QStringLiteral("--version")}}, {.output = fixture(QStringLiteral("openclaw/version.txt"))});
        node.reply({.arguments = {QStringLiteral("gateway"), QStringLiteral("status")}}, status);
    }

    void configureModel(const QString &model)
    {
        home.write(QStringLiteral(".openclaw/openclaw.json"),
                   QStringLiteral(R"({"agents": {"defaults": {"model": {"primary": "%1"}}}})").arg(model).toUtf8());
    }

    void installLMStudio() { lmStudio.putFirstOnPath(); }

    void showLoaded(const QByteArray &model)
    {
        lms.replyFirst({.arguments = {QStringLiteral("ps")}},
                       {.output = lmsProcessHeader + model + "    " + model + "    IDLE    2.50GB    32768\n"});
    }

    static QStringList issueIDs(const RuntimeSnapshot &snapshot)
    {
        QStringList ids;
        for (const RuntimeIssue &issue : snapshot.issues)
            ids.append(issue.id);
        return ids;
    }

    CleanOpenClawEnvironment environment;
    TemporaryHome home;
    FakeOpenClaw openclaw;
    FakeTool &node = openclaw.node();
    FakeToolFolder lmStudio{QStringLiteral("lmstudio-bin")};
    FakeTool &lms = lmStudio.tool(QStringLiteral("lms"));
    FakeTool &launchctl = openclaw.tools().standIn(platform::Tool::Launchctl, QStringLiteral("launchctl"));
    RuntimeSnapshotResolver resolver;
};

TEST_F(RuntimeSnapshotCapture, WithoutOpenClawOnlyTheRuntimeIssueAndNoGatewayIssue)
{
    const RuntimeSnapshot snapshot = resolver.capture(3);
    EXPECT_EQ(issueIDs(snapshot), (QStringList{QStringLiteral("openclaw"), QStringLiteral("model")}));
    EXPECT_EQ(snapshot.issues.first().severity, RuntimeIssue::Severity::Blocking);
    EXPECT_EQ(snapshot.health, RuntimeHealth::Blocked);
    EXPECT_FALSE(snapshot.openClawInstalled);
    EXPECT_EQ(snapshot.openClawVersion, QStringLiteral("Not installed"));
    EXPECT_FALSE(snapshot.gatewayReady);
    EXPECT_EQ(snapshot.route, RuntimeRoute::Unavailable);
    EXPECT_EQ(snapshot.modelID, QStringLiteral("Not configured"));
    EXPECT_FALSE(snapshot.modelReady);
    EXPECT_EQ(snapshot.authLabel, QStringLiteral("No model selected"));
    EXPECT_EQ(snapshot.connectedChannels, 3);
    EXPECT_FALSE(snapshot.lmStudioInstalled);
    EXPECT_NE(snapshot.capturedAt, RuntimeSnapshot::distantPast);
}

TEST_F(RuntimeSnapshotCapture, GatewayDownCarriesTheStatusSummary)
{
    installOpenClaw({.output = fixture(QStringLiteral("openclaw/gateway-status-no-gateway.txt")), .exitCode = 1});
    configureModel(QStringLiteral("anthropic/claude-opus-4"));
    environment.set(QStringLiteral("ANTHROPIC_API_KEY"), QStringLiteral("sk-ant-test"));

    const RuntimeSnapshot snapshot = resolver.capture(0);
    EXPECT_TRUE(snapshot.openClawInstalled);
    EXPECT_EQ(snapshot.openClawVersion, QStringLiteral("OpenClaw 2026.9.6 (eb377ac)"));
    ASSERT_EQ(issueIDs(snapshot), QStringList{QStringLiteral("gateway")});
    EXPECT_EQ(snapshot.issues.first().title, QStringLiteral("Gateway is offline"));
    EXPECT_TRUE(snapshot.issues.first().detail.startsWith(QStringLiteral("Gateway unknown; RPC failed: Gateway not reachable")))
        << snapshot.issues.first().detail.toStdString();
    EXPECT_EQ(snapshot.issues.first().detail, snapshot.gatewayDetail);
    EXPECT_EQ(snapshot.health, RuntimeHealth::Blocked);
    EXPECT_EQ(snapshot.route, RuntimeRoute::Cloud);
    EXPECT_TRUE(snapshot.authReady);
    EXPECT_EQ(snapshot.authLabel, QStringLiteral("Authentication ready"));
    // The gateway was asked with RPC required, once.
    qsizetype statusCalls = 0;
    for (const FakeCall &call : node.calls())
        statusCalls += call.arguments.contains(QStringLiteral("--require-rpc")) ? 1 : 0;
    EXPECT_EQ(statusCalls, 1);
}

TEST_F(RuntimeSnapshotCapture, AStatusThatRunsOutOfItsTimeIsNotAnsweringNotOffline)
{
    installOpenClaw({.exitCode = InstallerEngine::alarmExitCode});
    configureModel(QStringLiteral("anthropic/claude-opus-4"));
    environment.set(QStringLiteral("ANTHROPIC_API_KEY"), QStringLiteral("sk-ant-test"));

    const RuntimeSnapshot snapshot = resolver.capture(0);
    EXPECT_FALSE(snapshot.gatewayReady);
    EXPECT_TRUE(snapshot.gatewayNotAnswering);
    EXPECT_EQ(snapshot.gatewayState(), GatewayState::NotAnswering);
    ASSERT_EQ(issueIDs(snapshot), QStringList{QStringLiteral("gateway")});
    EXPECT_EQ(snapshot.issues.first().title, QStringLiteral("Gateway is not answering"));
    EXPECT_EQ(snapshot.issues.first().severity, RuntimeIssue::Severity::Warning);
    EXPECT_EQ(snapshot.health, RuntimeHealth::Attention) << "a slow gateway is no blocked setup";
    EXPECT_TRUE(snapshot.routeLine().endsWith(QStringLiteral("Gateway not answering")));
}

TEST_F(RuntimeSnapshotCapture, CloudModelWithoutItsKeyNeedsAuthentication)
{
    installOpenClaw({.output = healthyStatus});
    const QString model = QStringLiteral("openrouter/meta-llama/llama-3.3-70b");
    configureModel(model);

    const RuntimeSnapshot snapshot = resolver.capture(0);
    EXPECT_TRUE(snapshot.gatewayReady);
    EXPECT_EQ(snapshot.gatewayDetail, QStringLiteral("Gateway running and RPC healthy"));
    EXPECT_EQ(snapshot.route, RuntimeRoute::Cloud);
    EXPECT_EQ(snapshot.modelID, model);
    EXPECT_TRUE(snapshot.modelReady);
    EXPECT_FALSE(snapshot.authReady);
    EXPECT_EQ(snapshot.authLabel, QStringLiteral("Authentication missing"));
    ASSERT_EQ(issueIDs(snapshot), QStringList{QStringLiteral("auth")});
    EXPECT_EQ(snapshot.issues.first().detail,
              QStringLiteral("Connect the account or API key required by ") + model + QStringLiteral("."));
    EXPECT_EQ(snapshot.health, RuntimeHealth::Blocked);
    EXPECT_EQ(snapshot.routeLine(), QStringLiteral("Next request: ") + model + QStringLiteral(" \u00B7 Cloud LLM \u00B7 "
                                                                                         "Authentication missing \u00B7 Gateway online"));
}

TEST_F(RuntimeSnapshotCapture, CustomProviderCarriesItsStateInTheLabelOnly)
{
    installOpenClaw({.output = healthyStatus});
    configureModel(QStringLiteral("mistral/mistral-large"));
    const RuntimeSnapshot snapshot = resolver.capture(0);
    EXPECT_EQ(snapshot.route, RuntimeRoute::Custom);
    EXPECT_EQ(snapshot.authLabel, QStringLiteral("Check authentication"));
    EXPECT_TRUE(snapshot.issues.isEmpty());
    EXPECT_EQ(snapshot.health, RuntimeHealth::Ready);
}

TEST_F(RuntimeSnapshotCapture, OpenAISignInMakesTheRouteOAuth)
{
    installOpenClaw({.output = healthyStatus});
    configureModel(QStringLiteral("openai/gpt-5"));
    node.replyFirst({.arguments = {QStringLiteral("models"), QStringLiteral("status")}},
                    {.output = R"({"auth": {"providers": [{"provider": "openai", "profiles": {"oauth": 1}}]}})"});
    const RuntimeSnapshot snapshot = resolver.capture(0);
    EXPECT_EQ(snapshot.route, RuntimeRoute::OAuth);
    EXPECT_TRUE(snapshot.authReady);
    EXPECT_TRUE(snapshot.issues.isEmpty());
}

TEST_F(RuntimeSnapshotCapture, InstalledLocalModelWithAnotherLoadedIsOnlyARecommendation)
{
    installOpenClaw({.output = healthyStatus});
    installLMStudio();
    configureModel(QStringLiteral("lmstudio/qwen/qwen3-4b"));
    showLoaded("google/gemma-4-e2b");

    const RuntimeSnapshot snapshot = resolver.capture(0);
    EXPECT_EQ(snapshot.route, RuntimeRoute::Local);
    EXPECT_TRUE(snapshot.lmStudioInstalled);
    EXPECT_TRUE(snapshot.modelReady);
    EXPECT_TRUE(snapshot.authReady);
    EXPECT_EQ(snapshot.authLabel, QStringLiteral("Model available"));
    EXPECT_EQ(snapshot.loadedLocalModel, QStringLiteral("google/gemma-4-e2b"));
    ASSERT_EQ(issueIDs(snapshot), QStringList{QStringLiteral("local-load")});
    EXPECT_EQ(snapshot.issues.first().severity, RuntimeIssue::Severity::Warning);
    EXPECT_EQ(snapshot.health, RuntimeHealth::Attention);
    EXPECT_EQ(snapshot.statusTitle(), QStringLiteral("Ready with one recommendation"));
}

TEST_F(RuntimeSnapshotCapture, LocalModelStates)
{
    installOpenClaw({.output = healthyStatus});
    struct Case
    {
        const char *name;
        bool lmStudio;
        const char *model;
        QByteArray loaded; // empty: nothing loaded
        QStringList issues;
        const char *label;
    };
    const Case cases[] = {
        {"LM Studio missing", false, "lmstudio/qwen/qwen3-4b", "", {QStringLiteral("lmstudio")}, "Model not available"},
        {"model not downloaded", true, "lmstudio/meta/llama-4", "", {QStringLiteral("local-model")}, "Model not available"},
        {"loaded under its publisher's name", true, "lmstudio/qwen3-4b", "qwen/qwen3-4b", {}, "Model available"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row is another moment: what LM Studio had loaded a row before is not shared.
        ToolVersionAnswers::shared().clear();
        if (c.lmStudio)
            installLMStudio();
        configureModel(QString::fromUtf8(c.model));
        if (c.loaded.isEmpty())
            lms.replyFirst({.arguments = {QStringLiteral("ps")}}, {.output = lmsProcessHeader});
        else
            showLoaded(c.loaded);
        const RuntimeSnapshot snapshot = resolver.capture(0);
        EXPECT_EQ(issueIDs(snapshot), c.issues);
        EXPECT_EQ(snapshot.authLabel, QString::fromUtf8(c.label));
        EXPECT_EQ(snapshot.health, c.issues.isEmpty() ? RuntimeHealth::Ready : RuntimeHealth::Blocked);
    }
}

TEST_F(RuntimeSnapshotCapture, LMStudioIsInstalledWhereverItCanBeFound)
{
    installOpenClaw({.output = healthyStatus});
    configureModel(QStringLiteral("lmstudio/qwen/qwen3-4b"));
    for (const LMStudioPresenceRow &row : lmStudioPresenceRows) {
        SCOPED_TRACE(row.name);
        const PlacedLMStudio placed(row.place);
        const RuntimeSnapshot snapshot = resolver.capture(0);
        EXPECT_EQ(snapshot.lmStudioInstalled, row.present);
        EXPECT_EQ(issueIDs(snapshot).contains(QStringLiteral("lmstudio")), !row.present);
        EXPECT_EQ(snapshot.health, RuntimeHealth::Blocked); // installed, its `lms` lists no model
    }
}

} // namespace runtime_snapshot_capture_test

// The gateway section, the model entries and an API key, written by the engine for the real tool.
#include "realpeer/RealPeerTest.h"

#include "engine/InstallerEngine.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>

using platform::ChildProcess;

// Everything here is named apart, so that this file builds in one unit with its neighbours.
namespace engine_writers_peer_test {

const QString localModel = QStringLiteral("lmstudio/qwen3-8b");
// Made up, in OpenRouter's shape; nothing here reaches the network.
const QString madeUpKey = QStringLiteral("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");

class EngineWritersPeer : public RealPeerTest
{
protected:
    void SetUp() override
    {
        RealPeerTest::SetUp();
        // Keys of the developer's own shell must not answer for the profile under test.
        for (const char *name : {"OPENROUTER_API_KEY", "OPENAI_API_KEY", "ANTHROPIC_API_KEY", "GEMINI_API_KEY", "XAI_API_KEY"})
            keys.unset(QString::fromLatin1(name));
    }

    // A fresh profile as the guided setup leaves it: the gateway section, then a local model, so
    // that the tool looks up no packages.
    void writeFreshProfile()
    {
        ASSERT_EQ(engine.writeOpenClawConfig(QStringLiteral("peer-gateway-token")).state, InstallState::Ok);
        ASSERT_EQ(engine.writeModelToConfig(localModel), StepResult::ok(QStringLiteral("Model configured: ") + localModel));
    }

    // Every file below the home that holds the text.
    QStringList filesHolding(const QString &needle) const
    {
        QStringList found;
        QDirIterator files(home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle.toUtf8()))
                found.append(path);
        }
        return found;
    }

    ScopedEnvironment keys;
    InstallerEngine engine;
};


TEST_F(EngineWritersPeer, TheGatewaySectionAndALocalModelPassTheToolsValidation)
{
    ASSERT_NO_FATAL_FAILURE(writeFreshProfile());

    const auto checked = openclaw({QStringLiteral("config"), QStringLiteral("validate"), QStringLiteral("--json")});
    const auto report = InstallerEngine::firstJSONObject(ChildProcess::decode(checked.output));
    EXPECT_EQ(checked.exitStatus, 0) << RealPeer::printed(checked).toStdString();
    ASSERT_TRUE(report.has_value()) << RealPeer::printed(checked).toStdString();
    EXPECT_EQ(report->value(QLatin1String("valid")), QJsonValue(true)) << RealPeer::printed(checked).toStdString();

    EXPECT_EQ(engine.ensureModelAllowedInConfig(localModel),
              StepResult::skip(QStringLiteral("Model already allowed: ") + localModel));
}

TEST_F(EngineWritersPeer, AGeneratedGatewayTokenIsTheOneTheToolReads)
{
    const QString token = InstallerEngine::freshGatewayToken();
    ASSERT_EQ(engine.writeOpenClawConfig(token).state, InstallState::Ok);

    // The tool finds a secret at the token's key and, being a secret, prints it only redacted.
    const auto read = openclaw({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("gateway.auth.token")});
    EXPECT_EQ(read.exitStatus, 0) << RealPeer::printed(read).toStdString();
    EXPECT_FALSE(ChildProcess::decode(read.output).trimmed().isEmpty()) << RealPeer::printed(read).toStdString();
    EXPECT_FALSE(ChildProcess::decode(read.output).contains(token));
    const auto mode = openclaw({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("gateway.auth.mode")});
    EXPECT_EQ(ChildProcess::decode(mode.output).trimmed(), QStringLiteral("token")) << RealPeer::printed(mode).toStdString();
    const auto checked = openclaw({QStringLiteral("config"), QStringLiteral("validate"), QStringLiteral("--json")});
    EXPECT_EQ(checked.exitStatus, 0) << RealPeer::printed(checked).toStdString();

    // A second write, as a retried setup makes with another fresh token, keeps the first.
    ASSERT_EQ(engine.writeOpenClawConfig(InstallerEngine::freshGatewayToken()).state, InstallState::Ok);
    EXPECT_EQ(filesHolding(token), QStringList{home() + QStringLiteral("/.openclaw/openclaw.json")});
}

TEST_F(EngineWritersPeer, TheDefaultAgentAlreadyExists)
{
    // No configuration yet: the tool's own agent list names "main", so nothing is created.
    EXPECT_EQ(engine.createDefaultAgent(), StepResult::skip(QStringLiteral("Using existing agent 'main'")));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/.openclaw/workspace")));

    ASSERT_NO_FATAL_FAILURE(writeFreshProfile());
    EXPECT_EQ(engine.createDefaultAgent(), StepResult::skip(QStringLiteral("Using existing agent 'main'")));
}

TEST_F(EngineWritersPeer, AnAPIKeyGoesIntoTheToolsOwnStoreAndIsFoundThere)
{
    ASSERT_NO_FATAL_FAILURE(writeFreshProfile());
    EXPECT_FALSE(engine.hasProviderAuth(QStringLiteral("openrouter")));

    const StepResult saved = engine.writeApiKeyToConfig(QStringLiteral("openrouter"), madeUpKey);

    EXPECT_EQ(saved, StepResult::ok(QStringLiteral("API key saved in the OpenClaw credential store for openrouter")));
    EXPECT_TRUE(engine.hasProviderAuth(QStringLiteral("openrouter")));
    EXPECT_TRUE(engine.providersConfiguredByOpenClawStatus().configuredProviders.contains(QStringLiteral("openrouter")));
    EXPECT_FALSE(engine.hasProviderAuth(QStringLiteral("anthropic")));
    // The key lives only where the tool keeps credentials, never in a text file of ours or its own.
    for (const QString &path : filesHolding(madeUpKey))
        EXPECT_TRUE(path.endsWith(QStringLiteral(".sqlite")) || path.contains(QStringLiteral(".sqlite-")))
            << path.toStdString();
}

} // namespace engine_writers_peer_test

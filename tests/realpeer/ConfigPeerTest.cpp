// Our configuration readers and the shared writer against profiles and checks of the real tool.
#include "realpeer/RealPeerTest.h"

#include "engine/InstallerEngine.h"
#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawFileLock.h"
#include "engine/OpenClawRuntimeInstallation.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include <chrono>
#include <memory>
#include <thread>

#include <unistd.h>

using platform::ChildProcess;

namespace {

class ConfigPeer : public RealPeerTest
{
protected:
    QString configPath() const { return home() + QStringLiteral("/.openclaw/openclaw.json"); }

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

    // Starts the real `openclaw` with this test's isolated environment and `extra` on top; the
    // caller collects it.
    void startTool(ChildProcess &tool, const QStringList &arguments, const platform::Environment &extra = {})
    {
        platform::Environment environment = RealPeer::isolatedEnvironment(home());
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            environment.insert(it.key(), it.value());
        QString error;
        ASSERT_TRUE(tool.start({RealPeer::nodeBinary(),
                                QStringList{RealPeer::openclawPackage() + QStringLiteral("/openclaw.mjs")} + arguments,
                                environment, home()},
                               &error))
            << error.toStdString();
    }

    QJsonObject configuration() const
    {
        QFile file(configPath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    InstallerEngine engine;
};

TEST_F(ConfigPeer, ReadersFollowAProfileTheToolSetUp)
{
    // The tool writes the `entries` layout with explicit ownership and names `main` its system agent.
    ASSERT_NO_FATAL_FAILURE(addLocalModelAgent(QStringLiteral("ops")));
    const auto fresh = engine.readOpenClawConfig();
    ASSERT_TRUE(fresh.has_value());
    EXPECT_TRUE(fresh->value(QLatin1String("agents")).toObject().value(QLatin1String("entries")).isObject());
    EXPECT_EQ(engine.resolvedChatAgentID(), QStringLiteral("main"));
    EXPECT_EQ(InstallerEngine::configuredChatModel(*fresh), std::nullopt) << "main has no model of its own";

    ASSERT_NO_FATAL_FAILURE(makeSystemAgent(QStringLiteral("ops")));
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
    ASSERT_NO_FATAL_FAILURE(addLocalModelAgent(QStringLiteral("ops")));
    ASSERT_NO_FATAL_FAILURE(makeSystemAgent(QStringLiteral("ops")));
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

// Paths from the selection variables as the tool reads them: the file we would write is the file
// the tool names, for a state folder or a configuration written with "~" and for OPENCLAW_HOME.
TEST_F(ConfigPeer, TheSelectedConfigurationIsTheFileTheToolNames)
{
    const QList<platform::Environment> environments = {
        {{QStringLiteral("OPENCLAW_STATE_DIR"), QStringLiteral("~/.openclaw-work")}},
        {{QStringLiteral("OPENCLAW_STATE_DIR"), QStringLiteral(" ~/.openclaw-work\n")}},
        {{QStringLiteral("OPENCLAW_CONFIG_PATH"), QStringLiteral("~/cfg/openclaw.json")}},
        {{QStringLiteral("OPENCLAW_HOME"), QStringLiteral("~/alt")}},
        {{QStringLiteral("OPENCLAW_HOME"), home() + QStringLiteral("/x")}, {QStringLiteral("OPENCLAW_STATE_DIR"), QStringLiteral("~/s")}},
    };
    for (const platform::Environment &extra : environments) {
        const std::string name = QStringList(extra.values()).join(QLatin1Char('|')).toStdString();
        ChildProcess tool;
        ASSERT_NO_FATAL_FAILURE(startTool(tool, {QStringLiteral("config"), QStringLiteral("file")}, extra));
        const auto named = tool.collect({RealPeer::defaultTimeout});
        ASSERT_EQ(named.exitStatus, 0) << name << ": " << RealPeer::printed(named).toStdString();
        const QStringList lines = ChildProcess::decode(named.output).trimmed().split(QLatin1Char('\n'));
        EXPECT_EQ(OpenClawRuntimeInstallation::selectedConfig(home(), extra), lines.constLast().trimmed()) << name;
    }
}

// The tool waits for the lock we hold on its configuration, and we wait for the tool's: an
// `openclaw config set` made while our writer waits for the lock survives our write, and ours
// survives the tool's.
TEST_F(ConfigPeer, AnEditOfTheToolMadeWhileWeWaitForItsLockSurvivesOurWrite)
{
    const auto created = openclaw({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("gateway.mode"),
                                   QStringLiteral("local")});
    ASSERT_EQ(created.exitStatus, 0) << RealPeer::printed(created).toStdString();

    // Held by us: the tool waits for it instead of writing under our feet.
    auto held = std::make_unique<OpenClawFileLock>(configPath());
    ASSERT_TRUE(held->acquire());
    ChildProcess tool;
    ASSERT_NO_FATAL_FAILURE(startTool(tool, {QStringLiteral("config"), QStringLiteral("set"),
                                             QStringLiteral("gateway.port"), QStringLiteral("19999")}));
    // Long enough for the tool to start and reach its lock on a busy machine.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    EXPECT_FALSE(configuration().value(QLatin1String("gateway")).toObject().contains(QLatin1String("port")))
        << "the tool wrote while the lock was held";
    held.reset();

    // Our writer starts once the tool holds the lock (or has already written), so that it is the
    // one waiting. Were both waiting for our lock, whichever took it second would find the file
    // changed: the tool then refuses and asks to be run again, which loses nothing but is not what
    // this shows.
    const QString lockPath = OpenClawFileLock::lockPathFor(configPath());
    // A busy machine may take long to start Node; the wait ends as soon as the tool has the lock.
    const auto waitedUntil = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (!QFile::exists(lockPath)
           && !configuration().value(QLatin1String("gateway")).toObject().contains(QLatin1String("port"))
           && std::chrono::steady_clock::now() < waitedUntil)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));

    using Writer = OpenClawConfigWriter;
    Writer::Result ours;
    std::thread writer([&] {
        ours = Writer::updateJson(configPath(), Writer::WhenMissing::Refuse, [](QJsonObject &document) {
            QJsonObject gateway = document.value(QLatin1String("gateway")).toObject();
            gateway.insert(QStringLiteral("bind"), QStringLiteral("loopback"));
            document.insert(QStringLiteral("gateway"), gateway);
            return Writer::Change::Write;
        });
    });
    const auto set = tool.collect({RealPeer::defaultTimeout});
    writer.join();
    EXPECT_EQ(set.exitStatus, 0) << RealPeer::printed(set).toStdString();
    EXPECT_EQ(ours.outcome, Writer::Outcome::Written) << ours.error.toStdString();
    const QJsonObject gateway = configuration().value(QLatin1String("gateway")).toObject();
    EXPECT_EQ(gateway.value(QLatin1String("port")), QJsonValue(19999));
    EXPECT_EQ(gateway.value(QLatin1String("bind")), QJsonValue(QStringLiteral("loopback")));
    EXPECT_EQ(gateway.value(QLatin1String("mode")), QJsonValue(QStringLiteral("local")));
    EXPECT_FALSE(QFile::exists(lockPath));
    EXPECT_EQ(validate(), std::make_pair(0, std::optional<bool>(true)));
}

// A lock left by a process of ours that has gone is the tool's to reclaim: our owner record is one
// it reads.
TEST_F(ConfigPeer, TheToolReclaimsALockWhoseOwnerHasGone)
{
    const auto created = openclaw({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("gateway.mode"),
                                   QStringLiteral("local")});
    ASSERT_EQ(created.exitStatus, 0) << RealPeer::printed(created).toStdString();
    {
        OpenClawFileLock ours(configPath());
        ASSERT_TRUE(ours.acquire());
        // The same record with the number of a process that has exited, as a crash would leave it.
        ChildProcess gone;
        ASSERT_TRUE(gone.start({QStringLiteral("/bin/true")}));
        const pid_t number = gone.pid();
        gone.collect();
        QFile lock(ours.lockPath());
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        QString record = QString::fromUtf8(lock.readAll());
        lock.close();
        record.replace(QStringLiteral("\"pid\": %1").arg(::getpid()), QStringLiteral("\"pid\": %1").arg(number));
        const QString leftBehind = ours.lockPath() + QStringLiteral(".left");
        QFile copy(leftBehind);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(record.toUtf8());
        copy.close();
        ours.release();
        ASSERT_TRUE(QFile::rename(leftBehind, OpenClawFileLock::lockPathFor(configPath())));
    }
    const auto set = openclaw({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("gateway.port"),
                               QStringLiteral("19998")});
    EXPECT_EQ(set.exitStatus, 0) << RealPeer::printed(set).toStdString();
    EXPECT_EQ(configuration().value(QLatin1String("gateway")).toObject().value(QLatin1String("port")), QJsonValue(19998));
}

} // namespace

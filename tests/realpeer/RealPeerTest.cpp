/*
 * Gives each real-peer test its home and isolated environment, and writes the profile pieces a
 * test asks for. SetUp checks the preconditions, picks the home and then applies the environment
 * built for it; TearDown undoes this in reverse. The helpers work under home(), so they need SetUp
 * to have run. Some write files directly and others go through the real tool, and the void ones
 * report failure as a fatal assertion, which ends only the helper: callers have to check for it.
 */
#include "realpeer/RealPeerTest.h"

#include "engine/GatewayProbe.h"
#include "platform/LoopbackProbe.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

void RealPeerTest::SetUp()
{
    ASSERT_EQ(qEnvironmentVariable("QUILLMERE_NETWORK_ISOLATED"), QStringLiteral("1"))
        << "Real-peer tests run without network: start them through ctest (label realpeer) or "
           "tests/realpeer/isolated.sh.";
    const QString missing = RealPeer::missingReason();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    // In a network of its own, only the test's gateway can answer on loopback.
    platform::LoopbackProbe::setEnabled(true);
    // The probe is shared by the whole process, so what it kept from an earlier test's gateway
    // must not answer for this one.
    GatewayProbe::shared().clear();

    // Only one of the two members is filled: the path of a home shared between tests, or a home of
    // this test's own. This comes before the environment, whose changes are built from home().
    if (const auto shared = sharedHome())
        m_sharedHome = shared->path;
    else
        m_home.emplace();
    m_environment.emplace();
    for (const RealPeer::Change &change : RealPeer::isolationChanges(home(), platform::currentEnvironment())) {
        // A change without a value removes the variable, which programs can tell apart from one
        // set to an empty string.
        if (change.value)
            m_environment->set(change.name, *change.value);
        else
            m_environment->unset(change.name);
    }
}

void RealPeerTest::TearDown()
{
    // The environment goes first, while the home it names still exists. A shared home is only
    // forgotten here, since m_sharedHome holds just its path.
    m_environment.reset();
    m_home.reset();
    m_sharedHome.clear();
}

platform::ChildProcess::Collected RealPeerTest::openclaw(const QStringList &arguments,
                                                         std::chrono::milliseconds timeout) const
{
    return RealPeer::openclaw(arguments, home(), timeout);
}

void RealPeerTest::writeGatewayConfig(int port, const QString &token) const
{
    // ASSERT macros need a void function, so the static overload returns a bool and can also be
    // used where there is no fixture object.
    ASSERT_TRUE(writeGatewayConfig(home(), port, token)) << home().toStdString();
}

bool RealPeerTest::writeGatewayConfig(const QString &home, int port, const QString &token)
{
    const QJsonObject gateway{{QStringLiteral("mode"), QStringLiteral("local")},
                              {QStringLiteral("port"), port},
                              {QStringLiteral("bind"), QStringLiteral("loopback")},
                              {QStringLiteral("auth"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("token")},
                                                                   {QStringLiteral("token"), token}}}};
    QDir().mkpath(home + QStringLiteral("/.openclaw"));
    QFile file(home + QStringLiteral("/.openclaw/openclaw.json"));
    // Truncating replaces the whole configuration, including sections set earlier. A folder that
    // mkpath could not create shows up here as a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Narrowed to the owner while the file is still empty, so the token is never in it under wider
    // permissions.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("gateway"), gateway}}).toJson();
    return file.write(text) == text.size();
}

void RealPeerTest::writeRealRuntimeLaunchAgent() const
{
    const QString agents = home() + QStringLiteral("/Library/LaunchAgents");
    QDir().mkpath(agents);
    QFile plist(agents + QStringLiteral("/ai.openclaw.gateway.plist"));
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    // Only the file is written; nothing here loads it. Its port is fixed at 18789, whatever port
    // writeGatewayConfig was given.
    plist.write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Label</key><string>ai.openclaw.gateway</string>
  <key>ProgramArguments</key>
  <array><string>%1</string><string>%2/dist/index.js</string><string>gateway</string><string>--port</string><string>18789</string></array>
</dict>
</plist>
)")
                    .arg(RealPeer::nodeBinary(), RealPeer::openclawPackage())
                    .toUtf8());
}

void RealPeerTest::addLocalModelAgent(const QString &id) const
{
    const auto added = openclaw({QStringLiteral("agents"), QStringLiteral("add"), id, QStringLiteral("--workspace"),
                                 home() + QLatin1Char('/') + id + QStringLiteral("-workspace"), QStringLiteral("--model"),
                                 localAgentModel, QStringLiteral("--non-interactive"), QStringLiteral("--json")});
    ASSERT_EQ(added.exitStatus, 0) << RealPeer::printed(added).toStdString();
}

void RealPeerTest::makeSystemAgent(const QString &id) const
{
    // Adding an agent leaves the tool's system agent as it was, so a test that wants another one
    // has to set it here.
    const auto set = openclaw({QStringLiteral("config"), QStringLiteral("set"),
                               QStringLiteral("agents.defaults.systemAgent.agentId"), id});
    ASSERT_EQ(set.exitStatus, 0) << RealPeer::printed(set).toStdString();
}

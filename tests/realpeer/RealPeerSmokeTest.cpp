// The harness itself against the real tool: the pinned OpenClaw on the pinned Node, found the way
// the application finds it, with nothing but loopback to talk to.
#include "realpeer/RealPeerTest.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using platform::ChildProcess;

namespace {

} // namespace

// Asks for the version twice, directly and through a login shell, because the start-up files a
// login shell reads could put another Node or openclaw first on PATH, which the direct run would
// not notice.
TEST_F(RealPeerTest, TheRealToolReportsItsPinnedVersionOnThePinnedNode)
{
    const auto direct = openclaw({QStringLiteral("--version")});
    EXPECT_EQ(direct.exitStatus, 0) << RealPeer::printed(direct).toStdString();
    EXPECT_TRUE(ChildProcess::decode(direct.output).contains(QStringLiteral("OpenClaw 2026.9.6")))
        << RealPeer::printed(direct).toStdString();

    // The login shell, started with this process's environment as the application starts it,
    // finds the pinned Node and the real command first on PATH.
    ChildProcess shell;
    // With `;` between the commands the shell's exit status is that of the last one, so a failure
    // of the first two shows only in the lines compared below.
    ASSERT_TRUE(shell.start({QStringLiteral("/bin/zsh"),
                             {QStringLiteral("-lc"), QStringLiteral("node --version; command -v openclaw; openclaw --version")}}));
    const auto viaShell = shell.collect({RealPeer::defaultTimeout});
    EXPECT_EQ(viaShell.exitStatus, 0) << RealPeer::printed(viaShell).toStdString();
    // The final newline adds an empty last element: three printed lines give four parts. Two
    // printed lines still pass the size check, but then lines[2] is empty and the version check
    // fails.
    const QStringList lines = ChildProcess::decode(viaShell.output).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3) << RealPeer::printed(viaShell).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("v26.10.0"));
    EXPECT_EQ(lines[1], RealPeer::openclawCommand());
    EXPECT_TRUE(lines[2].contains(QStringLiteral("OpenClaw 2026.9.6"))) << lines[2].toStdString();
}

TEST_F(RealPeerTest, OnlyLoopbackIsReachable)
{
    // A connection out of the machine fails at once; one to a listener on 127.0.0.1 works.
    const QString script = QStringLiteral(R"(
const net = require('net');
const outside = net.connect({host: '1.1.1.1', port: 443});
outside.setTimeout(5000, () => { console.log('outside: timeout'); process.exit(1); });
outside.on('connect', () => { console.log('outside: connected'); process.exit(1); });
outside.on('error', (error) => {
  console.log('outside: ' + error.code);
  const server = net.createServer((socket) => socket.end('pong')).listen(0, '127.0.0.1', () => {
    net.connect(server.address().port, '127.0.0.1').on('data', (data) => {
      console.log('loopback: ' + data);
      process.exit(0);
    });
  });
});
)");
    const auto result = RealPeer::run(RealPeer::nodeBinary(), {QStringLiteral("-e"), script}, home(), RealPeer::defaultTimeout);
    EXPECT_EQ(result.exitStatus, 0) << RealPeer::printed(result).toStdString();
    // The exit status alone would not prove the isolation: a refused connection prints
    // ECONNREFUSED, goes on to the loopback part and exits 0 too. Only the exact text shows that
    // no route leads out.
    EXPECT_EQ(ChildProcess::decode(result.output), QStringLiteral("outside: ENETUNREACH\nloopback: pong\n"))
        << RealPeer::printed(result).toStdString();
}

TEST_F(RealPeerTest, SetUpCommandsWriteIntoTheTestsHome)
{
    const auto set = openclaw({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("gateway.port"),
                               QStringLiteral("18555")});
    EXPECT_EQ(set.exitStatus, 0) << RealPeer::printed(set).toStdString();

    QFile config(home() + QStringLiteral("/.openclaw/openclaw.json"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly)) << RealPeer::printed(set).toStdString();
    const QJsonObject gateway = QJsonDocument::fromJson(config.readAll()).object().value(QStringLiteral("gateway")).toObject();
    // toInt() gives 0 for a JSON string, so this also checks that the tool stored the argument
    // "18555" as a number.
    EXPECT_EQ(gateway.value(QStringLiteral("port")).toInt(), 18555);
}

// A plain TEST without the fixture, so it runs without the installed tool that SetUp insists on.
TEST(RealPeer, AMissingInstallationSaysWhatToRun)
{
    QTemporaryDir empty;
    const QByteArray previous = qgetenv("QUILLMERE_PEER_CACHE");
    qputenv("QUILLMERE_PEER_CACHE", QFile::encodeName(empty.path()));
    const QString reason = RealPeer::missingReason();
    // Restored before the checks, so later tests in this process find the real cache again.
    // qgetenv returns an empty array for an unset variable, hence the removal when there was
    // nothing to put back.
    qputenv("QUILLMERE_PEER_CACHE", previous);
    if (previous.isEmpty())
        qunsetenv("QUILLMERE_PEER_CACHE");

    EXPECT_TRUE(reason.contains(empty.path())) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("scripts/install-openclaw-peer.sh"))) << reason.toStdString();
}

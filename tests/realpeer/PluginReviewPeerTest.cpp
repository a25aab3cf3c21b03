// The plugin review's terminal script against the real tool and a gateway run in the foreground:
// the version check reads the real package, and the real `gateway stop --force --json` refuses
// when there is no service manager to stop the gateway through, so the script records the failure
// and leaves the gateway answering.
#include "realpeer/SharedForegroundGateway.h"

#include "engine/InstallerEngine.h"
#include "recovery/OpenClawPluginReview.h"

#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Supplies what the review needs, a runtime description and ways to run a script and read its
// status file, while the gateway itself comes from the sharing wrapper below. The port stays 0
// until the test copies it from the shared home, which must happen before runtime() is called.
class PluginReviewPeer : public RealPeerTest
{
protected:
    // Programs come from the peer cache, but state and configuration from the temporary home, so
    // the script acts on the test's own profile.
    OpenClawRuntimeInstallation runtime() const
    {
        OpenClawRuntimeInstallation installation;
        installation.node = RealPeer::nodeBinary();
        installation.package = RealPeer::openclawPackage();
        installation.prefix = RealPeer::openclawPrefix();
        installation.state = home() + QStringLiteral("/.openclaw");
        installation.config = home() + QStringLiteral("/.openclaw/openclaw.json");
        installation.port = port;
        return installation;
    }

    // Judges by rpc.ok in the JSON reply, not by the exit code. A reply without JSON, or one
    // lacking that field, counts as not answering.
    bool rpcAnswers() const
    {
        const ShellResult status = engine.gatewayCLI(QStringLiteral("gateway status --json --require-rpc --timeout 5000 2>&1"), 90);
        const auto document = InstallerEngine::firstJSONObject(status.output);
        return document && document->value(QStringLiteral("rpc")).toObject().value(QStringLiteral("ok")) == QJsonValue(true);
    }

    // The script is passed to zsh as a file argument, so it needs no execute permission; the older
    // script written below relies on that. Merging the channels lets one search cover errors and
    // normal output alike.
    static std::pair<int, QString> runScript(const QString &command)
    {
        QProcess zsh;
        zsh.setProcessChannelMode(QProcess::MergedChannels);
        zsh.start(QStringLiteral("/bin/zsh"), {command});
        zsh.waitForFinished(180000);
        return {zsh.exitCode(), QString::fromUtf8(zsh.readAll())};
    }

    // A file that cannot be opened reads as empty text, which matches no expected status, so the
    // comparison fails with a plain message.
    static QString readStatus(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    InstallerEngine engine;
    int port = 0;
};

using PluginReviewByHandPeer = SharingTheGatewayRunByHand<PluginReviewPeer>;

TEST_F(PluginReviewByHandPeer, WithoutAServiceManagerTheStopIsRefusedAndTheGatewayKeepsAnswering)
{
    port = sharedHome()->port;
    const auto deadline = std::chrono::steady_clock::now() + 240s;
    bool answering = false;
    // The query comes first in the condition, so it runs at least once. The loop also ends when
    // the gateway process has ended, instead of using up the four minutes. The deadline is looked
    // at only between queries.
    while (!(answering = rpcAnswers()) && !gateway().hasEnded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1s);
    ASSERT_TRUE(answering) << gateway().outputTail();

    const OpenClawPluginReviewSession session = OpenClawPluginReview::prepare(home(), runtime());
    const auto [exitCode, output] = runScript(session.commandPath);
    EXPECT_FALSE(output.contains(QStringLiteral("OpenClaw changed."))) << "the version check passed: " << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("The selected Gateway could not be stopped through its service owner.")))
        << output.toStdString();
    EXPECT_EQ(exitCode, 1) << output.toStdString();
    // Read before the second script runs, because that one is given the same status path and
    // leaves failed:0 there. Both runs exit with 1, so the digit is not the exit code.
    EXPECT_EQ(readStatus(session.statusPath), QStringLiteral("failed:1\n"));
    EXPECT_FALSE(gateway().hasEnded());
    EXPECT_TRUE(rpcAnswers()) << "the gateway still answers after the refused stop";

    // The same review expecting an older release than the one installed stops at the version check.
    const QString older = session.commandPath + QStringLiteral(".older.command");
    QFile script(older);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The installed release is 2026.9.6, so expecting 2026.9.5 differs only in the last number,
    // and the script must still stop.
    script.write(OpenClawPluginReview::script(runtime(), QStringLiteral("2026.9.5"), session.statusPath, session.successReceipt).toUtf8());
    script.close();
    const auto [olderExit, olderOutput] = runScript(older);
    EXPECT_EQ(olderExit, 1);
    EXPECT_TRUE(olderOutput.contains(QStringLiteral("OpenClaw changed. Return to Quillmere and start the plugin review again.")));
    EXPECT_EQ(readStatus(session.statusPath), QStringLiteral("failed:0\n"));
}

} // namespace

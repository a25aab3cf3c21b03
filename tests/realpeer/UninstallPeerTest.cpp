// The uninstall of OpenClaw with the real gateway running as Quillmere supervises it where the
// machine has no service manager: the service is stopped and removed before its state goes.
#include "realpeer/SupervisedGatewayPeerTest.h"

#include "engine/SupervisedGateway.h"
#include "platform/Preferences.h"
#include "platform/SupervisedProcess.h"
#include "shell/InstallerViewModel.h"
#include "support/FakeToolFolder.h"
#include "support/MainThreadWait.h"
#include "support/ProcessTable.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QThreadPool>

using namespace std::chrono_literals;

namespace {

class UninstallPeer : public SupervisedGatewayPeerTest
{
};

TEST_F(UninstallPeer, TheGatewayIsStoppedBeforeItsStateIsRemoved)
{
    // Swapped in before the gateway starts and before the view model exists, so that everything
    // after it that asks for the standard preferences gets an empty in-memory store.
    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
    // The pid is taken while the gateway runs, because the checks after the uninstall look it up
    // when the process should be gone.
    const auto running = platform::SupervisedProcess::readRecord(pidFile());
    ASSERT_TRUE(running);
    const QString definitions = home() + QStringLiteral("/Library");
    const bool hadDefinition = QDir(definitions).exists();

    // The cached peer must survive: npm is a fake that removes nothing.
    FakeToolFolder bin;
    // The fake has to lead the search path before the view model runs any command, or the
    // uninstall would reach a real npm.
    bin.putFirstOnPath();
    FakeTool &npm = bin.tool(QStringLiteral("npm"));
    npm.reply({.output = "removed 1 package"});

    {
        // The inner scope destroys the view model before the process and file checks that follow.
        InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
        state.install()->setUninstallOpenClawSelected(true);
        state.install()->runSelectedUninstall();
        // The flag falling is not the end of the work: pool tasks are drained next, then a
        // condition that is never true keeps the wait going for its full 200 ms, so late
        // deliveries to the main thread still arrive before the log is read.
        ASSERT_TRUE(MainThreadWait::until([&state] { return !state.install()->isUninstalling(); }, 180000));
        QThreadPool::globalInstance()->waitForDone();
        MainThreadWait::until([] { return false; }, 200);

        const QStringList log = state.install()->uninstallLogs().split(QLatin1Char('\n'));
        const qsizetype stop = log.indexOf(QStringLiteral("$ openclaw gateway stop 2>&1 || true"));
        const qsizetype removal =
            log.indexOf(QStringLiteral("$ rm -rf \"$HOME/.openclaw\" \"$HOME/.openclaw-gateway\" \"$HOME/.cache/openclaw\""));
        // A missing line has index -1. With stop known to be 0 or more, a missing removal line
        // also fails the comparison below, so the two checks prove both presence and order.
        ASSERT_GE(stop, 0) << state.install()->uninstallLogs().toStdString();
        EXPECT_LT(stop, removal);
        EXPECT_FALSE(state.install()->uninstallLogs().contains(QStringLiteral("[WARN] Exit code")))
            << state.install()->uninstallLogs().toStdString();
        EXPECT_EQ(npm.calls().value(0).arguments,
                  (QStringList{QStringLiteral("uninstall"), QStringLiteral("-g"), QStringLiteral("openclaw")}));
    }

    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(running->pid))) << "the gateway process is gone";
    EXPECT_TRUE(process_table::groupMembers(running->pid).isEmpty()) << "and nothing of its group is left";
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/.openclaw")));
    if (hadDefinition) {
        QStringList left;
        QDirIterator it(definitions, {QStringLiteral("*openclaw*")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            left.append(it.next());
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(RealPeer::openclawCommand())) << "the cached peer is untouched";
}

} // namespace

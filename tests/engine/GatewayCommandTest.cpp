#include "engine/InstallerEngine.h"
#include "support/ScopedServiceManager.h"
#include "support/SharedStatusProbe.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <gmock/gmock.h>

#include <csignal>
#include <future>

#include <unistd.h>

namespace {

// A process that has ended but that its new parent has not reaped yet.
bool isZombie(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

// An npm global install of a stand-in OpenClaw under ~/.npm-global, which the shell prefix puts on
// the search path: bin/openclaw links to the package's openclaw.mjs, a real Node script.
class GatewayCommand : public testing::Test
{
protected:
    void installPackage(const QByteArray &script)
    {
        home.write(QStringLiteral(".npm-global/lib/node_modules/openclaw/package.json"),
                   R"({"name": "openclaw", "version": "2026.9.6"})");
        const QString entry = home.filePath(QStringLiteral(".npm-global/lib/node_modules/openclaw/openclaw.mjs"));
        home.write(QStringLiteral(".npm-global/lib/node_modules/openclaw/openclaw.mjs"), script);
        QFile::setPermissions(entry, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(home.filePath(QStringLiteral(".npm-global/bin")));
        QFile::link(QStringLiteral("../lib/node_modules/openclaw/openclaw.mjs"),
                    home.filePath(QStringLiteral(".npm-global/bin/openclaw")));
    }

    TemporaryHome home;
    InstallerEngine engine;
};

} // namespace

TEST_F(GatewayCommand, RunsTheRuntimeFoundOnTheSearchPathWithItsEnvironment)
{
    installPackage(R"(console.log(`OpenClaw 2026.9.6 (test) ${process.argv.slice(2).join(" ")} ${process.env.OPENCLAW_STATE_DIR}`);)");
    // The limit counts from the shell's start: long enough for a busy machine to start Node.
    const ShellResult result = engine.gatewayCLI(QStringLiteral("--version"), 90);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(result.output, QStringLiteral("OpenClaw 2026.9.6 (test) --version ") + home.filePath(QStringLiteral(".openclaw")));
}

TEST_F(GatewayCommand, TheAlarmEndsACommandThatOutlivesItsLimit)
{
    installPackage("console.log('waiting'); setTimeout(() => {}, 60000);");
    QElapsedTimer timer;
    timer.start();
    const ShellResult result = engine.gatewayCLI(QStringLiteral("gateway status --json"), 2);
    EXPECT_LT(timer.elapsed(), 30000) << "rather than the minute the command would run";
    EXPECT_EQ(result.exitCode, 128 + 14) << "ended by SIGALRM; output: " << result.output.toStdString();
}

// A tool that ignores SIGTERM and leaves a job behind ends with that job when its limit runs out:
// by the alarm, or, when it ignores the alarm too, by the runner a few seconds later.
//
// The limit counts from the shell's start, before Node has run a line of the tool. A busy machine
// may take longer than the limit to start Node, and the alarm then ends the tool before it started
// its job, which says nothing of how the runner ends what a tool started: such a round is run again
// with twice the limit, so that the verdict is always about a tool whose job was running.
TEST_F(GatewayCommand, ALimitThatRunsOutEndsTheToolWithTheProcessesItStarted)
{
    struct Row
    {
        const char *tool;
        const char *ignored;
    };
    const Row rows[] = {
        {"ignores SIGTERM", "process.on('SIGTERM', () => {});"},
        {"ignores SIGTERM and its alarm", "process.on('SIGTERM', () => {}); process.on('SIGALRM', () => {});"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tool);
        const QString pidFile = home.filePath(QStringLiteral("job.pid"));
        installPackage(QByteArray(row.ignored) + R"(
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
const job = spawn('sleep', ['300'], { stdio: 'inherit' });
writeFileSync(process.env.HOME + '/job.pid', String(job.pid));
console.log('waiting');
setInterval(() => {}, 1000);
)");
        ShellResult result;
        bool started = false;
        for (int limit = 3; limit <= 96 && !started; limit *= 2) {
            QFile::remove(pidFile);
            auto run = std::async(std::launch::async, [this, limit] {
                return engine.gatewayCLI(QStringLiteral("gateway status --json"), limit);
            });
            // The limit and the runner's grace after it, and as long again for a busy machine.
            if (run.wait_for(std::chrono::seconds(2 * limit + 60)) != std::future_status::ready) {
                ADD_FAILURE() << "the command outlived its limit of " << limit << " s by more than a minute";
                QFile job(pidFile);
                if (job.open(QIODevice::ReadOnly))
                    ::kill(-::getpgid(pid_t(job.readAll().toLongLong())), SIGKILL);
            }
            result = run.get();
            started = QFile::exists(pidFile);
        }
        EXPECT_EQ(result.exitCode, InstallerEngine::alarmExitCode) << result.output.toStdString();
        QFile job(pidFile);
        ASSERT_TRUE(job.open(QIODevice::ReadOnly)) << "the tool never started its job, even with a limit of 96 s";
        const pid_t pid = pid_t(job.readAll().toLongLong());
        ASSERT_GT(pid, 0);
        // How long the ended job takes to be gone is the machine's affair, not the verdict's.
        QElapsedTimer waited;
        waited.start();
        while (::kill(pid, 0) == 0 && !isZombie(pid) && waited.elapsed() < 60000)
            QThread::msleep(50);
        EXPECT_TRUE(::kill(pid, 0) != 0 || isZombie(pid)) << "the job the tool started outlived its limit";
        if (::kill(pid, 0) == 0)
            ::kill(pid, SIGKILL);
    }
}

TEST_F(GatewayCommand, WithoutAnyRuntimeItSaysSoWithoutRunningOpenClaw)
{
    const ShellResult result = engine.gatewayCLI(QStringLiteral("--version"), 25);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.startsWith(QStringLiteral("Could not use the Gateway installation: Locate OpenClaw failed (")))
        << result.output.toStdString();
}

TEST_F(GatewayCommand, AfterACommandThatChangesTheGatewayNoScreenIsToldWhatItWasBefore)
{
    installPackage("console.log(process.argv.slice(2).join(' '));");
    using Kind = platform::GatewayServiceManagerKind;
    struct Row
    {
        Kind manager;
        const char *arguments;
        bool forgets;
    };
    const Row rows[] = {
        {Kind::Launchd, "gateway restart 2>&1", true},
        {Kind::Systemd, "gateway stop --force --json", true},
        {Kind::Supervised, "gateway stop --force", true}, // answered by the supervisor, not the tool
        {Kind::Launchd, "doctor --fix --yes --non-interactive 2>&1", true},
        {Kind::Launchd, "gateway status --json", false},
        {Kind::Launchd, "--version", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.arguments);
        const ScopedServiceManager manager(row.manager);
        SharedStatusProbe::answerHealthy();
        const ShellResult result = engine.gatewayCLI(QString::fromUtf8(row.arguments), 90);
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        EXPECT_EQ(SharedStatusProbe::earlierAnswerServes(), !row.forgets);
    }
}

// Every runner finds the same Node: the newer one in the user's own folders, not an older one that
// comes early on the search path the application inherited. The tool's `#!/usr/bin/env node` line
// is where a partial search path shows: the checks pass with one Node and a later step runs another.
#include "chat/ChatAgentRunner.h"
#include "commandcenter/AsyncCommandRunner.h"
#include "engine/InstallerEngine.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/SupervisedGateway.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/SearchPath.h"
#include "platform/SupervisedProcess.h"
#include "platform/ToolPaths.h"
#include "core/ViewModelUtilities.h"
#include "support/GatewayServiceFixture.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServiceManager.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QWaitCondition>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace runner_search_path_test {

using namespace std::chrono_literals;

const QByteArray olderVersion = "v20.20.2";
const QByteArray newerVersion = "v26.1.0";

// A fake Node that prints its version whether it is asked for it or runs a script; run on the
// tool's script with "paste" it first takes one line of input, as the credential runner gives one.
QByteArray fakeNode(const QByteArray &version)
{
    return "#!/bin/sh\ncase \"$2\" in paste) read -r line ;; esac\necho " + version + "\n";
}

void writeExecutable(const TemporaryHome &home, const QString &relative, const QByteArray &contents)
{
    home.write(relative, contents);
    QFile::setPermissions(home.filePath(relative), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The streaming runner's output, once its command has ended.
QString streamed(const QString &command)
{
    QMutex lock;
    QWaitCondition done;
    QStringList lines;
    bool ended = false;
    AsyncCommandRunner().run(
        command,
        [&](const QString &line) {
            const QMutexLocker locker(&lock);
            lines.append(line);
        },
        [&](int) {
            const QMutexLocker locker(&lock);
            ended = true;
            done.wakeAll();
        });
    const QMutexLocker locker(&lock);
    while (!ended) {
        if (!done.wait(&lock, 20000))
            break;
    }
    return lines.join(QLatin1Char('\n'));
}

// What a runner printed when it ran the tool with `--version` (or, the credential runner, `paste`).
struct Runner
{
    const char *name;
    std::function<QString()> run;
};

QList<Runner> runners()
{
    return {
        {"login shell", [] { return InstallerEngine().runShell(QStringLiteral("openclaw --version")).output; }},
        {"direct runner for secrets",
         [] { return InstallerEngine().runOpenClawWithInput({QStringLiteral("paste")}, QStringLiteral("sk-x"), 20).output; }},
        {"direct process",
         [] {
             platform::ChildProcess::Options options;
             OpenClawRuntimeInstallation::configureCLIProcess(options, {QStringLiteral("--version")},
                                                              platform::currentEnvironment(), platform::Paths::home());
             platform::ChildProcess child;
             if (!child.start(options))
                 return QStringLiteral("did not start");
             return platform::ChildProcess::decode(child.collect({20s}).output);
         }},
        {"streaming runner", [] { return streamed(QStringLiteral("openclaw --version")); }},
        {"chat runner",
         [] {
             return ChatAgentRunner::processCancellable(QStringLiteral("/usr/bin/env"),
                                                        {QStringLiteral("openclaw"), QStringLiteral("--version")},
                                                        std::nullopt, 20, {})
                 .output;
         }},
        {"bounded runner", [] { return ViewModelUtilities::shellCancellable(QStringLiteral("openclaw --version"), 20).output; }},
    };
}

class RunnerSearchPath : public testing::Test
{
protected:
    void SetUp() override
    {
        // The system's older Node early on the inherited search path, as Debian's packages put it.
        writeExecutable(home, QStringLiteral("system/bin/node"), fakeNode(olderVersion));
        path.set(QStringLiteral("PATH"), home.filePath(QStringLiteral("system/bin")) + QStringLiteral(":/usr/bin:/bin"));
        // The tool as npm installs it into the user prefix, run by whichever Node the path gives.
        writeExecutable(home, QStringLiteral(".npm-global/bin/openclaw"), "#!/usr/bin/env node\n");
    }

    TemporaryHome home;
    ScopedEnvironment path;
    ScopedServiceManager launchd{platform::GatewayServiceManagerKind::Launchd};
};

TEST_F(RunnerSearchPath, EveryRunnerRunsTheNewerNodeOfTheUserFoldersNotTheInheritedOlderOne)
{
    // Wherever among the user's folders the newer Node is: Quillmere's own, npm's prefix, ~/.local/bin.
    const QString homePrefix = home.path() + QLatin1Char('/');
    const QStringList userFolders = {platform::Paths::nodeBin(home.path()).mid(homePrefix.size()),
                                     QStringLiteral(".npm-global/bin"), QStringLiteral(".local/bin")};
    for (const QString &folder : userFolders) {
        writeExecutable(home, folder + QStringLiteral("/node"), fakeNode(newerVersion));
        for (const Runner &runner : runners()) {
            const QString output = runner.run().trimmed();
            EXPECT_EQ(output, QString::fromUtf8(newerVersion)) << runner.name << " with Node in ~/" << folder.toStdString();
        }
        QFile::remove(home.filePath(folder + QStringLiteral("/node")));
    }
}

TEST_F(RunnerSearchPath, TheSupervisedGatewayGetsItsRuntimeThenTheUserFoldersBeforeTheInheritedPath)
{
    GatewayServiceFixture fixture(home);
    ScopedServiceManager supervised{platform::GatewayServiceManagerKind::Supervised};
    // A gateway that reports the search path it was given and stays up.
    writeExecutable(home, QStringLiteral("runtime/bin/node"),
                    QStringLiteral("#!/bin/sh\necho \"path=$PATH\"\necho listening\nexec %1 -e 'sleep 300'\n")
                        .arg(platform::ToolPaths::path(platform::Tool::Perl))
                        .toUtf8());
    fixture.writePackage();
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"mode": "local", "port": 19124}})");
    OpenClawRuntimeInstallation runtime;
    runtime.node = home.filePath(QStringLiteral("runtime/bin/node"));
    runtime.package = home.filePath(QStringLiteral(".npm-global/lib/node_modules/openclaw"));
    runtime.prefix = home.filePath(QStringLiteral(".npm-global"));
    runtime.state = home.filePath(QStringLiteral(".openclaw"));
    runtime.config = home.filePath(QStringLiteral(".openclaw/openclaw.json"));

    const SupervisedGateway gateway(home.path(), platform::currentEnvironment());
    const auto installed = gateway.route(QStringLiteral("gateway install --force --json"), runtime);
    ASSERT_TRUE(installed);
    ASSERT_EQ(installed->exitCode, 0) << installed->output.toStdString();

    QByteArray log;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!log.contains('\n') && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        log = platform::FileSystem::readRegularFile(SupervisedGateway::logFile(runtime.state), 1 << 20).value_or(QByteArray());
    }
    if (const auto record = platform::SupervisedProcess::readRecord(SupervisedGateway::pidFile(runtime.state)))
        platform::SupervisedProcess::stop(*record, 2s);

    // Its own Node and npm prefix, then the one search path: the user's folders, the inherited last.
    const QString expected = fixture.realHome() + QStringLiteral("/runtime/bin:") + fixture.realHome()
        + QStringLiteral("/.npm-global/bin:") + platform::SearchPath::value(home.path(), qEnvironmentVariable("PATH"));
    EXPECT_TRUE(log.contains("path=" + expected.toUtf8() + '\n')) << log.constData();
}

TEST(SearchPath, PutsTheLeadingFoldersOnceBeforeTheInheritedOnes)
{
    const QString home = QStringLiteral("/home/ann");
    const QStringList leading = platform::SearchPath::leadingFolders(home);
#if defined(Q_OS_MACOS)
    EXPECT_EQ(leading.mid(1, 2), (QStringList{QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/opt/homebrew/sbin")}));
#else
    EXPECT_EQ(leading.mid(0, 3), (QStringList{platform::Paths::nodeBin(home), home + QStringLiteral("/.npm-global/bin"),
                                              home + QStringLiteral("/.local/bin")}));
#endif
#if !defined(Q_OS_MACOS)
    EXPECT_EQ(leading.constFirst(), QStringLiteral("/home/ann/.local/share/Quillmere/Node/bin"));
#endif
    const QString joined = leading.join(QLatin1Char(':'));

    struct Case
    {
        const char *name;
        std::optional<QString> inherited;
        QString expected;
    };
    const Case cases[] = {
        {"nothing inherited: the system's folders", std::nullopt, joined + QStringLiteral(":/usr/bin:/bin:/usr/sbin:/sbin")},
        {"inherited folders keep their order", QStringLiteral("/usr/bin:/bin"), joined + QStringLiteral(":/usr/bin:/bin")},
        {"a leading folder inherited is not named twice",
         QStringLiteral("/usr/bin:/home/ann/.local/bin:/bin"), joined + QStringLiteral(":/usr/bin:/bin")},
        {"an empty entry (the working folder) is dropped", QStringLiteral(":/usr/bin::/bin:"),
         joined + QStringLiteral(":/usr/bin:/bin")},
        {"relative entries (resolved against whatever folder a runner starts in) are dropped",
         QStringLiteral(".:/usr/bin:bin:node_modules/.bin:./tools:/bin"), joined + QStringLiteral(":/usr/bin:/bin")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::SearchPath::value(home, c.inherited), c.expected) << c.name;

    // Applying it twice changes nothing, and only PATH changes.
    const platform::Environment environment{{QStringLiteral("PATH"), QStringLiteral("/usr/bin")},
                                            {QStringLiteral("LANG"), QStringLiteral("C")}};
    const platform::Environment once = platform::SearchPath::applied(environment, home);
    EXPECT_EQ(platform::SearchPath::applied(once, home), once);
    EXPECT_EQ(once.value(QStringLiteral("LANG")), QStringLiteral("C"));
    EXPECT_EQ(once.value(QStringLiteral("PATH")), joined + QStringLiteral(":/usr/bin"));
}

} // namespace runner_search_path_test

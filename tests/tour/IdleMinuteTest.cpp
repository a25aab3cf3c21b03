// The built program left alone on Home for a minute, as a returning user leaves it: in a home
// whose only file is the preferences file that says the first-run guide is done, with the real
// tool on the search path (without its configuration, and with the one the guided setup writes
// but no gateway running), offscreen, and with nothing installed at all, in a real X window. Home
// once held a layout item that had already been destroyed, which ended the program within seconds
// of showing it, and in a real window only now and then. Several starts
// of one home run side by side, each in a home of its own (one instance per home is allowed), so
// that the minute is waited once; each must still run at its end, have printed no QML warning,
// and end with status 0 when asked to quit.
#include "tour/LaunchedApplication.h"
#include "tour/VirtualDisplay.h"

#include "realpeer/RealPeer.h"
#include "realpeer/RealPeerTest.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

// How long each start must live; counted from its start, Home's first seconds included.
constexpr auto lifetime = 60s;
// Reaching Home, and quitting while the tool's commands of the last refresh may still run, on a
// loaded two-core machine.
constexpr auto startLimit = 3min;
constexpr auto quitLimit = 3min;

// One start: its home, ready, and what it runs with there.
struct Start
{
    QString home;
    platform::Environment environment;
    LaunchedApplication application;
};

// Starts the program in each home, `together` at a time: the next ones start once the ones before
// have reached Home, so that no more than `together` start-ups share the processors while the
// minutes of the ones before run on. Checks each for its own minute, its warnings and its quitting.
void expectIdleMinute(std::vector<std::unique_ptr<Start>> &starts, std::size_t together)
{
    std::optional<QDeadlineTimer> lastAlive;
    for (std::size_t first = 0; first < starts.size(); first += together) {
        const std::size_t end = std::min(starts.size(), first + together);
        for (std::size_t index = first; index < end; ++index) {
            Start &start = *starts[index];
            platform::Environment variables = start.environment;
            variables.insert(QStringLiteral("QUILLMERE_BENCH_MARKS"), QStringLiteral("1"));
            ASSERT_TRUE(start.application.start(LaunchedApplication::environment(start.home, variables),
                                                start.home + QStringLiteral(".out")));
            lastAlive = QDeadlineTimer(lifetime);
        }
        for (std::size_t index = first; index < end; ++index) {
            Start &start = *starts[index];
            ASSERT_TRUE(start.application.waitForLine(QStringLiteral("start-up-finished home"), startLimit))
                << start.home.toStdString() << ":\n" << start.application.output().toStdString();
        }
    }
    // The minutes pass with a look every second, so that an instance that ends says so at once;
    // the last one started lives its whole minute, the ones before it longer.
    do {
        for (const auto &start : starts)
            ASSERT_TRUE(start->application.isRunning()) << start->home.toStdString() << " ended:\n"
                                                        << start->application.output().right(8000).toStdString();
        QThread::sleep(1);
    } while (!lastAlive->hasExpired());
    for (const auto &start : starts)
        start->application.askToQuit();
    for (const auto &start : starts) {
        const std::optional<int> status = start->application.waitForEnd(quitLimit);
        const QString output = start->application.output();
        EXPECT_EQ(status, 0) << start->home.toStdString() << ":\n" << output.right(8000).toStdString();
        const QStringList warnings = LaunchedApplication::qmlWarnings(output);
        EXPECT_TRUE(warnings.isEmpty()) << start->home.toStdString() << ":\n" << warnings.join(u'\n').toStdString();
    }
}

// A returning user's home below `root`, with `environment`.
std::unique_ptr<Start> returningUser(const QString &root, int number, const platform::Environment &environment)
{
    auto start = std::make_unique<Start>();
    start->home = root + QStringLiteral("/run-%1").arg(number);
    LaunchedApplication::layReturningUser(start->home);
    start->environment = environment;
    return start;
}

// Nothing installed: on the search path only the system's own folders, and each window a real
// one on an X server of the test's own, where the crash came only now and then, so five starts
// share the minute. They cost little: without the tool Home's refreshes end at once.
TEST(IdleMinute, ReturningUserWithNothingInstalledLivesOnHome)
{
    const TemporaryHome root;
    VirtualDisplay display;
    QString error;
    ASSERT_TRUE(display.start(&error)) << error.toStdString();
    const platform::Environment environment{{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                            {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                                            {QStringLiteral("DISPLAY"), display.name()}};
    std::vector<std::unique_ptr<Start>> starts;
    for (int number = 1; number <= 5; ++number)
        starts.push_back(returningUser(root.path(), number, environment));
    expectIdleMinute(starts, starts.size());
}

// The real tool and its Node first on the search path: five starts without the tool's
// configuration and one with the configuration the guided setup writes, naming a loopback port
// where no gateway listens. Each start runs its few tool commands (a status, the versions, the
// update check) as it comes up and two more for Home some seconds later, each a Node start of a
// processor-second or more: the start-ups go two at a time, the next two once the two before are
// on Home, rather than all at once on a two-core machine beside the other tests. The minutes
// themselves overlap: waited one after the other, in rounds, they kept the test three minutes
// long.
class IdleMinutePeer : public RealPeerTest
{
};

TEST_F(IdleMinutePeer, ReturningUserWithTheToolInstalledLivesOnHome)
{
    ASSERT_NO_FATAL_FAILURE(writeGatewayConfig(RealPeer::freeLoopbackPort()));
    const QString written = home() + QStringLiteral("/.openclaw/openclaw.json");
    constexpr int startsInAll = 6;
    constexpr std::size_t startsAtOnce = 2;
    std::vector<std::unique_ptr<Start>> starts;
    for (int number = 1; number <= startsInAll; ++number) {
        const QString runHome = home() + QStringLiteral("/run-%1").arg(number);
        starts.push_back(returningUser(home(), number, RealPeer::isolatedEnvironment(runHome)));
    }
    const QString configuration = starts.back()->home + QStringLiteral("/.openclaw/openclaw.json");
    QDir().mkpath(starts.back()->home + QStringLiteral("/.openclaw"));
    ASSERT_TRUE(QFile::copy(written, configuration));
    QFile::setPermissions(configuration, QFile::ReadOwner | QFile::WriteOwner);
    expectIdleMinute(starts, startsAtOnce);
}

} // namespace

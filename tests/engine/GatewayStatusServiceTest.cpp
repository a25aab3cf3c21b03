// The one gateway status every reader shares: runs one at a time and coalesced, answers kept by
// the moment they were asked, a time-out that never replaces a healthy answer, the chat's recent
// verdict, and the answers forgotten around whatever changes the gateway.
#include "engine/GatewayStatusService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <tuple>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace gateway_status_service_test {

using namespace std::chrono_literals;
using Clock = GatewayStatusService::Clock;

const QString kHealthy = QStringLiteral(R"({"service":{"runtime":{"status":"running"}},"rpc":{"ok":true}})");
const QString kStopped = QStringLiteral(R"({"service":{"runtime":{"status":"stopped"}},"rpc":{"ok":false}})");
const QString kKey = QStringLiteral("/home/someone\n/usr/bin");

// A status run that holds until released, counting its runs and how many ran at once.
class HeldRun
{
public:
    explicit HeldRun(ShellResult answer)
        : m_answer(std::move(answer))
    {
    }
    GatewayStatusService::Run run()
    {
        return [this] {
            const int now = ++m_running;
            int seen = m_mostAtOnce.load();
            while (now > seen && !m_mostAtOnce.compare_exchange_weak(seen, now)) {
            }
            ++m_runs;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_released.wait(lock, [this] { return m_open; });
            --m_running;
            return m_answer;
        };
    }
    void release()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_released.notify_all();
    }
    int runs() const { return m_runs; }
    int running() const { return m_running; }
    int mostAtOnce() const { return m_mostAtOnce; }

private:
    ShellResult m_answer;
    std::atomic<int> m_runs = 0;
    std::atomic<int> m_running = 0;
    std::atomic<int> m_mostAtOnce = 0;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
};

// Waits (bounded) until `condition` holds.
template <typename Condition>
bool eventually(Condition condition)
{
    const auto deadline = Clock::now() + 60s;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

GatewayStatusService::Run answering(ShellResult answer, int *runs)
{
    return [answer, runs] {
        ++*runs;
        return answer;
    };
}

TEST(GatewayStatusService, ReadersThatAskWhileAStatusRunsShareItAndOnlyOneRunsAtATime)
{
    GatewayStatusService service;
    HeldRun held({0, kHealthy});
    const auto asked = Clock::now();
    std::vector<std::thread> readers;
    std::vector<GatewayStatusService::Answer> answers(4);
    for (std::size_t reader = 0; reader < answers.size(); ++reader)
        readers.emplace_back([&, reader] { answers[reader] = service.read(kKey, asked, held.run()); });
    ASSERT_TRUE(eventually([&] { return held.running() == 1; }));
    std::this_thread::sleep_for(50ms); // the other readers are waiting, not running
    held.release();
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(held.runs(), 1);
    for (const GatewayStatusService::Answer &answer : answers) {
        EXPECT_TRUE(answer.healthy);
        EXPECT_EQ(answer.askedAt, answers.front().askedAt);
    }

    // Soon after, the stored answer serves; a reader that wants one asked from now on runs again.
    int runs = 0;
    EXPECT_TRUE(service.read(kKey, Clock::now() - GatewayStatusService::sharingWindow, answering({0, kStopped}, &runs)).healthy);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(service.read(kKey, Clock::now(), answering({0, kStopped}, &runs)).healthy);
    EXPECT_EQ(runs, 1);
    // Another gateway (another home or search path) has answers of its own.
    EXPECT_FALSE(service.latest(QStringLiteral("/home/other\n/usr/bin")));
}

TEST(GatewayStatusService, AReaderThatAsksAfterARunStartedWaitsForItThenRunsItsOwn)
{
    GatewayStatusService service;
    HeldRun first({0, kStopped});
    std::thread early([&] { service.read(kKey, Clock::now(), first.run()); });
    ASSERT_TRUE(eventually([&] { return first.running() == 1; }));
    std::this_thread::sleep_for(5ms);

    // Asked after the gateway may have changed (a start): the run under way cannot answer it.
    std::atomic<int> secondRunning = 0;
    GatewayStatusService::Answer late;
    std::thread after([&] {
        late = service.read(kKey, Clock::now(), [&] {
            secondRunning = first.running() + 1; // how many ran while this one did
            return ShellResult{0, kHealthy};
        });
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(secondRunning, 0) << "a second status started beside the first";
    first.release();
    early.join();
    after.join();
    EXPECT_EQ(secondRunning, 1);
    EXPECT_TRUE(late.healthy);
    EXPECT_TRUE(service.latest(kKey)->healthy);
}

TEST(GatewayStatusService, ATimedOutStatusNeverReplacesAHealthyAnswerAndIsRetriedByTheNextRead)
{
    GatewayStatusService service;
    int runs = 0;
    const GatewayStatusService::Answer healthy = service.read(kKey, Clock::now(), answering({0, kHealthy}, &runs));
    ASSERT_TRUE(healthy.healthy);

    const ShellResult timedOut{InstallerEngine::alarmExitCode, QString()};
    const GatewayStatusService::Answer afterTimeOut = service.read(kKey, Clock::now(), answering(timedOut, &runs));
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(afterTimeOut.healthy) << "the reader sees the healthy answer, not the time-out";
    EXPECT_EQ(afterTimeOut.askedAt, healthy.askedAt);
    EXPECT_TRUE(service.latest(kKey)->healthy);
    EXPECT_TRUE(service.recentlyHealthy(kKey));

    // The kept answer is still dated when it was asked, so a reader that wants a newer one runs again.
    EXPECT_TRUE(service.read(kKey, healthy.askedAt + 1ns, answering(timedOut, &runs)).healthy);
    EXPECT_EQ(runs, 3);

    // A real "down" answer does replace it, and a time-out then says nothing better.
    EXPECT_FALSE(service.read(kKey, Clock::now(), answering({1, kStopped}, &runs)).healthy);
    const GatewayStatusService::Answer downThenTimedOut = service.read(kKey, Clock::now(), answering(timedOut, &runs));
    EXPECT_FALSE(downThenTimedOut.healthy);
    EXPECT_TRUE(downThenTimedOut.timedOut);
}

TEST(GatewayStatusService, AnAnswerIsRecentFromWhenItCameSoARunSlowerThanTheWindowServesTheReadersAfterIt)
{
    GatewayStatusService service;
    service.setSharingWindow(500ms);
    HeldRun slow({0, kHealthy});
    GatewayStatusService::Answer first;
    std::thread reader([&] { first = service.readRecent(kKey, slow.run()); });
    ASSERT_TRUE(eventually([&] { return slow.running() == 1; }));
    std::this_thread::sleep_for(800ms); // the run takes longer than the window
    // A reader that asks meanwhile joins the run under way: its answer comes after it asked.
    GatewayStatusService::Answer joined;
    std::thread joiner([&] { joined = service.readRecent(kKey, slow.run()); });
    std::this_thread::sleep_for(20ms);
    slow.release();
    reader.join();
    joiner.join();
    ASSERT_TRUE(first.healthy);
    EXPECT_GE(first.answeredAt - first.askedAt, 800ms);
    EXPECT_EQ(joined.askedAt, first.askedAt);

    // Asked right after it came, the answer serves, though it was asked longer ago than the window.
    int runs = 0;
    EXPECT_TRUE(service.readRecent(kKey, answering({1, kStopped}, &runs)).healthy);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(slow.runs(), 1);
    // Once the window has passed since it came, a reader runs a status of its own.
    std::this_thread::sleep_for(600ms);
    EXPECT_FALSE(service.readRecent(kKey, answering({1, kStopped}, &runs)).healthy);
    EXPECT_EQ(runs, 1);

    // A status that ran out of its time is no verdict: neither healthy nor down, but not answering.
    GatewayStatusService fresh;
    const GatewayStatusService::Answer silent =
        fresh.readRecent(kKey, answering({InstallerEngine::alarmExitCode, QString()}, &runs));
    EXPECT_FALSE(silent.healthy);
    EXPECT_TRUE(silent.timedOut);
}

TEST(GatewayStatusService, TheNewestQuestionDecidesWhateverOrderTheAnswersCameIn)
{
    GatewayStatusService service;
    const auto now = Clock::now();
    int runs = 0;
    // A status asked now says the gateway is down; a turn asked before it that succeeded arrives
    // later and changes nothing.
    service.read(kKey, now, answering({1, kStopped}, &runs));
    service.noteTurn(kKey, now - 1s, true);
    EXPECT_FALSE(service.recentlyHealthy(kKey));
    // A turn asked after it reached the gateway.
    service.noteTurn(kKey, Clock::now(), true);
    EXPECT_TRUE(service.recentlyHealthy(kKey));
    // A later turn found it down.
    service.noteTurn(kKey, Clock::now(), false);
    EXPECT_FALSE(service.recentlyHealthy(kKey));

    // Healthy, but asked longer ago than a turn may lean on.
    GatewayStatusService older;
    older.noteTurn(kKey, Clock::now() - GatewayStatusService::turnWindow - 1s, true);
    EXPECT_FALSE(older.recentlyHealthy(kKey));
    older.noteTurn(kKey, Clock::now() - GatewayStatusService::turnWindow + 5s, true);
    EXPECT_TRUE(older.recentlyHealthy(kKey));
    EXPECT_FALSE(older.recentlyHealthy(QStringLiteral("/home/other\n/usr/bin")));
}

TEST(GatewayStatusService, AHealthyVerdictLetsAChatTurnSkipItsStatusForAboutAMinuteOnly)
{
    // Absolute ages, not ones counted from the window itself: a window of an hour must fail here.
    const struct
    {
        std::chrono::seconds age;
        bool skips;
    } cases[] = {{0s, true}, {30s, true}, {50s, true}, {70s, false}, {5min, false}, {1h, false}};
    for (const auto &row : cases) {
        GatewayStatusService service;
        service.noteTurn(kKey, Clock::now() - row.age, true);
        EXPECT_EQ(service.recentlyHealthy(kKey), row.skips) << "a healthy answer " << row.age.count() << " s old";
    }
}

TEST(GatewayStatusService, AForgottenAnswerServesNoReaderAfterwards)
{
    GatewayStatusService service;
    HeldRun held({0, kHealthy});
    std::thread before([&] { service.read(kKey, Clock::now(), held.run()); });
    ASSERT_TRUE(eventually([&] { return held.running() == 1; }));
    service.clear();
    int runs = 0;
    std::thread after([&] {
        EXPECT_FALSE(service.read(kKey, Clock::now() - 1h, answering({1, kStopped}, &runs)).healthy);
    });
    std::this_thread::sleep_for(20ms);
    held.release();
    before.join();
    after.join();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(service.latest(kKey)->healthy);
}

TEST(GatewayStatusService, AnActionThatChangesTheGatewayLeavesNoAnswerAskedBeforeItsEnd)
{
    GatewayStatusService &shared = GatewayStatusService::shared();
    shared.clear();
    const auto recently = [] { return Clock::now() - GatewayStatusService::sharingWindow; };
    int runs = 0;
    shared.read(kKey, Clock::now(), answering({0, kHealthy}, &runs));
    HeldRun late({0, kHealthy});
    std::thread before;
    {
        const GatewayStatusService::Change change;
        // While it goes on, the answer from before it serves nobody.
        EXPECT_FALSE(shared.read(kKey, recently(), answering({1, kStopped}, &runs)).healthy);
        EXPECT_EQ(runs, 2);
        // A status asked while it goes on may answer only after it ended.
        before = std::thread([&] { shared.read(kKey, Clock::now(), late.run()); });
        ASSERT_TRUE(eventually([&] { return late.running() == 1; }));
    }
    late.release();
    before.join();
    // Neither what was asked during it nor what arrived after it serves a reader afterwards.
    EXPECT_FALSE(shared.latest(kKey));
    EXPECT_TRUE(shared.read(kKey, recently(), answering({0, kHealthy}, &runs)).healthy);
    EXPECT_EQ(runs, 3);

    // An action that changes nothing keeps the answer.
    { const GatewayStatusService::Change none(false); }
    shared.read(kKey, recently(), answering({1, kStopped}, &runs));
    EXPECT_EQ(runs, 3);
    shared.clear();
}

TEST(GatewayStatusService, TheServiceCommandsAndTheDoctorsRepairChangeTheGatewayEachWithWhatItMeans)
{
    using Intent = GatewayStatusService::Intent;
    const std::tuple<const char *, bool, Intent> commands[] = {
        {"gateway start --json", true, Intent::Start},
        {"gateway stop --force --json", true, Intent::Stop},
        {"gateway restart 2>&1", true, Intent::Start},
        {"gateway install --force", true, Intent::Start},
        {"gateway uninstall", true, Intent::Stop},
        {"openclaw --no-color gateway restart 2>&1", true, Intent::Start},
        {"'/home/a b/node' '/pkg/openclaw.mjs' gateway stop --force --json", true, Intent::Stop},
        {"doctor --fix --yes --non-interactive 2>&1", true, Intent::Unknown},
        {"doctor --non-interactive --fix", true, Intent::Unknown},
        {"gateway status --json --require-rpc --timeout 5000 2>&1", false, Intent::Unknown},
        {"gateway call quillmere.router.classify --port 18789 --json", false, Intent::Unknown},
        {"gateway starter", false, Intent::Unknown},
        {"gateway stopped", false, Intent::Unknown},
        {"doctor --post-upgrade --json", false, Intent::Unknown},
        {"doctor --fixes", false, Intent::Unknown},
        {"--version", false, Intent::Unknown},
        {"config validate --json", false, Intent::Unknown},
    };
    for (const auto &[command, changes, intent] : commands) {
        EXPECT_EQ(GatewayStatusService::changesGateway(QString::fromUtf8(command)), changes) << command;
        EXPECT_EQ(GatewayStatusService::intentOf(QString::fromUtf8(command)), intent) << command;
    }
}

TEST(GatewayStatusService, EveryChangeThatEndsIsToldToTheListenersWithItsIntentAndNoAnswerOutlivesIt)
{
    using Intent = GatewayStatusService::Intent;
    GatewayStatusService &shared = GatewayStatusService::shared();
    shared.clear();
    std::vector<GatewayStatusService::ChangeEnded> told;
    std::optional<GatewayStatusService::Answer> latestWhenTold = std::nullopt;
    int runs = 0;
    const int key = shared.addChangeListener([&](const GatewayStatusService::ChangeEnded &ended) {
        told.push_back(ended);
        latestWhenTold = shared.latest(kKey);
    });
    const Clock::time_point before = Clock::now();
    {
        const GatewayStatusService::Change stop(true, Intent::Stop);
        // An answer that comes while the stop runs is forgotten before anyone is told it ended.
        shared.read(kKey, Clock::now(), answering({0, kHealthy}, &runs));
        EXPECT_TRUE(told.empty());
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().intent, Intent::Stop);
    EXPECT_GE(told.front().at, before);
    EXPECT_FALSE(latestWhenTold);
    { const GatewayStatusService::Change start(true, Intent::Start); }
    { const GatewayStatusService::Change none(false, Intent::Start); }
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told.back().intent, Intent::Start);

    shared.removeChangeListener(key);
    { const GatewayStatusService::Change after; }
    EXPECT_EQ(told.size(), 2u);
    shared.clear();
}

} // namespace gateway_status_service_test

// The channel inventory of the channels controller, built alone, over a fake `openclaw`.
#include "ChannelsFixture.h"

#include "core/ApplicationCore.h"

#include <atomic>

using namespace std::chrono_literals;

// Adds nothing to the shared fixture; the type only gives these tests a suite name. They script
// the replies of the fake `openclaw`, start a refresh, wait for the loading flag to drop and then
// read the published state.
class ChannelInventoryState : public ChannelsFixture
{
};

TEST_F(ChannelInventoryState, ARunLogsItsStartAndEndAndIgnoresASecondCall)
{
    // The delay keeps the first run in flight while the second call arrives. The reply holds no
    // JSON and exits with 1, so the run has to end with every channel merely available.
    openclaw().reply({.output = "Gateway not reachable", .exitCode = 1, .delay = 300ms});
    channels().refreshChannels();
    EXPECT_EQ(channels().channelsStatus(), QStringLiteral("Checking channels..."));
    channels().refreshChannels(); // dropped, not queued: not even logged
    ASSERT_TRUE(waitUntil([&] { return !channels().channelsIsLoading(); }));
    // One run makes two commands, the listing and then the status. A queued second call would have
    // made four.
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("--no-color channels list --all --json"),
                                       QStringLiteral("--no-color channels status --json --probe --timeout 5000")}));
    EXPECT_EQ(channels().channelSetupLogs(), QStringLiteral("Running channel inventory...\nChannel inventory refreshed."));
    EXPECT_EQ(channels().channelsStatus(), QStringLiteral("0 active \u00B7 0 configured \u00B7 22 available"));
    EXPECT_EQ(channels().channels().size(), 22);

    // With the first run over, a new call is accepted, and its lines are appended to the log
    // instead of replacing it.
    ASSERT_TRUE(refreshed(channels()));
    EXPECT_EQ(channels().channelSetupLogs(), QStringLiteral("Running channel inventory...\nChannel inventory refreshed.\n"
                                                         "Running channel inventory...\nChannel inventory refreshed."));
}

TEST_F(ChannelInventoryState, PublishesTheMergedListAndTheKnownDestinations)
{
    // Neither reply below mentions matrix, so its place in the list and its account "me" can only
    // come from this file.
    home.write(QStringLiteral(".openclaw/openclaw.json"),
               R"({"channels":{"telegram":{"botToken":"123456:ABCDEF"},"matrix":{"accounts":{"me":{}}}}})");
    home.write(QStringLiteral(".openclaw/credentials/telegram-default-allowFrom.json"), R"({"allowFrom":[42]})");
    // A plain warning line stands ahead of the JSON, so the output as a whole is not a valid
    // document.
    openclaw().reply({.arguments = words("channels list")},
                     {.output = R"(warn: plugins loaded
{"chat":{"telegram":{"installed":true,"accounts":["default"]},"openclaw-weixin":{"installed":true}}})"});
    openclaw().reply({.arguments = words("channels status")},
                     {.output = R"({"channels":{"telegram":{"running":true,"configured":true}},
                                    "channelAccounts":{"telegram":[{"connected":true,"tokenSource":"tokenFile"}]}})"});
    ASSERT_TRUE(refreshed(channels()));

    // Telegram is the active one; telegram and matrix together make the 2 configured.
    EXPECT_EQ(channels().channelsStatus(), QStringLiteral("1 active \u00B7 2 configured \u00B7 22 available"));
    ASSERT_EQ(channels().channels().size(), 22);
    EXPECT_EQ(channels().channels()[0].id, QStringLiteral("telegram"));
    EXPECT_EQ(channels().channels()[0].tokenSource, QStringLiteral("tokenFile"));
    EXPECT_EQ(channels().channels()[1].id, QStringLiteral("matrix"));
    EXPECT_EQ(channels().channels()[1].accounts, QStringList{QStringLiteral("me")});
    ASSERT_EQ(channels().cronDeliveryDestinations().size(), 1);
    EXPECT_EQ(channels().cronDeliveryDestinations()[0].displayLabel(), QStringLiteral("Telegram 42 \u00B7 approved"));
    // The run brought the Telegram credential into the default account first.
    const QString config = QString::fromUtf8(platform::FileSystem::readRegularFile(
                                                 home.filePath(QStringLiteral(".openclaw/openclaw.json")), 1 << 20)
                                                 .value_or(QByteArray()));
    // The file was written without this key, so the refresh must have added it. An unreadable file
    // turns into empty text and fails here.
    EXPECT_TRUE(config.contains(QLatin1String("\"defaultAccount\""))) << config.toStdString();
}

TEST_F(ChannelInventoryState, AListingPastItsLimitEndsTheRun)
{
    OpenClawAction::limits().listing = 1;
    openclaw().reply({.output = "{}", .delay = 60s});
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(refreshed(channels()));
    // Half the scripted delay: loose enough for a slow machine, yet out of reach for a run that
    // waits for the reply.
    EXPECT_LT(clock.elapsed(), 30000) << "rather than the minute the listing would take";
    EXPECT_EQ(channels().channelsStatus(), QStringLiteral("0 active \u00B7 0 configured \u00B7 22 available"));
}

TEST_F(ChannelInventoryState, AControllerOfItsOwnStartsSeededAndAsksForTheRuntimeStatusOnlyWhileItLives)
{
    // The capture only counts: the runtime status is not what this looks at.
    struct CountingResolver : RuntimeSnapshotResolver
    {
        RuntimeSnapshot capture(int) const override
        {
            ++captures;
            return RuntimeSnapshot::checking();
        }
        // Mutable because capture() is const, atomic because a capture may run on a pool thread.
        mutable std::atomic<int> captures = 0;
    };
    const auto resolver = std::make_shared<CountingResolver>();
    ApplicationCore core(nullptr);
    core.runtimeSnapshotResolver = resolver;
    // An idle pool does not prove that the core has taken the result in, so the refreshing flag is
    // polled after it.
    const auto settled = [&core] {
        QThreadPool::globalInstance()->waitForDone();
        return waitUntil([&core] { return !core.runtimeSnapshotIsRefreshing(); });
    };

    ChannelsController controller(core);
    const auto ids = [](const QList<ChannelInfo> &channels) {
        QStringList list;
        for (const ChannelInfo &channel : channels)
            list << channel.id;
        return list;
    };
    EXPECT_EQ(ids(controller.channels()), ids(ChannelInfo::seededChannels()));
    controller.refreshChannels();
    ASSERT_TRUE(waitUntil([&] { return !controller.channelsIsLoading(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(resolver->captures, 1);

    // An inventory whose controller is gone lands nowhere.
    openclaw().reply({.output = "{}", .delay = 300ms});
    // Destroyed right after its start, while the reply is still 300 ms away, so the run outlives
    // its controller.
    auto gone = std::make_unique<ChannelsController>(core);
    gone->refreshChannels();
    gone.reset();
    QThreadPool::globalInstance()->waitForDone();
    // Delivers whatever the finished work has queued. Without this the count below could hold
    // merely because nothing had arrived yet.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(settled());
    // Still the one capture of the first controller; a completion reaching the destroyed one would
    // have made it 2.
    EXPECT_EQ(resolver->captures, 1);
}

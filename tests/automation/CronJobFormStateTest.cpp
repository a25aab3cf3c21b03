// The job form of the scheduled jobs, built alone: the one-shot value that follows kind, date and
// zone, opening it for a new or a listed job, and the delivery summary.
#include "CronJobsFixture.h"

#include <QtCore/QJsonDocument>

namespace {

// Drives the scheduled-job form through its controller and reads the form fields back, with no
// window involved. Each test builds its own AutomationWorld, then either sets fields one by one or
// opens the form with prepareCronJobEditor or prepareCronJobCreator. Jobs enter as JSON that
// CronJobInfo parses, so the form is filled from what the parser makes of a listing. The form
// state stays in the controller for the whole test, so later checks build on earlier setters and
// their order matters. The JSON given to listedJob needs a text id, because the parsed optional is
// dereferenced directly.
CronJobInfo listedJob(const char *json)
{
    return *CronJobInfo::parseCronJob(QJsonDocument::fromJson(QByteArray(json)).object());
}

} // namespace

class CronJobFormState : public CronJobsFixture
{
protected:
    // The reply is set here so that it is in place before a test body builds its world.
    CronJobFormState()
    {
        // The refreshes the form starts answer without touching anything.
        openclaw().reply({.output = "[]", .exitCode = 1});
    }
};

TEST_F(CronJobFormState, TheOneShotValueFollowsKindDateAndZone)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    world->cron.setCronCreateTimeZoneID(QStringLiteral("Europe/Zurich"));
    const QDateTime before = QDateTime::currentDateTimeUtc();
    world->cron.setCronCreateScheduleKind(QStringLiteral("at"));
    // Choosing "at" fills in a date one hour ahead (3600 s). The two extra seconds below allow for
    // the clock moving on between reading it here and in the controller.
    EXPECT_GE(world->cron.cronCreateAtDate().toSecsSinceEpoch(), before.addSecs(3600).toSecsSinceEpoch());
    EXPECT_LE(world->cron.cronCreateAtDate().toSecsSinceEpoch(), before.addSecs(3602).toSecsSinceEpoch());
    EXPECT_EQ(world->cron.cronCreateScheduleValue(),
              CronController::cronAtDateString(world->cron.cronCreateAtDate(), QStringLiteral("Europe/Zurich")));

    // While the kind is "at", a new date or zone rewrites the value. 07:00 UTC on 1 May is 09:00
    // in Zurich (+02:00) and 16:00 in Tokyo (+09:00): the same instant, written in the chosen
    // zone.
    world->cron.setCronCreateAtDate(QDateTime::fromString(QStringLiteral("2026-05-01T07:00:00Z"), Qt::ISODate));
    EXPECT_EQ(world->cron.cronCreateScheduleValue(), QStringLiteral("2026-05-01T09:00:00+02:00"));
    world->cron.setCronCreateTimeZoneID(QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(world->cron.cronCreateScheduleValue(), QStringLiteral("2026-05-01T16:00:00+09:00"));
    world->cron.setCronCreateScheduleKind(QStringLiteral("at")); // "at" to "at": the chosen date stays
    EXPECT_EQ(world->cron.cronCreateScheduleValue(), QStringLiteral("2026-05-01T16:00:00+09:00"));

    // Leaving "at" keeps the text as it stands, and a zone change under "cron" must not rewrite
    // it. If it did, the value would move to 07:00 once the zone becomes UTC.
    world->cron.setCronCreateScheduleKind(QStringLiteral("cron"));
    EXPECT_EQ(world->cron.cronCreateScheduleValue(), QStringLiteral("2026-05-01T16:00:00+09:00"));
    world->cron.setCronCreateTimeZoneID(QStringLiteral("UTC"));
    EXPECT_EQ(world->cron.cronCreateScheduleValue(), QStringLiteral("2026-05-01T16:00:00+09:00"));
}

TEST_F(CronJobFormState, EditingOpensTheJobAsListed)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    // The rows run through one world in turn, so each also shows that the previous job leaves
    // nothing behind: "Hi" from the cron job has to be gone in the row after it.
    const struct
    {
        const char *title;
        const char *json;
        const char *kind;
        const char *value; // empty: an hour from now
        // Empty means that the job names no zone, and the form is then expected to show the system
        // zone.
        const char *zone;
        const char *message;
        // The form's mode is derived, not copied: "announce" to telegram becomes "channel", a
        // missing mode with channel "last" becomes "last", and no delivery at all becomes "none".
        // "last-seen" also gives "last", although its channel is discord.
        const char *mode;
        const char *channel;
    } cases[] = {
        {"an at job with milliseconds", R"({"id":"a","schedule":{"kind":"at","at":"2026-12-12T04:55:46.290Z","tz":"UTC"},"delivery":{"mode":"none","channel":"last"}})",
         "at", "2026-12-12T04:55:46Z", "UTC", "", "none", "last"},
        {"an at job in its zone", R"({"id":"a","schedule":{"kind":"at","at":"2026-05-01T07:00:00Z","tz":"Europe/Zurich"}})", "at",
         "2026-05-01T09:00:00+02:00", "Europe/Zurich", "", "none", "telegram"},
        {"a relative at job", R"({"id":"a","schedule":{"kind":"at","at":"1h"},"delivery":{"channel":"last"}})", "at", "", "", "",
         "last", "last"},
        {"the heartbeat", R"({"id":"h","sessionTarget":"main","schedule":{"kind":"every","everyMs":1800000},"payload":{"kind":"heartbeat"}})",
         "every", "30m", "", "", "none", "telegram"},
        {"a cron job on a channel", R"({"id":"c","schedule":{"kind":"cron","expr":"0 9 * * *","tz":"Asia/Tokyo"},"payload":{"kind":"agentTurn","message":"Hi"},"delivery":{"mode":"announce","channel":"telegram","to":"42","accountId":"work"}})",
         "cron", "0 9 * * *", "Asia/Tokyo", "Hi", "channel", "telegram"},
        {"a label that mentions last", R"({"id":"d","schedule":{"kind":"every","everyMs":60000},"delivery":{"mode":"last-seen","channel":"discord"}})",
         "every", "1m", "", "", "last", "discord"},
    };
    for (const auto &row : cases) {
        const QDateTime before = QDateTime::currentDateTimeUtc();
        world->cron.prepareCronJobEditor(listedJob(row.json));
        EXPECT_TRUE(world->cron.showCronJobCreator()) << row.title;
        EXPECT_FALSE(world->cron.cronEditingJobID().isEmpty()) << row.title;
        EXPECT_EQ(world->cron.cronCreateScheduleKind(), QString::fromLatin1(row.kind)) << row.title;
        const QString zone = *row.zone ? QString::fromLatin1(row.zone) : QString::fromUtf8(QTimeZone::systemTimeZoneId());
        EXPECT_EQ(world->cron.cronCreateTimeZoneID(), zone) << row.title;
        if (*row.value)
            EXPECT_EQ(world->cron.cronCreateScheduleValue(), QString::fromLatin1(row.value)) << row.title;
        else
            EXPECT_EQ(world->cron.cronCreateScheduleValue(), CronController::cronAtDateString(world->cron.cronCreateAtDate(), zone)) << row.title;
        // The comparison above uses the form's own date and would hold for any date. This one ties
        // the date to the clock: "1h" is no timestamp, so the form starts an hour from now.
        if (!*row.value) {
            EXPECT_GE(world->cron.cronCreateAtDate().toSecsSinceEpoch(), before.addSecs(3600).toSecsSinceEpoch()) << row.title;
        }
        EXPECT_EQ(world->cron.cronCreateMessage(), QString::fromLatin1(row.message)) << row.title;
        EXPECT_EQ(world->cron.cronCreateDeliveryMode(), QString::fromLatin1(row.mode)) << row.title;
        EXPECT_EQ(world->cron.cronCreateDeliveryChannel(), QString::fromLatin1(row.channel)) << row.title;
    }
    EXPECT_EQ(world->cron.cronCreateDeliveryAccount(), QStringLiteral("")); // the last case has none
    // Index 4 is the cron job on a channel; a row inserted before it shifts the index.
    world->cron.prepareCronJobEditor(listedJob(cases[4].json));
    EXPECT_EQ(world->cron.cronCreateDeliveryAccount(), QStringLiteral("work"));
    EXPECT_EQ(world->cron.cronCreateDeliveryTo(), QStringLiteral("42"));
    EXPECT_EQ(world->cron.cronCreateAgentID(), QStringLiteral("main"));
}

TEST_F(CronJobFormState, NewJobsKeepTheFormButTheIdAgentAndChannel)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    // Opening a listed job first leaves an id, a name, an agent and a schedule in the form, so the
    // next step has something to keep or drop.
    world->cron.prepareCronJobEditor(listedJob(R"({"id":"c","name":"Old","agentId":"ghost","schedule":{"kind":"cron","expr":"0 9 * * *"}})"));
    QList<ChannelInfo> channels = world->channels.channels();
    for (ChannelInfo &channel : channels)
        channel.configured = channel.id == QLatin1String("discord") || channel.id == QLatin1String("telegram");
    world->channels.setChannels(channels);
    // Read from the controller instead of written out, so the test does not depend on the order of
    // the active channels.
    const QString firstActive = world->cron.activeCronDeliveryChannels().first().id;

    world->cron.prepareCronJobCreator();
    EXPECT_EQ(world->cron.cronEditingJobID(), QString());
    EXPECT_EQ(world->cron.cronCreateName(), QStringLiteral("Old"));
    EXPECT_EQ(world->cron.cronCreateAgentID(), QStringLiteral("main")); // "ghost" is not listed
    EXPECT_EQ(world->cron.cronCreateDeliveryChannel(), firstActive);
    EXPECT_EQ(world->cron.cronCreateScheduleKind(), QStringLiteral("cron"));

    world->cron.setShowCronJobCreator(false);
    // Unlike prepareCronJobCreator, which kept "Old" and "cron" above, the reset also clears the
    // name and returns the schedule to every 30m.
    world->cron.resetCronJobCreator();
    EXPECT_EQ(world->cron.cronCreateName(), QString());
    EXPECT_EQ(world->cron.cronCreateScheduleKind(), QStringLiteral("every"));
    EXPECT_EQ(world->cron.cronCreateScheduleValue(), QStringLiteral("30m"));
    EXPECT_EQ(world->cron.cronCreateDeliveryMode(), QStringLiteral("last"));
    EXPECT_EQ(world->cron.cronCreateDeliveryChannel(), firstActive);
}

TEST_F(CronJobFormState, DeliverySummaryAndDestinations)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    world->cron.setCronCreateDeliveryMode(QStringLiteral("none"));
    EXPECT_EQ(world->cron.cronDeliverySummary(), QStringLiteral("The job will run without sending the final result to a channel."));
    world->cron.setCronCreateDeliveryMode(QStringLiteral("last"));
    EXPECT_EQ(world->cron.cronDeliverySummary(), QStringLiteral("Delivery: last active OpenClaw channel."));
    world->cron.setCronCreateDeliveryMode(QStringLiteral("channel"));
    world->cron.setCronCreateDeliveryChannel(QStringLiteral("msteams"));
    EXPECT_EQ(world->cron.cronDeliverySummary(), QStringLiteral("Delivery: Microsoft Teams \u00B7 Destination required"));
    // A channel without a display name of its own gets one from its id: separators become spaces
    // and words are capitalised. The command below still carries the raw id.
    world->cron.setCronCreateDeliveryChannel(QStringLiteral("my_custom-chat"));
    world->cron.setCronCreateDeliveryAccount(QStringLiteral(" ops "));
    world->cron.setCronCreateDeliveryTo(QStringLiteral(" O'Brien "));
    EXPECT_EQ(world->cron.cronDeliverySummary(), QStringLiteral("Delivery: My Custom Chat \u00B7 Account: ops \u00B7 To: O'Brien"));
    // Account and recipient lose their outer spaces. Inside single quotes the shell cannot escape
    // a quote, so O'Brien closes the quotes, adds an escaped quote and opens them again.
    EXPECT_EQ(world->cron.cronDeliveryCommandArguments(),
              QStringLiteral("--announce --channel 'my_custom-chat' --account 'ops' --to 'O'\\''Brien'"));

    world->channels.setCronDeliveryDestinations({{QStringLiteral("telegram:1"), QStringLiteral("telegram"), QStringLiteral("1"), QStringLiteral("Ann"), {}},
                                        {QStringLiteral("discord:2"), QStringLiteral("discord"), QStringLiteral("2"), QStringLiteral("Bo"), {}},
                                        {QStringLiteral("telegram:3"), QStringLiteral("telegram"), QStringLiteral("3"), QStringLiteral("Cy"), {}}});
    // The discord entry between the two telegram ones is filtered out and the order is kept, so
    // index 1 is "Cy".
    const QList<CronDeliveryDestination> telegram = world->cron.activeCronDeliveryDestinations(QStringLiteral("telegram"));
    ASSERT_EQ(telegram.size(), 2);
    EXPECT_EQ(telegram.at(1).label, QStringLiteral("Cy"));
    // The channel id is matched with its case.
    EXPECT_TRUE(world->cron.activeCronDeliveryDestinations(QStringLiteral("Telegram")).isEmpty());
}

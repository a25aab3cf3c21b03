// The job form of the state object: the one-shot value that follows kind, date and zone, opening
// it for a new or a listed job, and the delivery summary.
#include "CronJobsFixture.h"

#include <QtCore/QJsonDocument>

namespace {

CronJobInfo listedJob(const char *json)
{
    return *CronJobInfo::parseCronJob(QJsonDocument::fromJson(QByteArray(json)).object());
}

} // namespace

class CronJobFormState : public CronJobsFixture
{
protected:
    CronJobFormState()
    {
        // The refreshes the form starts answer without touching anything.
        openclaw().reply({.output = "[]", .exitCode = 1});
    }
};

TEST_F(CronJobFormState, TheOneShotValueFollowsKindDateAndZone)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->cron()->setCronCreateTimeZoneID(QStringLiteral("Europe/Zurich"));
    const QDateTime before = QDateTime::currentDateTimeUtc();
    state->cron()->setCronCreateScheduleKind(QStringLiteral("at"));
    EXPECT_GE(state->cron()->cronCreateAtDate().toSecsSinceEpoch(), before.addSecs(3600).toSecsSinceEpoch());
    EXPECT_LE(state->cron()->cronCreateAtDate().toSecsSinceEpoch(), before.addSecs(3602).toSecsSinceEpoch());
    EXPECT_EQ(state->cron()->cronCreateScheduleValue(),
              CronController::cronAtDateString(state->cron()->cronCreateAtDate(), QStringLiteral("Europe/Zurich")));

    state->cron()->setCronCreateAtDate(QDateTime::fromString(QStringLiteral("2026-05-01T07:00:00Z"), Qt::ISODate));
    EXPECT_EQ(state->cron()->cronCreateScheduleValue(), QStringLiteral("2026-05-01T09:00:00+02:00"));
    state->cron()->setCronCreateTimeZoneID(QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(state->cron()->cronCreateScheduleValue(), QStringLiteral("2026-05-01T16:00:00+09:00"));
    state->cron()->setCronCreateScheduleKind(QStringLiteral("at")); // "at" to "at": the chosen date stays
    EXPECT_EQ(state->cron()->cronCreateScheduleValue(), QStringLiteral("2026-05-01T16:00:00+09:00"));

    state->cron()->setCronCreateScheduleKind(QStringLiteral("cron"));
    EXPECT_EQ(state->cron()->cronCreateScheduleValue(), QStringLiteral("2026-05-01T16:00:00+09:00"));
    state->cron()->setCronCreateTimeZoneID(QStringLiteral("UTC"));
    EXPECT_EQ(state->cron()->cronCreateScheduleValue(), QStringLiteral("2026-05-01T16:00:00+09:00"));
}

TEST_F(CronJobFormState, EditingOpensTheJobAsListed)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    const struct
    {
        const char *title;
        const char *json;
        const char *kind;
        const char *value; // empty: an hour from now
        const char *zone;
        const char *message;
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
        state->cron()->prepareCronJobEditor(listedJob(row.json));
        EXPECT_TRUE(state->cron()->showCronJobCreator()) << row.title;
        EXPECT_FALSE(state->cron()->cronEditingJobID().isEmpty()) << row.title;
        EXPECT_EQ(state->cron()->cronCreateScheduleKind(), QString::fromLatin1(row.kind)) << row.title;
        const QString zone = *row.zone ? QString::fromLatin1(row.zone) : QString::fromUtf8(QTimeZone::systemTimeZoneId());
        EXPECT_EQ(state->cron()->cronCreateTimeZoneID(), zone) << row.title;
        if (*row.value)
            EXPECT_EQ(state->cron()->cronCreateScheduleValue(), QString::fromLatin1(row.value)) << row.title;
        else
            EXPECT_EQ(state->cron()->cronCreateScheduleValue(), CronController::cronAtDateString(state->cron()->cronCreateAtDate(), zone)) << row.title;
        if (!*row.value) {
            EXPECT_GE(state->cron()->cronCreateAtDate().toSecsSinceEpoch(), before.addSecs(3600).toSecsSinceEpoch()) << row.title;
        }
        EXPECT_EQ(state->cron()->cronCreateMessage(), QString::fromLatin1(row.message)) << row.title;
        EXPECT_EQ(state->cron()->cronCreateDeliveryMode(), QString::fromLatin1(row.mode)) << row.title;
        EXPECT_EQ(state->cron()->cronCreateDeliveryChannel(), QString::fromLatin1(row.channel)) << row.title;
    }
    EXPECT_EQ(state->cron()->cronCreateDeliveryAccount(), QStringLiteral("")); // the last case has none
    state->cron()->prepareCronJobEditor(listedJob(cases[4].json));
    EXPECT_EQ(state->cron()->cronCreateDeliveryAccount(), QStringLiteral("work"));
    EXPECT_EQ(state->cron()->cronCreateDeliveryTo(), QStringLiteral("42"));
    EXPECT_EQ(state->cron()->cronCreateAgentID(), QStringLiteral("main"));
}

TEST_F(CronJobFormState, NewJobsKeepTheFormButTheIdAgentAndChannel)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->cron()->prepareCronJobEditor(listedJob(R"({"id":"c","name":"Old","agentId":"ghost","schedule":{"kind":"cron","expr":"0 9 * * *"}})"));
    QList<ChannelInfo> channels = state->channels()->channels();
    for (ChannelInfo &channel : channels)
        channel.configured = channel.id == QLatin1String("discord") || channel.id == QLatin1String("telegram");
    state->channels()->setChannels(channels);
    const QString firstActive = state->cron()->activeCronDeliveryChannels().first().id;

    state->cron()->prepareCronJobCreator();
    EXPECT_EQ(state->cron()->cronEditingJobID(), QString());
    EXPECT_EQ(state->cron()->cronCreateName(), QStringLiteral("Old"));
    EXPECT_EQ(state->cron()->cronCreateAgentID(), QStringLiteral("main")); // "ghost" is not listed
    EXPECT_EQ(state->cron()->cronCreateDeliveryChannel(), firstActive);
    EXPECT_EQ(state->cron()->cronCreateScheduleKind(), QStringLiteral("cron"));

    state->cron()->setShowCronJobCreator(false);
    state->cron()->resetCronJobCreator();
    EXPECT_EQ(state->cron()->cronCreateName(), QString());
    EXPECT_EQ(state->cron()->cronCreateScheduleKind(), QStringLiteral("every"));
    EXPECT_EQ(state->cron()->cronCreateScheduleValue(), QStringLiteral("30m"));
    EXPECT_EQ(state->cron()->cronCreateDeliveryMode(), QStringLiteral("last"));
    EXPECT_EQ(state->cron()->cronCreateDeliveryChannel(), firstActive);
}

TEST_F(CronJobFormState, DeliverySummaryAndDestinations)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->cron()->setCronCreateDeliveryMode(QStringLiteral("none"));
    EXPECT_EQ(state->cron()->cronDeliverySummary(), QStringLiteral("The job will run without sending the final result to a channel."));
    state->cron()->setCronCreateDeliveryMode(QStringLiteral("last"));
    EXPECT_EQ(state->cron()->cronDeliverySummary(), QStringLiteral("Delivery: last active OpenClaw channel."));
    state->cron()->setCronCreateDeliveryMode(QStringLiteral("channel"));
    state->cron()->setCronCreateDeliveryChannel(QStringLiteral("msteams"));
    EXPECT_EQ(state->cron()->cronDeliverySummary(), QStringLiteral("Delivery: Microsoft Teams \u00B7 Destination required"));
    state->cron()->setCronCreateDeliveryChannel(QStringLiteral("my_custom-chat"));
    state->cron()->setCronCreateDeliveryAccount(QStringLiteral(" ops "));
    state->cron()->setCronCreateDeliveryTo(QStringLiteral(" O'Brien "));
    EXPECT_EQ(state->cron()->cronDeliverySummary(), QStringLiteral("Delivery: My Custom Chat \u00B7 Account: ops \u00B7 To: O'Brien"));
    EXPECT_EQ(state->cron()->cronDeliveryCommandArguments(),
              QStringLiteral("--announce --channel 'my_custom-chat' --account 'ops' --to 'O'\\''Brien'"));

    state->channels()->setCronDeliveryDestinations({{QStringLiteral("telegram:1"), QStringLiteral("telegram"), QStringLiteral("1"), QStringLiteral("Ann"), {}},
                                        {QStringLiteral("discord:2"), QStringLiteral("discord"), QStringLiteral("2"), QStringLiteral("Bo"), {}},
                                        {QStringLiteral("telegram:3"), QStringLiteral("telegram"), QStringLiteral("3"), QStringLiteral("Cy"), {}}});
    const QList<CronDeliveryDestination> telegram = state->cron()->activeCronDeliveryDestinations(QStringLiteral("telegram"));
    ASSERT_EQ(telegram.size(), 2);
    EXPECT_EQ(telegram.at(1).label, QStringLiteral("Cy"));
    EXPECT_TRUE(state->cron()->activeCronDeliveryDestinations(QStringLiteral("Telegram")).isEmpty());
}

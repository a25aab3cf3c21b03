// The schedule rules of the job editors and the command lines of the job actions.
#include "automation/CronCommandLines.h"
#include "automation/CronSchedule.h"
#include "support/ScopedEnvironment.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// The system zone for one test, through TZ as the platform reads it.
class SystemZone
{
public:
    // TZ has to be set before tzset runs, because the C library keeps the zone it last read; the
    // other way round, local times would still be worked out in the zone before.
    explicit SystemZone(const char *zone)
    {
        environment.set(QStringLiteral("TZ"), QString::fromLatin1(zone));
        tzset();
    }
    ~SystemZone() { tzset(); }

private:
    ScopedEnvironment environment;
};

// The expected texts end in Z, which Qt::ISODate reads as UTC, so these instants stay the same
// whichever zone a test has set.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

TEST(CronSchedule, OneShotTimesParseStrictly)
{
    SystemZone zone("Europe/Berlin");
    // No instant means the text must be refused. An offset is taken off to reach UTC: 09:00 at
    // +02:00 is 07:00Z, and 09:00 at -05:30 is 14:30Z. Berlin is at +02:00 in May, so the zoneless
    // 09:30 is 07:30Z. Blank space at the ends is dropped.
    const struct
    {
        const char *text;
        std::optional<QDateTime> instant;
    } cases[] = {
        {"15m", std::nullopt},
        {"tomorrow", std::nullopt},
        {"+1h", std::nullopt},
        {"2026-05-01T09:00:00Z", utc("2026-05-01T09:00:00Z")},
        {" 2026-05-01T09:00+02:00\n", utc("2026-05-01T07:00:00Z")},
        {"2026-05-01T09:00:00-05:30", utc("2026-05-01T14:30:00Z")},
        {"2026-12-12T04:55:46.290Z", utc("2026-12-12T04:55:46.290Z")},
        {"2026-05-01 09:30", utc("2026-05-01T07:30:00Z")}, // in the system's zone
        {"2026-05-01T09:30", std::nullopt},                // a "T" time without a zone gives none
        {"2026-05-01T09:30:00", std::nullopt},
        {"2026-05-01 09:30:00", std::nullopt},
        {"2026-05-01 09:30Z", std::nullopt},
        {"2026-02-30T09:00:00Z", std::nullopt},
        {"2026-05-01T25:00:00Z", std::nullopt},
        {"2026-05-01", std::nullopt},
    };
    for (const auto &row : cases) {
        const std::optional<QDateTime> parsed = CronSchedule::cronAtDate(QString::fromLatin1(row.text));
        // Ends the test on a mismatch, because the comparison below dereferences row.instant after
        // looking at parsed alone.
        ASSERT_EQ(parsed.has_value(), row.instant.has_value()) << row.text;
        if (parsed) {
            EXPECT_EQ(parsed->toMSecsSinceEpoch(), row.instant->toMSecsSinceEpoch()) << row.text;
        }
    }
}

TEST(CronSchedule, ZoneListsAndLabels)
{
    {
        SystemZone zone("Asia/Tokyo");
        const QStringList options = CronSchedule::scheduleTimeZoneOptions();
        // Tokyo gives ten choices and appears once, while Berlin below gives eleven: a system zone
        // already among the usual choices moves to the front, and one outside them is added there.
        EXPECT_EQ(options.size(), 10);
        EXPECT_EQ(options.first(), QStringLiteral("Asia/Tokyo"));
        EXPECT_EQ(options.count(QStringLiteral("Asia/Tokyo")), 1);
    }
    {
        SystemZone zone("Europe/Berlin");
        const QStringList options = CronSchedule::scheduleTimeZoneOptions();
        EXPECT_EQ(options.size(), 11);
        EXPECT_EQ(options.first(), QStringLiteral("Europe/Berlin"));
        EXPECT_EQ(options.at(1), QStringLiteral("Europe/Zurich"));
    }
    {
        // A machine set to UTC by that name, which the system's table of places does not list.
        SystemZone zone("Etc/UTC");
        const QStringList options = CronSchedule::scheduleTimeZoneOptions();
        EXPECT_EQ(options.value(0), QStringLiteral("Etc/UTC"));
        EXPECT_EQ(options.size(), 11);
    }
    SystemZone zone("Asia/Tokyo");
    // The offset in a label is the one in force at the given moment, so the date is fixed in
    // winter: New York is at -05:00 in January but at -04:00 in July.
    const QDateTime january = utc("2026-01-15T12:00:00Z");
    EXPECT_EQ(CronSchedule::timeZoneDisplayLabel(QStringLiteral("UTC"), january), QStringLiteral("UTC (GMT+00:00)"));
    EXPECT_EQ(CronSchedule::timeZoneDisplayLabel(QStringLiteral("America/New_York"), january),
              QStringLiteral("America/New_York (GMT-05:00)"));
    EXPECT_EQ(CronSchedule::timeZoneDisplayLabel(QStringLiteral("Asia/Kolkata"), january), QStringLiteral("Asia/Kolkata (GMT+05:30)"));
    // An unknown zone name stays in the label as given, but its offset is the system zone's, here
    // Tokyo's +09:00.
    EXPECT_EQ(CronSchedule::timeZoneDisplayLabel(QStringLiteral("Mars/Olympus"), january), QStringLiteral("Mars/Olympus (GMT+09:00)"));
}

TEST(CronSchedule, KindsAndPresets)
{
    // The kind decides when it tells the form, whatever its letter case; the bare "schedule"
    // leaves the choice to the label. There "At 2026" is a one-shot time but "Attention" is not,
    // and a label that fits neither cron nor at gives every.
    const struct
    {
        const char *kind;
        const char *label;
        const char *form;
    } cases[] = {
        {"cron", "", "cron"},        {"CronExpr", "", "cron"}, {"schedule", "Cron: 0 9 * * *", "cron"},
        {"AT", "", "at"},            {"schedule", "At 2026", "at"}, {"schedule", "Attention", "every"},
        {"every", "Every 30m", "every"},
    };
    for (const auto &row : cases)
        EXPECT_EQ(CronSchedule::formScheduleKind(QString::fromLatin1(row.kind), QString::fromLatin1(row.label)),
                  QString::fromLatin1(row.form))
            << row.kind << ' ' << row.label;
    EXPECT_EQ(CronSchedule::schedulePresets(QStringLiteral("cron")).at(1),
              (CronSchedule::Preset{QStringLiteral("Every weekday"), QStringLiteral("cron"), QStringLiteral("0 9 * * 1-5")}));
    EXPECT_EQ(CronSchedule::schedulePresets(QStringLiteral("at")), CronSchedule::schedulePresets(QStringLiteral("every")));
    EXPECT_EQ(CronSchedule::schedulePresets(QStringLiteral("every")).last().value, QStringLiteral("1d"));
}

TEST(CronCommandLines, RunAnswersInBothForms)
{
    using Status = AutomationReceipt::Status;
    // Exit code and output are judged together. A run that was queued but not completed stays
    // unknown, and so does exit code 124 even when the body reports ok. A completed run that was
    // skipped has failed. The log line before the JSON in the fourth row must not hide the object:
    // read as plain text, exit code 0 would pass for success.
    const struct
    {
        int exitCode;
        const char *output;
        Status status;
    } cases[] = {
        {0, R"({"ok":true,"enqueued":true,"runId":"r","completed":true,"status":"ok"})", Status::succeeded},
        {1, R"({"ok":true,"enqueued":true,"completed":true,"status":"error","error":"model down"})", Status::failed},
        {0, R"({"ok":true,"completed":true,"status":"skipped"})", Status::failed},
        {0, "[cron] waiting\n{\n  \"ok\": true,\n  \"enqueued\": true,\n  \"runId\": \"r\"\n}", Status::unknown},
        {0, "Ran job.", Status::succeeded},
        {1, "Error: timed out waiting for cron run r", Status::failed},
        {1, R"({"ok":false})", Status::failed},
        {124, R"({"ok":true,"completed":true,"status":"ok"})", Status::unknown},
    };
    for (const auto &row : cases)
        EXPECT_EQ(CronCommandLines::runOutcome(row.exitCode, QString::fromLatin1(row.output)), row.status) << row.output;
    // The tool's own wait is the whole run limit; the runner adds the tool's start to it.
    EXPECT_EQ(CronCommandLines::runNow(QStringLiteral("a'b"), 120),
              QStringLiteral("openclaw --no-color cron run 'a'\\''b' --wait --wait-timeout 120s 2>&1"));
    EXPECT_EQ(CronCommandLines::runnerLimit(120), 120 + CronCommandLines::limits().toolStart);
}

TEST(CronCommandLines, SaveLinesAndDeliveryOptions)
{
    // The fields are filled by position and are all strings, so a swapped pair would still
    // compile. The empty first one, the job's id, selects cron add, which brings --session
    // isolated and --json; the cron kind also brings --tz.
    CronCommandLines::JobSave save{QString(), QStringLiteral("Morning brief"), QStringLiteral("main"),
                                   QStringLiteral("Summarise the news"), QStringLiteral("cron"), QStringLiteral("0 9 * * 1-5"),
                                   QStringLiteral("Europe/Zurich"), QStringLiteral("--announce --channel last")};
    EXPECT_EQ(CronCommandLines::saveCommand(save),
              QStringLiteral("openclaw --no-color cron add --name 'Morning brief' --agent 'main' --message 'Summarise the news' "
                             "--session isolated --cron '0 9 * * 1-5' --tz 'Europe/Zurich' --announce --channel last --json 2>&1"));
    // With an id, the same fields make cron edit. A zone is given here too, but the every kind
    // leaves --tz out.
    save = {QStringLiteral("abc"), QStringLiteral("Ping"), QStringLiteral("main"), QStringLiteral("Hello"), QStringLiteral("every"),
            QStringLiteral("30m"), QStringLiteral("Europe/Zurich"), QStringLiteral("--no-deliver")};
    // An edit keeps the job's own session.
    EXPECT_EQ(CronCommandLines::saveCommand(save),
              QStringLiteral("openclaw --no-color cron edit 'abc' --name 'Ping' --agent 'main' --message 'Hello' --every '30m' "
                             "--no-deliver 2>&1"));
    // The channel counts in mode channel alone; none, last and an empty mode ignore it. Account
    // and target are trimmed before quoting, so the blank account drops its option, and the
    // apostrophe in O'Brien closes the quotes, is written escaped and opens them again.
    const struct
    {
        const char *mode, *channel, *account, *to, *arguments;
    } deliveries[] = {
        {"none", "telegram", "", "", "--no-deliver"},
        {"last", "telegram", "", "", "--announce --channel last"},
        {"", "telegram", "", "", "--announce --channel last"},
        {"channel", "telegram", " ", "777", "--announce --channel 'telegram' --to '777'"},
        {"channel", "msteams", " work ", " O'Brien ", "--announce --channel 'msteams' --account 'work' --to 'O'\\''Brien'"},
    };
    for (const auto &row : deliveries)
        EXPECT_EQ(CronCommandLines::deliveryArguments(QString::fromLatin1(row.mode), QString::fromLatin1(row.channel),
                                                      QString::fromLatin1(row.account), QString::fromLatin1(row.to)),
                  QString::fromLatin1(row.arguments))
            << row.arguments;
}

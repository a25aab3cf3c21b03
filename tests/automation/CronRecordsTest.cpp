// The scheduled jobs and runs as the tool prints them: the job objects field by field, the list
// envelope, the runs in both printed forms, and the labels derived from them; and the run histories
// as they are stored between starts.
#include "automation/CronJobInfo.h"
#include "automation/CronRunHistoryStore.h"
#include "automation/CronRunInfo.h"
#include "support/FakeTool.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Feeds printed JSON to the parsers and compares the records that come out. Single jobs go from
// object() into CronJobInfo::parseCronJob, whole listings through CronInventory::read, run output
// through CronRunInfo::parseCronRuns, and run histories through toJson and back through fromJson.
// Inline rows pin the edge cases, while fixtureText supplies whole documents from files. The tests
// share no changing state, so their order does not matter. Text that is not a JSON object becomes
// an empty object here, so a mistyped job row shows up as a job that does not parse.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A file that cannot be opened gives an empty string, so it is left to the caller's own checks to
// notice a missing fixture.
QString fixtureText(const char *name)
{
    QFile file(fixturePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const std::optional<QString> none = std::nullopt;

} // namespace

TEST(CronRecords, JobObjectsReadFieldByField)
{
    const struct
    {
        const char *json;
        // The id stands in when the name key is missing, but a name printed as empty stays empty.
        const char *name;
        // An expression outranks an interval: the row with both "expr" and "everyMs" is labelled
        // "Cron: 5 4 * * *" although its kind stays "every". The zone is appended unless it is
        // empty.
        const char *scheduleLabel;
        // Without a kind in the schedule object the word "schedule" stands in. When the schedule
        // is plain text, the kind comes from "scheduleKind" and the text becomes the value.
        const char *scheduleKind;
        // Intervals are shortened to a whole unit: 90000 ms is not a whole number of minutes and
        // gives "90s", while 500 ms holds no full second and gives "0d".
        const char *scheduleValue;
        // The payload kind, followed by its message, or by its "text" when the message is empty.
        // "payload" stands in when there is none.
        const char *payloadLabel;
        // "text" reaches the label but not this field, so "Wake" leaves it empty. A message at the
        // top level of the job does count, though the heartbeat row's label leaves it out.
        const char *message;
    } cases[] = {
        {R"({"jobId":"j","schedule":{"kind":"cron","expr":"0 9 * * 1-5","tz":"Europe/Zurich"}})", "j",
         "Cron: 0 9 * * 1-5 \u00B7 Europe/Zurich", "cron", "0 9 * * 1-5", "payload", ""},
        {R"({"id":"j","name":"","schedule":{"kind":"cron","expr":"0 9 * * 1-5","tz":""}})", "", "Cron: 0 9 * * 1-5",
         "cron", "0 9 * * 1-5", "payload", ""},
        {R"({"id":"j","schedule":{"kind":"every","everyMs":1800000}})", "j", "Every 30m", "every", "30m", "payload", ""},
        {R"({"id":"j","schedule":{"everyMs":90000}})", "j", "Every 90s", "schedule", "90s", "payload", ""},
        {R"({"id":"j","schedule":{"everyMs":500}})", "j", "Every 0d", "schedule", "0d", "payload", ""},
        {R"({"id":"j","schedule":{"kind":"at","at":"2026-12-12T04:55:46.290Z"}})", "j", "At 2026-12-12T04:55:46.290Z",
         "at", "2026-12-12T04:55:46.290Z", "payload", ""},
        {R"({"id":"j","schedule":{"kind":"every","expr":"5 4 * * *","everyMs":60000}})", "j", "Cron: 5 4 * * *", "every",
         "5 4 * * *", "payload", ""},
        {R"({"id":"j"})", "j", "Schedule", "schedule", "", "payload", ""},
        {R"({"id":"j","schedule":"every day","scheduleKind":"daily run"})", "j", "Daily Run", "daily run", "every day",
         "payload", ""},
        {R"({"id":"j","payload":{"kind":"agentTurn","message":"Hi"}})", "j", "Schedule", "schedule", "", "agentTurn: Hi", "Hi"},
        {R"({"id":"j","payload":{"kind":"systemEvent","message":"","text":"Wake"}})", "j", "Schedule", "schedule", "",
         "systemEvent: Wake", ""},
        {R"({"id":"j","message":"top","payload":{"kind":"heartbeat"}})", "j", "Schedule", "schedule", "", "heartbeat", "top"},
    };
    for (const auto &row : cases) {
        const std::optional<CronJobInfo> job = CronJobInfo::parseCronJob(object(row.json));
        ASSERT_TRUE(job) << row.json;
        EXPECT_EQ(job->name, QString::fromUtf8(row.name)) << row.json;
        EXPECT_EQ(job->scheduleLabel, QString::fromUtf8(row.scheduleLabel)) << row.json;
        EXPECT_EQ(job->scheduleKind, QString::fromUtf8(row.scheduleKind)) << row.json;
        EXPECT_EQ(job->scheduleValue, QString::fromUtf8(row.scheduleValue)) << row.json;
        EXPECT_EQ(job->payloadLabel, QString::fromUtf8(row.payloadLabel)) << row.json;
        EXPECT_EQ(job->message, QString::fromUtf8(row.message)) << row.json;
    }
    // A job needs an id, and it has to be text: the number 7 is not converted.
    EXPECT_FALSE(CronJobInfo::parseCronJob(object(R"({"name":"x"})")));
    EXPECT_FALSE(CronJobInfo::parseCronJob(object(R"({"id":7})")));
}

TEST(CronRecords, AgentsDeliveriesAndRunTimes)
{
    const struct
    {
        const char *json;
        // A blank agent in the payload gives way to the job's own "ops", while " w " is kept with
        // its spaces. An agentTurn that names nobody falls to "main"; a job without a payload gets
        // no agent.
        std::optional<QString> agent;
        // A delivery that names a channel but no mode reads as "channel"; no delivery reads as
        // "none".
        const char *mode;
        // The parts that are present are joined with slashes, and "delivery" takes the place of a
        // missing mode.
        std::optional<QString> deliveryLabel;
        // Text is passed on as printed, even "tomorrow". Milliseconds are cut to whole seconds, so
        // the times ending in 878 and 000 give the same label.
        std::optional<QString> next;
    } cases[] = {
        {R"({"id":"j","payload":{"kind":"agentTurn"}})", QStringLiteral("main"), "none", none, none},
        {R"({"id":"j","agent":"ops","payload":{"kind":"agentTurn","agentId":"  "}})", QStringLiteral("ops"), "none", none, none},
        {R"({"id":"j","payload":{"agent_id":" w "},"delivery":{"channel":"telegram","to":"42"}})", QStringLiteral(" w "),
         "channel", QStringLiteral("delivery / telegram / 42"), none},
        {R"({"id":"j","delivery":{"mode":"announce","channel":"last"},"nextRunAt":"tomorrow"})", none, "announce",
         QStringLiteral("announce / last"), QStringLiteral("tomorrow")},
        // The tool's epoch milliseconds, at the top level or under "state"; a number under the
        // text key stays ignored.
        {R"({"id":"j","nextRunAt":1797092212878})", none, "none", none, none},
        {R"({"id":"j","nextRunAtMs":1797092212878})", none, "none", none, QStringLiteral("2026-12-12T16:16:52Z")},
        {R"({"id":"j","state":{"nextRunAtMs":1797092212000}})", none, "none", none, QStringLiteral("2026-12-12T16:16:52Z")},
    };
    for (const auto &row : cases) {
        const std::optional<CronJobInfo> job = CronJobInfo::parseCronJob(object(row.json));
        ASSERT_TRUE(job) << row.json;
        EXPECT_EQ(job->agentID, row.agent) << row.json;
        EXPECT_EQ(job->deliveryMode, QString::fromUtf8(row.mode)) << row.json;
        EXPECT_EQ(job->deliveryLabel, row.deliveryLabel) << row.json;
        EXPECT_EQ(job->nextRun, row.next) << row.json;
        EXPECT_TRUE(job->enabled) << row.json;
    }
    // A last run at 0 ms is a real time and reads as the start of 1970, not as a job that has not
    // run.
    const std::optional<CronJobInfo> last = CronJobInfo::parseCronJob(
        object(R"({"id":"j","enabled":false,"delivery":{"accountId":"work"},"state":{"lastRunAtMs":0}})"));
    EXPECT_FALSE(last->enabled);
    EXPECT_EQ(last->deliveryAccount, QStringLiteral("work"));
    EXPECT_EQ(last->lastRun, QStringLiteral("1970-01-01T00:00:00Z"));
}

TEST(CronRecords, RealListReadsWithItsManagedJobsAndSummaries)
{
    // The log line in front has a bracket of its own, which the reader must not take for the start
    // of the JSON.
    const std::optional<CronInventory> inventory =
        CronInventory::read(QStringLiteral("[plugins] loaded 3\n") + fixtureText("openclaw/cron-list-all.json"));
    ASSERT_TRUE(inventory);
    EXPECT_EQ(inventory->objectCount, 6);
    EXPECT_EQ(inventory->total, 6);
    EXPECT_FALSE(inventory->isPartial());
    QStringList names;
    for (const CronJobInfo &job : inventory->jobs)
        names << job.name;
    // Sorted without regard to case: a plain comparison would put "heartbeat-main" after "Weekday
    // report". The indexes 2 and 5 used below rely on this order.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Bob's reminder"), QStringLiteral("Daily digest"),
                                  QStringLiteral("heartbeat-main"), QStringLiteral("Memory Dreaming Promotion"),
                                  QStringLiteral("skill-collection-review-main"), QStringLiteral("Weekday report")}));
    const CronJobInfo &heartbeat = inventory->jobs.at(2);
    EXPECT_EQ(heartbeat.sessionTarget, QStringLiteral("main"));
    EXPECT_EQ(heartbeat.message, QString());
    EXPECT_EQ(heartbeat.detailSummary(),
              QStringLiteral("Every 30m \u00B7 heartbeat \u00B7 Agent: main \u00B7 Session: main \u00B7 Next: 2026-12-12T16:26:13Z"));
    // Empty parts are left out, so this job shows a delivery and the heartbeat above does not. The
    // line break inside the message is kept. The next run is Monday 09:00 in Berlin, which is
    // 08:00 UTC in winter.
    EXPECT_EQ(inventory->jobs.at(5).detailSummary(),
              QStringLiteral("Cron: 0 9 * * 1-5 \u00B7 Europe/Berlin \u00B7 agentTurn: Weekday report\n\nSay hello. \u00B7 Agent: main"
                             " \u00B7 Session: isolated \u00B7 Delivery: announce / last \u00B7 Next: 2026-12-14T08:00:00Z"));
    EXPECT_EQ(inventory->statusText(), QStringLiteral("6 active \u00B7 6 jobs"));
}

TEST(CronRecords, ListEnvelopes)
{
    const struct
    {
        const char *output;
        bool read;
        qsizetype jobs;
        // Counts the objects as printed, including those without an id. A listing with one such
        // entry yields 1 job from 2 objects, and with a total of 2 it is still complete.
        qsizetype objects;
        qint64 total;
        // Partial means a total above the object count, as 3 against 2, or "hasMore" even when the
        // counts agree.
        bool partial;
    } cases[] = {
        {R"({"jobs":[{"id":"a"},{"id":"b"}],"total":2})", true, 2, 2, 2, false},
        {R"({"jobs":[{"id":"a"},{"id":"b"}],"total":3})", true, 2, 2, 3, true},
        {R"({"jobs":[{"id":"a"},{"id":"b"}],"total":2,"hasMore":true})", true, 2, 2, 2, true},
        {R"({"jobs":[{"id":"a"},{"name":"no id"}],"total":2})", true, 1, 2, 2, false},
        {R"({"jobs":[{"id":"a"},3]})", true, 0, 0, 0, false},
        {R"({"jobs":[]})", true, 0, 0, 0, false},
        // An error the tool printed with exit 0 is no empty inventory.
        {R"({"ok":false,"error":"gateway closed"})", false, 0, 0, 0, false},
        {R"({"jobs":{}})", false, 0, 0, 0, false},
        {R"([{"id":"a"}])", false, 0, 0, 0, false},
        {"no json at all", false, 0, 0, 0, false},
    };
    for (const auto &row : cases) {
        const std::optional<CronInventory> inventory = CronInventory::read(QString::fromUtf8(row.output));
        // Rows that are not expected to read stop at the check below, so their remaining columns
        // are not compared.
        ASSERT_EQ(inventory.has_value(), row.read) << row.output;
        if (!inventory)
            continue;
        EXPECT_EQ(inventory->jobs.size(), row.jobs) << row.output;
        EXPECT_EQ(inventory->objectCount, row.objects) << row.output;
        EXPECT_EQ(inventory->total, row.total) << row.output;
        EXPECT_EQ(inventory->isPartial(), row.partial) << row.output;
    }
}

TEST(CronRecords, ListingOrderAndStatus)
{
    const std::optional<CronInventory> inventory = CronInventory::read(QStringLiteral(
        R"({"jobs":[{"id":"1","name":"beta","enabled":false},{"id":"2","name":"Alpha"},{"id":"3","name":"gamma"},{"id":"4","name":"alpha"}]})"));
    QStringList ids;
    for (const CronJobInfo &job : inventory->jobs)
        ids << job.id;
    // Enabled jobs come first, then names without regard to case: "Alpha" and "alpha" stand before
    // "gamma", and the disabled "beta" goes last although its name would sort earlier.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("1")}));
    EXPECT_EQ(inventory->statusText(), QStringLiteral("3 active \u00B7 4 jobs"));
}

TEST(CronRecords, IntervalLabels)
{
    // The largest unit that divides evenly wins, so 172800000 ms is "2d" and not 48 hours.
    // Fractions of a second are dropped first: 90061000.5 ms becomes 90061 s, one more than 1501
    // minutes, and stays in seconds. Zero counts as whole days, and a negative interval keeps its
    // sign.
    const std::pair<double, const char *> cases[] = {
        {1800000, "30m"}, {3600000, "1h"}, {172800000, "2d"}, {90000, "90s"}, {0, "0d"}, {999.9, "0d"},
        {90061000.5, "90061s"}, {-60000, "-1m"}
    };
    for (const auto &[milliseconds, label] : cases)
        EXPECT_EQ(CronJobInfo::durationLabel(milliseconds), QString::fromLatin1(label)) << milliseconds;
}

TEST(CronRecords, RunsInBothPrintedForms)
{
    // The line form with noise in it: a carriage return, a warning, and a U+2028 separator that
    // has to end the line. Without that break, the [1] would follow the second object on the same
    // line and spoil it. Lines that are not JSON objects are skipped, which leaves three runs.
    const QList<CronRunInfo> lines = CronRunInfo::parseCronRuns(QStringLiteral(
        "{\"runId\":\"r1\",\"status\":\"error\",\"startedAt\":\"t1\",\"durationMs\":999,\"error\":\"boom\",\"agent\":{\"model\":\"m\"}}\r\n"
        "Warning: plugin slow\n"
        "{\"ok\":true,\"createdAt\":\"t2\",\"elapsedMs\":12345,\"destination\":\"42\"}\u2028[1]\n{\"ok\":false}\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].id, QStringLiteral("r1"));
    EXPECT_EQ(lines[0].status, QStringLiteral("error"));
    EXPECT_EQ(lines[0].duration, QStringLiteral("999ms"));
    EXPECT_EQ(lines[0].model, QStringLiteral("m"));
    EXPECT_EQ(lines[0].error, QStringLiteral("boom"));
    // Without a status, "ok":true reads as "success", while the last line's "ok":false gives the
    // neutral "run".
    EXPECT_EQ(lines[1].status, QStringLiteral("success"));
    EXPECT_EQ(lines[1].duration, QStringLiteral("12.3s"));
    EXPECT_EQ(lines[1].destination, QStringLiteral("42"));
    // A run printed without an id gets a generated one: 36 characters, upper case, and different
    // for each of these two runs.
    EXPECT_EQ(lines[1].id, lines[1].id.toUpper());
    EXPECT_EQ(lines[1].id.size(), 36);
    EXPECT_NE(lines[1].id, lines[2].id);
    EXPECT_EQ(lines[2].status, QStringLiteral("run"));

    // An object spread over several lines is neither one run per line nor a document with
    // "entries", so it gives no runs.
    EXPECT_TRUE(CronRunInfo::parseCronRuns(QStringLiteral("{\n  \"status\": \"ok\"\n}\n")).isEmpty());
    EXPECT_TRUE(CronRunInfo::parseCronRuns(QStringLiteral("{\"entries\":[]}")).isEmpty());

    // The real tool's one document: a manual run on a local model, delivered nowhere.
    const QList<CronRunInfo> real = CronRunInfo::parseCronRuns(fixtureText("openclaw/cron-runs-entries.json"));
    ASSERT_EQ(real.size(), 1);
    EXPECT_EQ(real[0].id, QStringLiteral("manual:470a7e85-b9f1-43b6-b445-3f1a59fac61f:1797096737761:1"));
    EXPECT_EQ(real[0].status, QStringLiteral("ok"));
    EXPECT_EQ(real[0].startedAt, QStringLiteral("2026-12-12T17:32:17.785+00:00"));
    EXPECT_EQ(real[0].duration, QStringLiteral("3.5s"));
    EXPECT_EQ(real[0].model, QStringLiteral("stub/qm-test"));
    EXPECT_EQ(real[0].destination, std::nullopt); // "to": null
    EXPECT_EQ(real[0].error, std::nullopt);
    EXPECT_EQ(real[0].statusTint(), QStringLiteral("green"));
    // When nothing was delivered, the intended recipient serves as the destination. The stray 3 is
    // skipped and the run beside it kept, whereas such an entry in a job listing empties the whole
    // list.
    const QList<CronRunInfo> intended = CronRunInfo::parseCronRuns(
        QStringLiteral(R"({"entries":[{"status":"error","delivery":{"intended":{"channel":"telegram","to":"777"}}},3]})"));
    ASSERT_EQ(intended.size(), 1);
    EXPECT_EQ(intended[0].destination, QStringLiteral("777"));
}

TEST(CronRecords, RunDurationsAndTints)
{
    // Below 1000 ms the label stays in milliseconds; from there on it is seconds with one decimal,
    // so 12345 gives "12.3s". A number printed as text is no duration.
    const std::pair<const char *, std::optional<QString>> durations[] = {
        {R"({"durationMs":999})", QStringLiteral("999ms")},
        {R"({"durationMs":1000})", QStringLiteral("1.0s")},
        {R"({"durationMs":12345})", QStringLiteral("12.3s")},
        {R"({"durationMs":"5"})", none},
    };
    for (const auto &[json, label] : durations)
        EXPECT_EQ(CronRunInfo::cronRunDurationLabel(object(json)), label) << json;
    // The match ignores case but needs the whole word: "OK" is green and "okay" is not.
    const std::pair<const char *, const char *> tints[] = {
        {"OK", "green"}, {"Success", "green"}, {"error", "orange"}, {"okay", "orange"}, {"run", "orange"}};
    for (const auto &[status, tint] : tints) {
        CronRunInfo run;
        run.status = QString::fromLatin1(status);
        EXPECT_EQ(run.statusTint(), QString::fromLatin1(tint)) << status;
    }
}

// A stored history reads back as it was written; one that would read as another history (no job,
// runs that are not a list, a run that cannot be read and would go missing) is no history.
TEST(CronRecords, StoredHistoriesReadBackOrNotAtAll)
{
    CronRunHistoryRecord ran{QStringLiteral("a"), QStringLiteral("2026-12-01T09:00:00Z"), {}};
    CronRunInfo run;
    run.id = QStringLiteral("r1");
    run.status = QStringLiteral("error");
    run.startedAt = QStringLiteral("2026-12-01T09:00:00Z");
    run.duration = QStringLiteral("1.2s");
    run.error = QStringLiteral("model unavailable");
    // The second run has nothing but an id, so the round trip also shows that absent fields come
    // back absent and not as empty text.
    ran.runs = {run, CronRunInfo{QStringLiteral("r0")}};
    const CronRunHistoryRecord neverRan{QStringLiteral("n"), std::nullopt, {}};
    for (const CronRunHistoryRecord &record : {ran, neverRan})
        EXPECT_EQ(CronRunHistoryRecord::fromJson(record.toJson()), record) << record.jobID.toStdString();

    // In the text with two runs the first is complete; the one without an id is enough to reject
    // the whole record.
    for (const char *json : {R"({"runs":[]})", R"({"jobID":"","runs":[]})", R"({"jobID":"a"})", R"({"jobID":"a","runs":{}})",
                             R"({"jobID":"a","runs":[{"id":"r1","status":"ok"},{"status":"ok"}]})", "[]"}) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json));
        // The array has to be passed as an array: document.object() would turn "[]" into an empty
        // object and merely repeat the case of the missing job.
        const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        EXPECT_FALSE(CronRunHistoryRecord::fromJson(value).has_value()) << json;
    }
}

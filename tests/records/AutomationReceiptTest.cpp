/*
 * Checks how automation receipts are stored, finished and looked up, with an in-memory preferences
 * store in place of the real one. Raw JSON goes in under one key and comes out through load, which
 * repairs or drops records; save sorts, cuts and writes the list back. The finishing and lookup
 * functions work on a plain list the caller owns, so their tests need no store. The tests share no
 * state, and times are plain second counts except where stored text is compared.
 */
#include "automation/AutomationReceiptStore.h"

#include "records/RecordFixtures.h"

#include <gtest/gtest.h>

namespace {

using platform::Preferences;
using platform::ReferenceDate;
using Status = AutomationReceipt::Status;
using Source = AutomationReceipt::Source;

const char *const receiptsKey = "quillmere.automation.receipts.v1";

// Makes a receipt with a random id and the source id doubling as title. Status, summary, error and
// end keep their defaults, so a test sets the ones it relies on.
AutomationReceipt receipt(Source source, const char *sourceID, double startedAt)
{
    AutomationReceipt made;
    made.id = QUuid::createUuid();
    made.source = source;
    made.sourceID = QString::fromLatin1(sourceID);
    made.title = QString::fromLatin1(sourceID);
    made.startedAt = {startedAt};
    return made;
}

TEST(AutomationReceipts, StoredReceiptsReadAndARunningOneBecomesUnknown)
{
    auto preferences = Preferences::makeInMemory();
    preferences->setValue(QString::fromLatin1(receiptsKey), recordFixture("automation-receipts.json"));

    const QList<AutomationReceipt> receipts = AutomationReceiptStore::load(*preferences);

    ASSERT_EQ(receipts.size(), 2);
    // Loading puts the newest start first: this one began at 08:00, an hour after the digest.
    const AutomationReceipt &interrupted = receipts.at(0); // started later
    EXPECT_EQ(interrupted.source, Source::kanban);
    EXPECT_EQ(interrupted.status, Status::unknown);
    // Nobody knows when the interrupted run ended, so no end is invented. The summary is replaced
    // by the fixed restart text, while the partial output in the error is kept.
    EXPECT_EQ(interrupted.finishedAt, std::nullopt);
    EXPECT_EQ(interrupted.summary, AutomationReceiptStore::restartSummary);
    EXPECT_EQ(interrupted.error, QStringLiteral("partial output"));
    EXPECT_EQ(interrupted.agentID, std::nullopt); // null
    const AutomationReceipt &digest = receipts.at(1);
    EXPECT_EQ(digest.status, Status::succeeded);
    EXPECT_EQ(digest.durationLabel(), QStringLiteral("4.0s"));
    EXPECT_EQ(digest.destination, QStringLiteral("Telegram · default"));
    // Loading stores nothing.
    EXPECT_EQ(storedBytes(*preferences, receiptsKey), recordFixture("automation-receipts.json"));

    // Saving the loaded list writes the repaired status for good.
    AutomationReceiptStore::save(receipts, *preferences);
    const QJsonArray written = storedArray(*preferences, receiptsKey);
    const QJsonObject writtenInterrupted = written.at(0).toObject();
    // The id is stored in upper case without braces, unlike QUuid's own default text, which is
    // lower case with braces.
    EXPECT_EQ(writtenInterrupted.value(QLatin1String("id")).toString(), QStringLiteral("C0FFEE00-2222-4333-8444-555566667777"));
    EXPECT_EQ(writtenInterrupted.value(QLatin1String("status")).toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(writtenInterrupted.value(QLatin1String("startedAt")).toString(), QStringLiteral("2026-05-01T08:00:00Z"));
    // Empty optional fields are left out, not written as null, and a key the reader does not know
    // is lost on the round trip.
    for (const char *absent : {"finishedAt", "agentID", "extra"})
        EXPECT_FALSE(writtenInterrupted.contains(QLatin1String(absent))) << absent;
    EXPECT_EQ(written.at(1).toObject().value(QLatin1String("finishedAt")).toString(), QStringLiteral("2026-05-01T07:00:04Z"));
}

TEST(AutomationReceipts, AReceiptThatCannotBeReadIsLeftOutAndKept)
{
    auto preferences = Preferences::makeInMemory();
    // Only the first record survives. Its numeric summary is an optional field of the wrong type
    // and is just dropped, whereas an unknown status, an unknown source or an unreadable date each
    // costs the whole record.
    const QByteArray stored = R"([
      {"id": "C0FFEE00-1111-4222-8333-444455556666", "source": "Cron Job", "sourceID": "a", "title": "ok",
       "startedAt": "2026-05-01T07:00:00Z", "status": "Failed", "summary": 3},
      {"id": "C0FFEE00-1111-4222-8333-444455556667", "source": "Cron Job", "sourceID": "b", "title": "odd status",
       "startedAt": "2026-05-01T07:00:00Z", "status": "Paused"},
      {"id": "C0FFEE00-1111-4222-8333-444455556668", "source": "Webhook", "sourceID": "c", "title": "odd source",
       "startedAt": "2026-05-01T07:00:00Z", "status": "Failed"},
      {"id": "C0FFEE00-1111-4222-8333-444455556669", "source": "Kanban", "sourceID": "d", "title": "odd date",
       "startedAt": "May 1", "status": "Failed"}
    ])";
    preferences->setValue(QString::fromLatin1(receiptsKey), stored);

    const QList<AutomationReceipt> receipts = AutomationReceiptStore::load(*preferences);

    ASSERT_EQ(receipts.size(), 1);
    EXPECT_EQ(receipts.at(0).sourceID, QStringLiteral("a"));
    EXPECT_EQ(receipts.at(0).summary, std::nullopt);
    // The copy under the second key is the entire original array, byte for byte, not just the
    // three rejected records.
    EXPECT_EQ(storedBytes(*preferences, "quillmere.automation.receipts.v1.unreadable"), stored);
}

TEST(AutomationReceipts, SavingKeepsTheHundredNewestInStoredOrderOnEqualStarts)
{
    QList<AutomationReceipt> receipts;
    // These start at 1000 to 1100. With the two ties at 5000 there are 103 receipts, so the cut
    // keeps both ties and the 98 newest jobs, 1100 down to 1003.
    for (int index = 0; index < 101; ++index)
        receipts.append(receipt(Source::cron, "job", 1000 + index));
    const AutomationReceipt tieA = receipt(Source::cron, "tie-a", 5000);
    const AutomationReceipt tieB = receipt(Source::kanban, "tie-b", 5000);
    receipts.append(tieA);
    receipts.append(tieB);
    auto preferences = Preferences::makeInMemory();

    AutomationReceiptStore::save(receipts, *preferences);

    EXPECT_EQ(receipts.size(), 103); // the caller's list is neither cut nor sorted
    const QList<AutomationReceipt> loaded = AutomationReceiptStore::load(*preferences);
    ASSERT_EQ(loaded.size(), 100);
    // Equal starts keep the order they had in the list, which takes a stable sort.
    EXPECT_EQ(loaded.at(0).sourceID, QStringLiteral("tie-a"));
    EXPECT_EQ(loaded.at(1).sourceID, QStringLiteral("tie-b"));
    EXPECT_EQ(loaded.constLast().startedAt, ReferenceDate{1003});
}

TEST(AutomationReceipts, FinishingRecordsTheRedactedOutputOrAFixedText)
{
    const QString longOutput = QString(1000, u'x');
    const QString keyOutput = QStringLiteral("Sent with OPENAI_API_KEY=sk-abcdefghijklmnopqrstuv");
    struct Case
    {
        const char *name;
        Status status;
        QString output;
        // Output goes to the summary unless the run failed, when it goes to the error; the other
        // field must end up empty.
        std::optional<QString> summary;
        std::optional<QString> error;
        bool finished;
    };
    const Case cases[] = {
        {"succeeded, long output", Status::succeeded, longOutput, QString(600, u'x'), std::nullopt, true},
        {"succeeded, silent", Status::succeeded, QString(), QStringLiteral("Completed without console output"), std::nullopt, true},
        {"failed, silent", Status::failed, QString(), std::nullopt, QStringLiteral("OpenClaw returned an error without details"), true},
        {"unknown", Status::unknown, QString(),
         QStringLiteral("Completion was not proven; check OpenClaw history before retrying"), std::nullopt, true},
        {"unknown with output", Status::unknown, QStringLiteral("half"), QStringLiteral("half"), std::nullopt, true},
        {"blanks only count as output", Status::failed, QStringLiteral("  "), std::nullopt, QStringLiteral("  "), true},
        {"an API key is never stored", Status::succeeded, keyOutput,
         QStringLiteral("Sent with OPENAI_API_KEY=<redacted>"), std::nullopt, true},
        {"running again", Status::running, QStringLiteral("x"), std::nullopt, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AutomationReceipt started = receipt(Source::cron, "job", 100);
        // Both fields start filled, so an expected empty value proves that finishing clears old
        // text and does not merely leave it unset.
        started.summary = QStringLiteral("earlier");
        started.error = QStringLiteral("earlier");
        // The target is second in the list, so a change made by position instead of by id would
        // show in the first receipt.
        QList<AutomationReceipt> receipts{receipt(Source::cron, "other", 50), started};

        AutomationReceipt::finishAutomationReceipt(receipts, started.id, c.status, c.output, ReferenceDate{104.25});

        const AutomationReceipt &finished = receipts.at(1);
        EXPECT_EQ(finished.status, c.status);
        EXPECT_EQ(finished.summary, c.summary);
        EXPECT_EQ(finished.error, c.error);
        // Only the presence of an end is compared: a receipt set back to running must have none,
        // even though a time was passed in.
        EXPECT_EQ(finished.finishedAt.has_value(), c.finished);
        EXPECT_EQ(receipts.at(0).finishedAt, std::nullopt);
    }
    // The 600 are characters as the user sees them: a flag is one.
    QList<AutomationReceipt> receipts{receipt(Source::cron, "flags", 1)};
    QString flags;
    // Each flag is two code points of two UTF-16 units each, so the 600 kept flags measure 2400 in
    // QString's size. A cut at 600 units would leave only 150 flags.
    for (int i = 0; i < 601; ++i)
        flags += QStringLiteral("\U0001F1E9\U0001F1EA");
    AutomationReceipt::finishAutomationReceipt(receipts, receipts.at(0).id, Status::succeeded, flags);
    EXPECT_EQ(receipts.at(0).summary->size(), 600 * 4);

    QList<AutomationReceipt> unchanged{receipt(Source::cron, "job", 1)};
    const QList<AutomationReceipt> before = unchanged;
    // An id that is not in the list changes nothing and adds nothing.
    AutomationReceipt::finishAutomationReceipt(unchanged, QUuid::createUuid(), Status::failed, QStringLiteral("x"));
    EXPECT_EQ(unchanged, before);
}

TEST(AutomationReceipts, DurationLabels)
{
    // Below 60 the seconds are rounded to one decimal, so 59.96 reads 60.0s. From 60 on they are
    // cut to whole seconds: 125.9 is 2 minutes and 5.9 seconds, shown as 2m 5s. An end before the
    // start counts as zero.
    const std::pair<double, const char *> cases[] = {
        {4.2, "4.2s"}, {59.96, "60.0s"}, {60, "1m 0s"}, {125.9, "2m 5s"}, {-3, "0.0s"},
    };
    for (const auto &[elapsed, label] : cases) {
        AutomationReceipt finished = receipt(Source::cron, "job", 1000);
        finished.finishedAt = ReferenceDate{1000 + elapsed};
        EXPECT_EQ(finished.durationLabel(), QString::fromLatin1(label)) << elapsed;
    }
    // Without an end there is no label at all.
    EXPECT_EQ(receipt(Source::cron, "job", 1).durationLabel(), std::nullopt);
}

TEST(AutomationReceipts, LatestIsTheFirstOfItsSourceAndId)
{
    // The lookup takes the first match and does not compare dates, so it relies on the list
    // already being newest first.
    const QList<AutomationReceipt> receipts{receipt(Source::kanban, "card", 3), receipt(Source::cron, "job-2", 2),
                                            receipt(Source::cron, "job-1", 1)};
    EXPECT_EQ(AutomationReceipt::latestAutomationReceipt(receipts, Source::cron, std::nullopt)->sourceID,
              QStringLiteral("job-2"));
    EXPECT_EQ(AutomationReceipt::latestAutomationReceipt(receipts, Source::cron, QStringLiteral("job-1"))->sourceID,
              QStringLiteral("job-1"));
    // Source and id must both match: job-1 exists, but only as a cron receipt.
    EXPECT_EQ(AutomationReceipt::latestAutomationReceipt(receipts, Source::kanban, QStringLiteral("job-1")), std::nullopt);
}

} // namespace

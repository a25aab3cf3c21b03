/*
 * Checks how model usage is kept, from the tokens of one run to the sums over days. Most tests
 * drive ModelUsage directly on plain lists: recording a run, pricing it, summing a time window and
 * printing a count. The others go through ModelUsageStore with in-memory preferences and then look
 * at the raw stored bytes, since restoring also writes. Lists run newest first, and that order
 * decides which record is dropped at the limit. No state passes between tests, as each builds its
 * own list or preferences.
 */
#include "models/ModelUsage.h"
#include "models/ModelUsageStore.h"

#include "records/RecordFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>

namespace {

using platform::Preferences;
using platform::ReferenceDate;

// Spelled out here so that the raw value can be laid and read without the store. Unreadable input
// is kept under this same key with a suffix.
const char *const usageKey = "quillmere.modelUsage.records.v1";

TEST(ModelUsageRecords, StoredRecordsReadNewestFirstAndGoBackInTheirOwnForm)
{
    auto preferences = Preferences::makeInMemory();
    preferences->setValue(QString::fromLatin1(usageKey), recordFixture("model-usage.json"));

    const auto records = ModelUsageStore::restoreModelUsageRecords(*preferences);

    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2);
    EXPECT_EQ(records->at(0).model, QStringLiteral("LMStudio/Qwen3-8B"));
    EXPECT_EQ(records->at(0).totalTokens, 42);
    EXPECT_EQ(records->at(1).estimatedCostUSD, 0.000375);
    // Nothing was persisted since the restore, so this array is what the restore itself wrote
    // back: known keys only, in compact form.
    const QJsonArray written = storedArray(*preferences, usageKey);
    ASSERT_EQ(written.size(), 2);
    const QJsonObject second = written.at(1).toObject();
    EXPECT_EQ(second.value(QLatin1String("id")).toString(), QStringLiteral("A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D"));
    EXPECT_EQ(second.value(QLatin1String("createdAt")).toDouble(), 786000000.5);
    EXPECT_EQ(written.at(0).toObject().keys().size(), 7); // the unknown key is gone
    EXPECT_FALSE(storedBytes(*preferences, usageKey).contains('\n'));

    // Equal times keep their stored order.
    QList<ModelUsageRecord> tied;
    // Each call puts its record at the front, so the list comes out as 9, second 5, first 5.
    for (const double createdAt : {5.0, 5.0, 9.0})
        ModelUsage::recordModelUsage(tied, QStringLiteral("m"), std::nullopt, std::nullopt, 1, ReferenceDate{createdAt});
    std::reverse(tied.begin(), tied.end()); // stored oldest first: a, b (both 5), then c (9)
    ModelUsageStore::persistModelUsageRecords(*preferences, tied);
    const auto restored = ModelUsageStore::restoreModelUsageRecords(*preferences);
    ASSERT_TRUE(restored.has_value());
    // The expected order is c, a, b. Sorting by time without keeping ties stable could swap a and
    // b, and merely reversing the list would give c, b, a.
    EXPECT_EQ((QList<QUuid>{restored->at(0).id, restored->at(1).id, restored->at(2).id}),
              (QList<QUuid>{tied.at(2).id, tied.at(0).id, tied.at(1).id}));
}

TEST(ModelUsageRecords, ARecordThatCannotBeReadIsLeftOutAndKept)
{
    auto preferences = Preferences::makeInMemory();
    // The first record lacks its cost and the second has a fractional token count, so only the
    // third can be read.
    const QByteArray stored = R"([
      {"id": "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D", "createdAt": 10, "model": "m", "inputTokens": 1,
       "outputTokens": 1, "totalTokens": 2},
      {"id": "B1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D", "createdAt": 20, "model": "m", "inputTokens": 1.5,
       "outputTokens": 1, "totalTokens": 2, "estimatedCostUSD": 0},
      {"id": "C1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D", "createdAt": 30, "model": "m", "inputTokens": 1,
       "outputTokens": 1, "totalTokens": 2, "estimatedCostUSD": 0}
    ])";
    preferences->setValue(QString::fromLatin1(usageKey), stored);

    const auto records = ModelUsageStore::restoreModelUsageRecords(*preferences);

    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1);
    EXPECT_EQ(records->at(0).createdAt, ReferenceDate{30});
    // The copy kept aside is the whole original value, byte for byte, not just the two records
    // that failed.
    EXPECT_EQ(storedBytes(*preferences, "quillmere.modelUsage.records.v1.unreadable"), stored);
}

TEST(ModelUsageRecords, RecordingFollowsTheCountsItIsGiven)
{
    struct Case
    {
        const char *name;
        std::optional<qint64> input, output, total;
        std::optional<qint64> recordedTotal; // none: nothing recorded
    };
    // An absent total and a total of 0 differ: absent means input plus output, while 0 stands and
    // records nothing. A total of -5 is clamped to 0 and so records nothing either, although input
    // and output would add up to 30.
    const Case cases[] = {
        {"total absent: input plus output", 120, 30, std::nullopt, 150},
        {"a given total is taken as it is", 120, 30, 500, 500},
        {"a given 0 is not replaced by the sum", 10, std::nullopt, 0, std::nullopt},
        {"nothing counted", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"only output", std::nullopt, 7, std::nullopt, 7},
        // Counts the tool printed that no run can have: the sum holds at the largest count, a
        // negative one counts as none.
        {"a sum beyond the largest count", std::numeric_limits<qint64>::max() - 5, 10, std::nullopt,
         std::numeric_limits<qint64>::max()},
        {"a negative input", -1000, 30, std::nullopt, 30},
        {"a negative total", 10, 20, -5, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<ModelUsageRecord> records;
        const bool recorded = ModelUsage::recordModelUsage(records, QStringLiteral("openrouter/openai/gpt-5.4-mini"),
                                                           c.input, c.output, c.total);
        // The return value says whether a record was added, so it must agree with the list size
        // checked next.
        EXPECT_EQ(recorded, c.recordedTotal.has_value());
        ASSERT_EQ(records.size(), c.recordedTotal ? 1 : 0);
        if (c.recordedTotal) {
            EXPECT_EQ(records.at(0).totalTokens, *c.recordedTotal);
            EXPECT_EQ(records.at(0).inputTokens, std::max<qint64>(c.input.value_or(0), 0));
            EXPECT_EQ(records.at(0).model, QStringLiteral("openrouter/openai/gpt-5.4-mini"));
        }
    }
    QList<ModelUsageRecord> records;
    ModelUsage::recordModelUsage(records, QStringLiteral("openrouter/openai/gpt-5.4-mini"), 120, 30, std::nullopt);
    // 150 tokens at 2.5 dollars per million: 150 * 2.5 / 1,000,000 = 0.000375.
    EXPECT_DOUBLE_EQ(records.at(0).estimatedCostUSD, 0.000375);
}

TEST(ModelUsageRecords, TheTwoHundredFirstRunDropsTheOldest)
{
    QList<ModelUsageRecord> records;
    // Totals run from 1 to 201 because a total of 0 would record nothing. Each total then tells
    // which run a record came from.
    for (int run = 0; run < 201; ++run)
        ModelUsage::recordModelUsage(records, QStringLiteral("m"), std::nullopt, std::nullopt, run + 1,
                                     ReferenceDate{double(run)});
    ASSERT_EQ(records.size(), 200);
    EXPECT_EQ(records.constFirst().totalTokens, 201);
    // Run 0, with total 1, was dropped, so the oldest one left is run 1, with total 2.
    EXPECT_EQ(records.constLast().totalTokens, 2);

    auto preferences = Preferences::makeInMemory();
    ModelUsageStore::persistModelUsageRecords(*preferences, records);
    EXPECT_EQ(storedArray(*preferences, usageKey).size(), 200);
}

TEST(ModelUsageRecords, CostsMatchTheFirstRuleInAnyLetterCase)
{
    const std::pair<const char *, double> cases[] = {
        {"LMStudio/Qwen3-8B", 0},         {"ollama/local-llama", 0},       {"moonshot/KIMI-k2", 2.5},
        {"anthropic/claude-haiku-4", 2.5}, {"openai/gpt-4o-mini", 2.5},    {"anthropic/claude-3-opus", 15},
        {"openai/GPT-4.1", 15},            {"anthropic/claude-sonnet-5", 5},
    };
    for (const auto &[model, perMillion] : cases) {
        SCOPED_TRACE(model);
        // The table holds the price per million tokens, so two million must cost twice that.
        EXPECT_DOUBLE_EQ(ModelUsage::estimateUsageCostUSD(QString::fromLatin1(model), 2'000'000), 2 * perMillion);
    }
}

TEST(ModelUsageRecords, WindowsStartAtLocalMidnightAcrossADaylightSavingChange)
{
    const QTimeZone berlin("Europe/Berlin");
    // Without time zone data the zone is invalid, and the midnights below would mean nothing.
    ASSERT_TRUE(berlin.isValid());
    // 31 March 2026, after the clocks went forward on 29 March.
    const QDateTime now(QDate(2026, 3, 31), QTime(12, 0), berlin);
    const auto at = [&](QDate date, QTime time) {
        return ReferenceDate::fromDateTime(QDateTime(date, time, berlin));
    };
    // The counts are distinct powers of two, so a sum shows exactly which records were included:
    // 14 can only be 2 + 4 + 8.
    const QList<ModelUsageRecord> records{
        {QUuid::createUuid(), at(QDate(2026, 3, 31), QTime(12, 0, 1)), QStringLiteral("m"), 1, 0, 1, 0}, // after now
        {QUuid::createUuid(), at(QDate(2026, 3, 31), QTime(0, 0)), QStringLiteral("m"), 2, 0, 2, 0},
        {QUuid::createUuid(), at(QDate(2026, 3, 29), QTime(0, 0)), QStringLiteral("m"), 4, 0, 4, 0},
        {QUuid::createUuid(), at(QDate(2026, 3, 25), QTime(0, 0)), QStringLiteral("m"), 8, 0, 8, 0},
        {QUuid::createUuid(), at(QDate(2026, 3, 2), QTime(0, 0)), QStringLiteral("m"), 16, 0, 16, 0},
        {QUuid::createUuid(), at(QDate(2026, 3, 1), QTime(23, 59, 59)), QStringLiteral("m"), 32, 0, 32, 0},
    };
    // Today counts as the first day, so thirty days begin on 2 March at 00:00. Going back 29 times
    // 24 hours from midnight on 31 March would land on 1 March at 23:00, because one day had only
    // 23 hours, and would wrongly take in the record of 32.
    const std::pair<ModelUsage::UsageWindow, qint64> cases[] = {
        {ModelUsage::UsageWindow::today, 2},
        {ModelUsage::UsageWindow::threeDays, 2 + 4},
        {ModelUsage::UsageWindow::sevenDays, 2 + 4 + 8},
        {ModelUsage::UsageWindow::thirtyDays, 2 + 4 + 8 + 16},
    };
    for (const auto &[window, total] : cases) {
        SCOPED_TRACE(ModelUsage::usageWindowText(window).toStdString());
        const ModelUsage::UsageSummary summary = ModelUsage::usageSummary(records, window, now, berlin);
        EXPECT_EQ(summary.totalTokens, total);
        EXPECT_EQ(summary.inputTokens, total);
        // One bit is set for each included record, so 14 means three requests.
        EXPECT_EQ(summary.requestCount, std::popcount(quint64(total)));
    }
    EXPECT_EQ(ModelUsage::usageWindow(QStringLiteral("30 days")), ModelUsage::UsageWindow::thirtyDays);
    // The text must match exactly, letter case included. Unknown text gives no window rather than
    // a default.
    EXPECT_EQ(ModelUsage::usageWindow(QStringLiteral("30 Days")), std::nullopt);
}

TEST(ModelUsageRecords, SumsHoldAtTheLargestCountAndStoredNegativesCountAsNone)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const ReferenceDate at = ReferenceDate::fromDateTime(now.addSecs(-60));
    // The second record pushes each sum past the limit. The third comes after it, so a negative
    // count that was really added would pull the total back below the largest value.
    const QList<ModelUsageRecord> records{
        {QUuid::createUuid(), at, QStringLiteral("m"), largest - 1, largest - 1, largest - 1, 0},
        {QUuid::createUuid(), at, QStringLiteral("m"), 5, 5, 10, 0},
        {QUuid::createUuid(), at, QStringLiteral("m"), -100, 0, -100, 0},
    };
    const ModelUsage::UsageSummary summary =
        ModelUsage::usageSummary(records, ModelUsage::UsageWindow::today, now, QTimeZone::utc());
    EXPECT_EQ(summary.totalTokens, largest);
    EXPECT_EQ(summary.inputTokens, largest);
    EXPECT_EQ(summary.outputTokens, largest);
    // The record with negative counts adds no tokens but is still one request.
    EXPECT_EQ(summary.requestCount, 3);

    // A stored negative count reads as none, so that no later sum can go below zero.
    QJsonObject stored = records.at(1).toJson();
    // Unlike a fractional count, a negative one does not make the record unreadable: only that
    // field becomes 0. The total also stays 0 and is not worked out again from the output of 5.
    stored.insert(QStringLiteral("inputTokens"), -5);
    stored.insert(QStringLiteral("totalTokens"), -7);
    const std::optional<ModelUsageRecord> read = ModelUsageRecord::fromJson(stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->inputTokens, 0);
    EXPECT_EQ(read->outputTokens, 5);
    EXPECT_EQ(read->totalTokens, 0);
}

TEST(ModelUsageRecords, TokenCountsReadShort)
{
    // The unit is chosen before rounding, so 999,999 stays in thousands and reads 1000.0K rather
    // than 1.0M. Negative counts are printed plainly, without a unit.
    const std::pair<qint64, const char *> cases[] = {
        {999, "999"}, {1'000, "1.0K"}, {12'345, "12.3K"}, {999'999, "1000.0K"}, {1'000'000, "1.0M"},
        {2'400'000, "2.4M"}, {-5'000, "-5000"},
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(ModelUsage::formatTokenCount(count), QString::fromLatin1(text)) << count;
}

} // namespace

/*
 * Keeps the arithmetic of model usage in one place: recording a run, pricing it, summing a period
 * and shortening counts for display. A recorded run has its counts clamped, its total priced and
 * the record put at the front of the caller's list. The summary later filters that list by time
 * and adds the counts with sums that stop at the limits. The list itself is the only thing
 * changed, and it must be newest first for the trimming to drop the right records.
 */
#include "models/ModelUsage.h"

#include <QtCore/QUuid>

#include <algorithm>
#include <array>
#include <limits>

QList<ModelUsage::UsageWindow> ModelUsage::allUsageWindows()
{
    return {UsageWindow::today, UsageWindow::threeDays, UsageWindow::sevenDays, UsageWindow::thirtyDays};
}

QString ModelUsage::usageWindowText(UsageWindow window)
{
    switch (window) {
    case UsageWindow::today:
        return QStringLiteral("Today");
    case UsageWindow::threeDays:
        return QStringLiteral("3 days");
    case UsageWindow::sevenDays:
        return QStringLiteral("7 days");
    case UsageWindow::thirtyDays:
        return QStringLiteral("30 days");
    }
    return {};
}

std::optional<ModelUsage::UsageWindow> ModelUsage::usageWindow(const QString &text)
{
    // Searching through the display texts keeps both directions in agreement. The match is exact,
    // so "today" in lower case gives none.
    for (const UsageWindow window : allUsageWindows()) {
        if (usageWindowText(window) == text)
            return window;
    }
    return std::nullopt;
}

qint64 ModelUsage::tokenCount(qint64 count)
{
    return std::max<qint64>(count, 0);
}

qint64 ModelUsage::addedCounts(qint64 first, qint64 second)
{
    qint64 sum = 0;
    // Overflow needs two operands of the same sign, so the sign of the second alone tells which
    // limit was passed: the maximum plus 1 stays at the maximum.
    if (__builtin_add_overflow(first, second, &sum))
        return second > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

bool ModelUsage::recordModelUsage(QList<ModelUsageRecord> &records, const QString &model,
                                  std::optional<qint64> input, std::optional<qint64> output,
                                  std::optional<qint64> total, platform::ReferenceDate now)
{
    const qint64 inputTokens = tokenCount(input.value_or(0));
    const qint64 outputTokens = tokenCount(output.value_or(0));
    // A given total wins over the parts: 300 in and 200 out make 500 when the total is absent, but
    // a given total of 0 records nothing.
    const qint64 totalTokens = total ? tokenCount(*total) : addedCounts(inputTokens, outputTokens);
    if (totalTokens < 1)
        return false;
    // The new record goes in before the cut, so a full list of 200 grows to 201 and loses its last
    // entry, the oldest.
    records.prepend(ModelUsageRecord{QUuid::createUuid(), now, model, inputTokens, outputTokens, totalTokens,
                                     estimateUsageCostUSD(model, totalTokens)});
    if (records.size() > recordLimit)
        records.resize(recordLimit);
    return true;
}

double ModelUsage::estimateUsageCostUSD(const QString &model, qint64 totalTokens)
{
    struct Price
    {
        QLatin1String part;
        double perMillion;
    };
    static constexpr std::array<Price, 7> prices{{
        {QLatin1String("lmstudio"), 0},
        {QLatin1String("local"), 0},
        {QLatin1String("kimi"), 2.5},
        {QLatin1String("haiku"), 2.5},
        {QLatin1String("mini"), 2.5},
        {QLatin1String("opus"), 15},
        {QLatin1String("gpt-4"), 15},
    }};
    constexpr double defaultPerMillion = 5;
    const QString lowered = model.toLower();
    double perMillion = defaultPerMillion;
    // The first hit ends the search, so the order of the table matters: "lmstudio/kimi" costs
    // nothing because the local rows come first, and "gpt-4o-mini" takes the 2.5 of "mini" before
    // "gpt-4" is tried.
    for (const Price &price : prices) {
        if (lowered.contains(price.part)) {
            perMillion = price.perMillion;
            break;
        }
    }
    // For example, 200,000 tokens at the default price of 5 cost 0.2 * 5 = 1 dollar.
    return double(totalTokens) / 1'000'000.0 * perMillion;
}

ModelUsage::UsageSummary ModelUsage::usageSummary(const QList<ModelUsageRecord> &records, UsageWindow window,
                                                  const QDateTime &now, const QTimeZone &timeZone)
{
    // Today counts as one of the days, so each offset is one less than the window's length: seven
    // days ending on 10 March start on 4 March.
    int dayOffset = 0;
    switch (window) {
    case UsageWindow::today:
        break;
    case UsageWindow::threeDays:
        dayOffset = -2;
        break;
    case UsageWindow::sevenDays:
        dayOffset = -6;
        break;
    case UsageWindow::thirtyDays:
        dayOffset = -29;
        break;
    }
    // Calendar days, so the start stays at midnight across a daylight-saving change.
    const QDate today = now.toTimeZone(timeZone).date();
    QDateTime start = today.addDays(dayOffset).startOfDay(timeZone);
    // If no valid start can be found for the earlier day, the window shrinks to today.
    if (!start.isValid())
        start = today.startOfDay(timeZone);
    const platform::ReferenceDate from = platform::ReferenceDate::fromDateTime(start);
    const platform::ReferenceDate to = platform::ReferenceDate::fromDateTime(now);

    UsageSummary summary;
    for (const ModelUsageRecord &record : records) {
        // Records dated after now are left out too, as can happen when the clock has been set
        // back.
        if (record.createdAt < from || record.createdAt > to)
            continue;
        // The counts are clamped again because the list may hold records that did not come through
        // recordModelUsage.
        summary.inputTokens = addedCounts(summary.inputTokens, tokenCount(record.inputTokens));
        summary.outputTokens = addedCounts(summary.outputTokens, tokenCount(record.outputTokens));
        summary.totalTokens = addedCounts(summary.totalTokens, tokenCount(record.totalTokens));
        ++summary.requestCount;
    }
    return summary;
}

QString ModelUsage::formatTokenCount(qint64 count)
{
    // The larger unit is tested first, since a million would also pass the test for thousands.
    if (count >= 1'000'000)
        return QString::asprintf("%.1fM", double(count) / 1'000'000.0);
    if (count >= 1'000)
        return QString::asprintf("%.1fK", double(count) / 1'000.0);
    return QString::number(count);
}

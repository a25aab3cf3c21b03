#pragma once

#include "models/ModelUsageRecord.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QTimeZone>

#include <optional>

// The rules over the model usage records: recording a run, its cost, sums over a time window and
// the short text of a token count. Pure functions over a list; the state object owns the list and
// stores it after every change.
class ModelUsage
{
public:
    ModelUsage() = delete;

    // The summary windows; the text is shown and stored.
    enum class UsageWindow { today, threeDays, sevenDays, thirtyDays };
    static QList<UsageWindow> allUsageWindows();
    static QString usageWindowText(UsageWindow window);
    static std::optional<UsageWindow> usageWindow(const QString &text);

    struct UsageSummary
    {
        qint64 inputTokens = 0;
        qint64 outputTokens = 0;
        qint64 totalTokens = 0;
        qint64 requestCount = 0;
        friend bool operator==(const UsageSummary &, const UsageSummary &) = default;
    };

    static constexpr qsizetype recordLimit = 200;

    // Records one run at the front of the list, keeping the 200 newest. Absent input or output
    // counts as 0, and so does a negative one; an absent total is their sum (held at the largest
    // count), a given one is taken as it is. A total below 1 records nothing: false.
    static bool recordModelUsage(QList<ModelUsageRecord> &records, const QString &model,
                                 std::optional<qint64> input, std::optional<qint64> output,
                                 std::optional<qint64> total,
                                 platform::ReferenceDate now = platform::ReferenceDate::now());

    // US dollars for the tokens at the price of the first rule whose text the lower-cased model id
    // contains.
    static double estimateUsageCostUSD(const QString &model, qint64 totalTokens);

    // The sums over the records from the window's first midnight (in the time zone) to now, both ends
    // included.
    static UsageSummary usageSummary(const QList<ModelUsageRecord> &records, UsageWindow window,
                                     const QDateTime &now, const QTimeZone &timeZone);

    // A count read from the tool or from a stored record: below 0 it is no count, so 0.
    static qint64 tokenCount(qint64 count);
    // The sum, held at the largest (or smallest) value rather than wrapping round.
    static qint64 addedCounts(qint64 first, qint64 second);

    // "2.4M", "12.3K", "999".
    static QString formatTokenCount(qint64 count);
};

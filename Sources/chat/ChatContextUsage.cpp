/*
 * Turns two token counts into the short text that tells how full the context window is; a maximum
 * of zero or less reads as 0%.
 */
#include "chat/ChatContextUsage.h"

#include <algorithm>
#include <cmath>

int ChatContextUsage::percent() const
{
    if (maxTokens <= 0)
        return 0;
    const double share = std::min(double(usedTokens) / double(maxTokens), 1.0);
    return int(std::round(share * 100.0));
}

QString ChatContextUsage::label() const
{
    return QString::number(percent()) + QStringLiteral("% context used  ") + compactTokenCount(usedTokens) + QStringLiteral(" / ")
         + compactTokenCount(maxTokens);
}

QString ChatContextUsage::compactTokenCount(qint64 count)
{
    if (count >= 1'000'000)
        return QString::asprintf("%.1fM", double(count) / 1'000'000.0);
    // From 100,000 up the thousands are cut, not rounded: 999,999 gives 999k, never 1000k.
    if (count >= 100'000)
        return QString::number(count / 1000) + QLatin1Char('k');
    if (count >= 1000)
        return QString::asprintf("%.1fk", double(count) / 1000.0);
    return QString::number(count);
}

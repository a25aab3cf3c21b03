#include "platform/NumericStringOrder.h"

namespace platform {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digit run from `at`, without its leading zeros; `at` moves past the run.
QStringView digitRun(QStringView text, qsizetype &at)
{
    qsizetype begin = at;
    while (at < text.size() && isAsciiDigit(text[at]))
        ++at;
    while (begin + 1 < at && text[begin] == QLatin1Char('0'))
        ++begin;
    return text.sliced(begin, at - begin);
}

} // namespace

int NumericStringOrder::compare(QStringView left, QStringView right)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (isAsciiDigit(left[i]) && isAsciiDigit(right[j])) {
            // Without leading zeros, a longer run is a larger number; equal lengths compare by digit.
            const QStringView a = digitRun(left, i);
            const QStringView b = digitRun(right, j);
            if (a.size() != b.size())
                return a.size() < b.size() ? -1 : 1;
            if (const int order = a.compare(b); order != 0)
                return order < 0 ? -1 : 1;
            continue;
        }
        if (left[i] != right[j])
            return left[i].unicode() < right[j].unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < left.size())
        return 1;
    if (j < right.size())
        return -1;
    return 0;
}

} // namespace platform

#include "platform/LocalizedOrder.h"

#include <QtCore/QCollator>

#include <algorithm>
#include <numeric>

namespace platform {

namespace {

QCollator caseInsensitiveCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

QList<qsizetype> caseInsensitiveOrder(const QStringList &texts)
{
    // Case-folded first: not every collation backend honours case insensitivity (the POSIX
    // locale's does not).
    const QCollator collator = caseInsensitiveCollator();
    QList<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const QString &text : texts)
        keys.append(collator.sortKey(text.toCaseFolded()));
    QList<qsizetype> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype left, qsizetype right) { return keys.at(left).compare(keys.at(right)) < 0; });
    return order;
}

int caseInsensitiveCompare(const QString &left, const QString &right)
{
    // A collator is not for sharing between threads; each thread keeps its own.
    thread_local const QCollator collator = caseInsensitiveCollator();
    const int order = collator.compare(left.toCaseFolded(), right.toCaseFolded());
    return (order > 0) - (order < 0);
}

} // namespace platform

#pragma once

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace platform {

// The positions of the texts in ascending order as the user's locale compares them without regard
// to letter case; equal texts keep their order. One collation key per text, so that a long list is
// not collated afresh at every comparison.
QList<qsizetype> caseInsensitiveOrder(const QStringList &texts);

// -1, 0 or 1 as the user's locale compares two texts without regard to letter case.
int caseInsensitiveCompare(const QString &left, const QString &right);

// The list reordered by the positions caseInsensitiveOrder gave.
template <typename Value>
QList<Value> reordered(QList<Value> values, const QList<qsizetype> &order)
{
    QList<Value> sorted;
    sorted.reserve(values.size());
    for (const qsizetype index : order)
        sorted.append(std::move(values[index]));
    return sorted;
}

} // namespace platform

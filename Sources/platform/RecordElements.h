#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace platform {

// A list record whose elements each hold a long list of entries (a discussion and its messages),
// kept so that the elements are read without their entries and a new entry is one small write:
// an element a row (its own fields without the entries, its "head"; what the application reads
// of its entries without reading them, its "digest"; and how many it has), and an entry a row,
// in its place.
struct RecordElement
{
    QString id;
    QByteArray head;
    QByteArray digest;
    qsizetype entryCount = 0;
};

struct RecordEntry
{
    qsizetype position = 0;
    QString id;
    QByteArray value;
};

// One element's change: its place in the list always; its head and digest where not null; and
// where `entryCount` is given, the entries written in their places, the element then holding
// `entryCount` entries (those past it removed). An element held without its entries names no
// entry count and so never touches them.
struct RecordElementChange
{
    QString id;
    qsizetype position = 0;
    QByteArray head;
    QByteArray digest;
    std::optional<qsizetype> entryCount;
    QList<RecordEntry> entries;
};

struct RecordElementsChange
{
    QList<RecordElementChange> changed;
    QStringList removed;
};

// How a list stored as one JSON array of elements (the form before) is cut into elements and entries.
struct RecordElementForm
{
    struct Cut
    {
        RecordElement element; // its digest made from its entries
        QList<RecordEntry> entries;
    };
    // None when the element cannot be read: it is kept aside, never dropped.
    std::function<std::optional<Cut>(const QByteArray &json)> cut;
    // The digest of an element with these entries (the values, in order).
    std::function<QByteArray(const QList<QByteArray> &entries)> digest;
};

} // namespace platform

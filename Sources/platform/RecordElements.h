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

// An entry is addressed by its row: its own position once it was read from or written at one, and
// its id. Positions only grow: a removed entry leaves a gap, and no entry is ever moved to another
// entry's row, so an entry the application cannot read keeps its row whatever is written around it.
struct RecordEntry
{
    // Negative: not known to the writer (an entry added since the element was read); the row of
    // this id then, or a new row after the last one.
    qsizetype position = -1;
    QString id;
    QByteArray value;
};

// One element's change: its place in the list always; its head and digest where not null; and
// where `entriesChanged`, the entries written to their rows, those named in `removedEntries`
// removed, and where `keptEntries` is given (a writer that does not know what is stored) every row
// that none of them names removed too. The element's count of entries is then counted from its
// rows. An element held without its entries changes none and so never touches them.
struct RecordElementChange
{
    QString id;
    qsizetype position = 0;
    QByteArray head;
    QByteArray digest;
    bool entriesChanged = false;
    QList<RecordEntry> entries;
    QList<RecordEntry> removedEntries;
    std::optional<QList<RecordEntry>> keptEntries;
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

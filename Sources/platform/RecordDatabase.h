#pragma once

#include "platform/RecordElements.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace platform {

// An element of a record kept in parts (a list of elements with ids): `json` null when the element
// is as last written, and `code` makes its bytes where the database does not hold it (a record
// stored whole, an element whose write failed). `code` must own what it codes.
struct RecordPart
{
    QString id;
    QByteArray json;
    std::function<QByteArray()> code;
};

// The stored records in one SQLite database: a record whole, or a list kept in parts (an element a
// row, and the order of their ids), so that a change to one discussion writes that discussion. Every
// change is one transaction: a write that fails (a full disk, an I/O error) rolls back and leaves
// every earlier record as it was.
//
// A connection belongs to the thread that opened it: a database is made, used and destroyed on one
// thread (the record writer's).
class RecordDatabase
{
public:
    explicit RecordDatabase(QString path);
    ~RecordDatabase();

    RecordDatabase(const RecordDatabase &) = delete;
    RecordDatabase &operator=(const RecordDatabase &) = delete;

    // Opens the database, creating it 0600 (and its folder 0700) when absent: write-ahead log, every
    // commit on disk before it returns. False, with the reason, when it cannot be opened (an
    // unreadable file, or in its place or its log's anything but a regular file of this user's: a
    // folder, a link, a device), and then nothing there is touched.
    bool open(QString *error);
    bool isOpen() const { return m_open; }
    const QString &path() const { return m_path; }

    // The record, a list kept in parts read as one JSON array in its order; none when absent or
    // unreadable (then `error` says why).
    std::optional<QByteArray> read(const QString &key, QString *error = nullptr) const;
    // A list kept in parts, an element a piece in its order; none when the key is not kept so, or
    // when it could not be read (then `error` says why).
    std::optional<QList<QByteArray>> readParts(const QString &key, QString *error = nullptr) const;

    // Each one transaction; false, with the reason, when it was rolled back.
    bool write(const QString &key, const QByteArray &bytes, QString *error);
    // The elements in their order: the ones given bytes, and those given none that the database
    // does not hold or that are `owed` (an earlier write of them failed), are written; the others
    // keep their rows. Elements no longer named are removed.
    bool writeParts(const QString &key, const QList<RecordPart> &parts, const QSet<QString> &owed, QString *error);

    // Several changes in one transaction: `change` writes with the functions below and returns false
    // (with the reason) to roll everything back.
    bool inTransaction(const std::function<bool(QString *error)> &change, QString *error);
    // The record whole, within a transaction of inTransaction().
    bool writeInTransaction(const QString &key, const QByteArray &bytes, QString *error);

    // A list kept as elements and entries (RecordElements.h): the elements in their order, without
    // their entries; none when it could not be read (then `error` says why). Empty when none is kept.
    std::optional<QList<RecordElement>> readElements(const QString &key, QString *error = nullptr) const;
    // An element's entries in their order, each with its row's position and id.
    std::optional<QList<RecordEntry>> readEntries(const QString &key, const QString &element,
                                                 QString *error = nullptr) const;
    // One transaction; false, with the reason, when it was rolled back.
    bool changeElements(const QString &key, const RecordElementsChange &change, QString *error);

    // The list `key` as the form before kept it (whole, or in parts) moved into elements and entries
    // in one transaction, its earlier rows removed in the same one. Elements the database holds
    // already (an earlier build wrote the list again after a move) are joined by id, and their
    // entries by entry id: what is missing is added, and an element whose head or entries differ
    // in a way not taken is kept whole under "<key>.earlier-build". An element that cannot be read
    // is kept under "<key>.unreadable".
    struct ElementMove
    {
        bool moved = false;     // there was something to move, and it is moved
        bool joined = false;    // elements already held took something of it, or some was kept aside
        QStringList keptAside;  // the keys made for what was not taken
        QString error;          // why nothing moved
    };
    ElementMove moveIntoElements(const QString &key, const RecordElementForm &form);

    // Gives the file's free pages back to the disk once they pass a quarter of it (after a move
    // into elements, a discussion removed): at once where the database gives pages back as it goes,
    // else by one VACUUM, which makes it do so from then on. False, with the reason, when it failed
    // (nothing stored changes then).
    bool giveBackFreePages(QString *error);

    // What a test needs to stand in for a full disk: the database may grow by `pages` pages more
    // (negative: as far as the disk allows).
    void limitGrowthForTesting(int pages);

private:
    bool execute(const QString &statement, QString *error);
    bool ensureElementTables(QString *error) const;
    bool changeElementsNow(const QString &key, const RecordElementsChange &change, QString *error);
    bool changeEntriesNow(const QString &key, const RecordElementChange &element, QString *error);
    bool keepBeside(const QString &base, const QByteArray &bytes, QStringList *made, QString *error);
    bool writePartsNow(const QString &key, const QList<RecordPart> &parts, const QSet<QString> &owed, QString *error);

    QString m_path;
    QString m_connection;
    bool m_open = false;
    mutable bool m_elementTables = false;
};

} // namespace platform

#pragma once

#include "platform/RecordDatabase.h"

#include <QtCore/QAtomicInteger>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace platform {

// One stored preference: its key, its type and its default, declared once where its feature
// lives. Nobody spells a key twice.
template <typename T>
struct PreferenceKey
{
    const char *name;
    T defaultValue;
};

class EarlierRecords;
class RecordDatabase;
class SerialWriter;

// The user-defaults domain (QSettings; on macOS the real one), or an in-memory store for tests.
//
// Where the preferences are a file of their own (an INI file, off macOS), the stored records (every
// value that holds a list or a document: conversations, boards, plans, usage …) are not kept in it:
// they live in one SQLite database in the data folder (RecordDatabase), 0600 in a 0700 folder,
// written by one writer thread, every change one transaction. So a changed setting rewrites a small
// file, a changed record writes that record alone, and a write that fails leaves every earlier
// record as it was. The database holds the bytes the key held, so either form reads the other.
class Preferences
{
public:
    // The application's store. Tests may replace it with an in-memory one.
    static Preferences &standard();
    // The application's store when one is made; null otherwise.
    static Preferences *standardIfMade();
    // Makes every record write asked of the application's store, closes its database on the writer
    // thread and lets the store go: called as the program ends, once its window and workers are
    // gone, while the application object and the database driver still exist. One asked for later
    // is made afresh.
    static void closeStandard();
    static void replaceStandardForTesting(std::unique_ptr<Preferences> replacement);
    // Makes every record write asked so far and closes the database's connections on their threads;
    // a later read or write opens it again. Every store's is closed so as the application ends,
    // before Qt SQL's own exit routine, whoever holds the store.
    void closeDatabase();

    static std::unique_ptr<Preferences> makeInMemory();
    // An in-memory store over `base`: reads what it has not written from `base`, keeps what is
    // written. A reader that writes back what it read (a restore) runs on a worker against it, and
    // the writes are made on the thread that owns `base` (changes(), applyChanges()). `base`
    // outlives it.
    static std::unique_ptr<Preferences> makeOverlay(const Preferences &base);
    // What was written to an overlay and differs from what `base` held: key to value, invalid for
    // a removed key.
    QVariantMap changes() const;
    // Writes the changes of an overlay: data as records, anything else as values.
    void applyChanges(const QVariantMap &changes);
    static std::unique_ptr<Preferences> makeUserDefaults();
    // The preferences in the INI file at `path` (created 0600), the records in the database
    // "Records.sqlite" in `dataFolder`. What earlier builds kept (the file's data values, the
    // "Records" folder of files beside the database) moves into the database first, on the writer
    // thread, in one transaction (EarlierRecords): returns at once, and the first read of a record
    // waits for the move.
    static std::unique_ptr<Preferences> makeFileBacked(const QString &path, const QString &dataFolder);
    static QString databaseName() { return QStringLiteral("Records.sqlite"); }
    static QString earlierRecordsFolderName() { return QStringLiteral("Records"); }

    ~Preferences();

    QVariant value(const QString &key) const; // invalid when absent
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Writes what was set to the file now, on the calling thread (otherwise the store writes it
    // later from the thread that made it), waits for the record writes asked so far, and tries once
    // more each record whose last write failed.
    void sync();

    // A stored record (data, as StoredData codes it): in the database where there is one, else a
    // value like any other. Invalid when absent. A record asked to be written reads as written.
    QVariant record(const QString &key) const;
    void setRecord(const QString &key, const QVariant &value);
    // A record whose bytes `code` makes: where there is a database, on the writer thread, so that a
    // long history is neither coded nor written on the caller's; elsewhere now. `code` must own
    // what it codes (shared copies).
    void setRecordCoded(const QString &key, std::function<QByteArray()> code);

    // A record that is a JSON array of elements with ids, each element a part of its own, so that a
    // change writes the changed elements alone (see RecordPart).
    using RecordPart = platform::RecordPart;
    void setRecordParts(const QString &key, const QList<RecordPart> &parts);
    // A record kept in parts, an element a piece in its order, so that a long history is read
    // without holding it whole; none where the record is not kept so (read it whole then).
    std::optional<QList<QByteArray>> recordParts(const QString &key) const;
    // A list kept as elements and entries (RecordElements.h), where records are in a database: the
    // elements without their entries in their order. The list as the form before kept it is moved
    // first, once, in one transaction, on the writer thread (an earlier build's list written since
    // is joined to the elements). None where records are not kept so, or when it could not be read
    // (then nothing of it is written while this store lives). The caller waits: not on the UI thread.
    std::optional<QList<RecordElement>> recordElements(const QString &key, const RecordElementForm &form) const;
    // An element's entries in their order; none when they could not be read.
    std::optional<QList<RecordEntry>> recordEntries(const QString &key, const QString &element) const;
    // Written on the writer thread, the caller waiting; false when it was not (the records notice
    // says why, and nothing stored changed).
    bool changeRecordElements(const QString &key, const RecordElementsChange &change);
    bool keepsRecordsInDatabase() const { return !m_databasePath.isEmpty(); }
    const QString &databasePath() const { return m_databasePath; }

    // What became of the records: a write that failed (`problem` says why), a record saved again
    // after one, an earlier build's records joined to the stored ones, a record that could not be
    // read (and is therefore never written over while this store lives). Reported on the writer
    // thread, and the ones before an observer is set are kept for it. An empty key: the records as
    // a whole (their move).
    //
    // An earlier build's records are told once for the move: `records` names the keys it changed,
    // `keptAside` the keys under which what was not taken in is kept, and `detail` the database.
    struct RecordEvent
    {
        enum class Kind { NotSaved, SavedAgain, EarlierJoined, NotRead };
        Kind kind;
        QString key;
        QString detail;
        QStringList records = {};
        QStringList keptAside = {};
    };
    void setRecordObserver(std::function<void(const RecordEvent &)> observer);

    // What a test needs to stand in for a full disk: the database may grow by `pages` pages more
    // (negative: as far as the disk allows).
    void limitDatabaseGrowthForTesting(int pages);
    // Tells the observer of an event as the store would (a view's check of what it shows).
    void reportForTesting(const RecordEvent &event) { report(event); }

    template <typename T>
    T get(const PreferenceKey<T> &key) const
    {
        const QVariant stored = value(QString::fromLatin1(key.name));
        if (!stored.isValid() || !stored.canConvert<T>())
            return key.defaultValue;
        return stored.value<T>();
    }
    template <typename T>
    void set(const PreferenceKey<T> &key, const T &value)
    {
        setValue(QString::fromLatin1(key.name), QVariant::fromValue(value));
    }

private:
    explicit Preferences(std::unique_ptr<QSettings> settings, QString databasePath = {});

    std::optional<QVariant> overlaid(const QString &key) const; // none: not the overlay's to say

    void writeAsked(const QString &key, const QByteArray &bytes, quint64 *generation);
    void writeDone(const QString &key, quint64 generation, const QByteArray &written);

    // On the writer thread.
    void openDatabase();
    std::optional<QByteArray> readRecordNow(const QString &key);
    // On the reader thread: the record read on the reader's own connection; `served` false when the
    // writer's read must say (a record that could not be read, a database the reader cannot open).
    std::optional<QByteArray> readRecordAside(const QString &key, bool *served);
    // Notes that `key` could not be read: what the application holds of it is not what is stored.
    void noteUnread(const QString &key, const QString &problem);
    // True, and says so again, when `key` could not be read: a write would replace what is stored
    // with what was shown instead of it.
    bool refuseUnread(const QString &key);
    void writeWholeNow(const QString &key, const QByteArray &bytes);
    void writePartsNow(const QString &key, const QList<RecordPart> &parts);
    void settle(const QString &key, bool saved, const QString &problem, std::function<void()> retry);
    void report(const RecordEvent &event);

    std::unique_ptr<QSettings> m_settings; // null: in memory
    mutable QMutex m_mutex;
    QVariantMap m_memory;
    const Preferences *m_base = nullptr;  // an overlay's: read where m_memory has no say
    QSet<QString> m_removed;              // an overlay's removed keys
    mutable QVariantMap m_readFromBase;   // an overlay's reads of `base`, as they were
    QString m_databasePath;                           // empty: records are values
    // A record as last asked to be written or read (null: being coded or written in parts, read
    // once written), and how many writes of each were asked.
    mutable QHash<QString, QByteArray> m_knownRecords;
    QHash<QString, quint64> m_writesAsked;
    QHash<QString, quint64> m_writesFinished;                  // the latest write of each that ran
    QHash<QString, std::function<QByteArray()>> m_codings;     // coded writes not yet written
    QHash<QString, std::function<void()>> m_failedWrites; // the latest write of a key that failed
    QMutex m_observerMutex;
    std::function<void(const RecordEvent &)> m_observer;
    QList<RecordEvent> m_unreported;

    // Set once the database is open and what earlier builds kept has moved into it: from then on
    // a record is read on the reader's connection, never behind the writes queued before it.
    QAtomicInteger<bool> m_readable = false;
    std::unique_ptr<RecordDatabase> m_readDatabase; // the reader thread's own
    std::unique_ptr<SerialWriter> m_recordReader;

    // The writer thread's own; the three maps below it changes under m_writerStateMutex, which the
    // reader takes to read them.
    QMutex m_writerStateMutex;
    std::unique_ptr<RecordDatabase> m_database;
    QString m_openProblem;                        // why the database is not open
    QString m_reportedOpenProblem;
    QMap<QString, QByteArray> m_unmoved;          // earlier records the database could not take
    QMap<QString, QByteArray> m_unsaved;          // records whose last write failed, as asked
    QHash<QString, QSet<QString>> m_owedParts;    // parts whose last write failed, per key
    QHash<QString, QString> m_unread;             // records that could not be read, and why
    std::unique_ptr<SerialWriter> m_recordWriter; // last: its thread ends before the rest goes
};

} // namespace platform

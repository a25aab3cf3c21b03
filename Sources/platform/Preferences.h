#pragma once

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QString>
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

class SerialWriter;

// The user-defaults domain (QSettings; on macOS the real one), or an in-memory store for tests.
//
// Where the preferences are a file of their own (an INI file, off macOS), the stored records (every
// value that holds a list or a document: conversations, boards, plans, usage …) are not kept in it:
// each lives in a file of its own in the records folder, mode 0600 in a 0700 folder, replaced
// atomically by a writer thread. So a changed setting rewrites a small file, and a changed record
// rewrites that record alone. The record files hold the bytes the key held, so either form reads
// the other.
class Preferences
{
public:
    // The application's store. Tests may replace it with an in-memory one.
    static Preferences &standard();
    static void replaceStandardForTesting(std::unique_ptr<Preferences> replacement);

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
    // The preferences in the INI file at `path` (created 0600), the records in files in
    // `recordsFolder`. Records an earlier build kept in the file move to their files first: each is
    // written, read back, and only then removed from the file, so a start stopped at any point
    // loses nothing and the next one finishes the move.
    static std::unique_ptr<Preferences> makeFileBacked(const QString &path, const QString &recordsFolder);
    // Called after each record of a move is in its file, before any is removed from the
    // preferences file.
    static void setMoveStepForTesting(std::function<void(const QString &key)> step);

    ~Preferences();

    QVariant value(const QString &key) const; // invalid when absent
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Writes what was set to the file now, on the calling thread (otherwise the store writes it
    // later from the thread that made it), and waits for the record writes asked so far.
    void sync();

    // A stored record (data, as StoredData codes it): in its file where records have files, else a
    // value like any other. Invalid when absent. Reading waits for no write: a record asked to be
    // written reads as written.
    QVariant record(const QString &key) const;
    void setRecord(const QString &key, const QVariant &value);
    // A record whose bytes `code` makes: where records have files, on the writer thread, so that a
    // long history is neither coded nor written on the caller's; elsewhere now. `code` must own
    // what it codes (shared copies).
    void setRecordCoded(const QString &key, std::function<QByteArray()> code);

    // A record that is a JSON array of elements with ids, each element a part of its own, so that a
    // change writes the changed elements alone. `json` null: the element is as last written by
    // this store, and `code` makes its bytes where no file holds them (a record read whole, or a
    // part lost); `code` must own what it codes.
    struct RecordPart
    {
        QString id;
        QByteArray json;
        std::function<QByteArray()> code;
    };
    void setRecordParts(const QString &key, const QList<RecordPart> &parts);
    bool keepsRecordsInFiles() const { return !m_recordsFolder.isEmpty(); }
    // Where the record under the key is kept (its folder when it is kept in parts); empty where
    // records have no files.
    QString recordPath(const QString &key) const;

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
    explicit Preferences(std::unique_ptr<QSettings> settings, QString recordsFolder = {});

    void moveRecordsOutOfSettings();
    QVariant readRecordFile(const QString &key) const;
    void writeRecordFile(const QString &key, const QByteArray &bytes) const;
    void writeRecordParts(const QString &key, const QList<RecordPart> &parts) const;
    std::optional<QVariant> overlaid(const QString &key) const; // none: not the overlay's to say
    QString partsFolder(const QString &key) const;

    std::unique_ptr<QSettings> m_settings; // null: in memory
    mutable QMutex m_mutex;
    QVariantMap m_memory;
    const Preferences *m_base = nullptr;  // an overlay's: read where m_memory has no say
    QSet<QString> m_removed;              // an overlay's removed keys
    mutable QVariantMap m_readFromBase;   // an overlay's reads of `base`, as they were
    QString m_recordsFolder;                          // empty: records are values
    QMap<QString, QByteArray> m_pendingRecords;       // asked to be written, not written yet
    QHash<QString, quint64> m_codedGenerations;       // the latest coded write asked, per key
    std::unique_ptr<SerialWriter> m_recordWriter;
};

} // namespace platform

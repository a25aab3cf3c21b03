#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QSettings;

namespace platform {

class RecordDatabase;

// What earlier builds kept of the records, and their move into the records database in one step.
//
// Two forms came before the database: the data values of the preferences file, and a records
// folder beside it holding a file per record (the key's bytes) or, for a list, a folder of parts (a
// file an element and an order.json naming them). Each is read whole; what the database already
// holds is never replaced by them: a list of elements with ids takes the elements it lacks, and
// anything else that differs is kept beside it under "<key>.earlier-build". So an earlier build
// started between two starts of this one, or a move stopped half-way, loses nothing.
class EarlierRecords
{
public:
    // Reads the data values of `settings` and the records folder (which need not exist).
    static EarlierRecords read(QSettings &settings, const QString &recordsFolder);

    bool isEmpty() const { return m_fromSettings.isEmpty() && m_fromFiles.isEmpty() && m_aside.isEmpty(); }

    struct Outcome
    {
        bool moved = false;   // committed and read back: the sources are gone
        QString error;        // why not
        QStringList merged;   // keys whose stored value took something of an earlier build's
        QStringList keptAside; // "<key>.earlier-build…" keys made
        QMap<QString, QByteArray> values; // what each key read holds now, moved or not
    };
    // Puts everything read into the database in one transaction, reads it back, and only then
    // removes the sources: the preferences file's values from `settings`, the files and folders from
    // the records folder. A stop at any point leaves the sources or the committed database, and the
    // next start finishes.
    Outcome moveInto(RecordDatabase &database, QSettings &settings);

    // The value to keep when the database holds `stored` and an earlier source `incoming`: lists
    // whose elements all have ids are joined by id, and so are their elements' own lists of
    // elements with ids (a column's cards, a discussion's messages; see RecordJoin); what is not
    // taken, and anything else that differs, is set aside.
    struct Joined
    {
        QByteArray value;
        bool changed = false;
        QList<QByteArray> aside;
    };
    static Joined join(const QByteArray &stored, const QByteArray &incoming);

    // The records folder, once nothing of it is left to move (a start stopped after the last source
    // went, before the folder did).
    void removeEmptyFolder() const;

    // Called after the transaction commits, before any source is removed.
    static void setCommittedStepForTesting(std::function<void()> step);

private:
    QMap<QString, QByteArray> m_fromSettings;
    QMap<QString, QByteArray> m_fromFiles;
    QList<QPair<QString, QByteArray>> m_aside; // unreadable parts: kept under "<key>.unreadable…"
    QStringList m_takenPaths;                  // files and folders to remove once moved
    QString m_recordsFolder;
};

} // namespace platform

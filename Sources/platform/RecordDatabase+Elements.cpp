/*
 * Stores a list under a key as one row per element in record_elements and one row per entry in
 * record_entries. Reads return the rows in position order; changeElements() applies a set of
 * changes in one transaction through changeElementsNow() and changeEntriesNow().
 * moveIntoElements() carries a list over from the records, record_parts and record_orders tables,
 * joins it with elements already held, and writes through the same two methods. What it cannot
 * read or join is put beside the list under a key of its own. The tables must exist before a
 * transaction starts, so the public methods ensure them first.
 */
#include "platform/RecordDatabase.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

// Lists kept as elements and entries: a discussion a row without its messages, a message a row.

namespace platform {
namespace {

// The database's own text is preferred; the general text stands in when there is none.
QString elementProblemOf(const QSqlError &error)
{
    const QString database = error.databaseText().trimmed();
    return database.isEmpty() ? error.text().trimmed() : database;
}

// Returns false so that a caller can set the reason and leave in one statement; `error` may be
// null.
bool failElementWith(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Prepares once; then binds the values in order and runs. False with the reason.
class ElementStatement
{
public:
    // The `false` keeps the lookup from opening a connection that is closed.
    ElementStatement(const QString &connection, QString text)
        : m_query(QSqlDatabase::database(connection, false))
        , m_text(std::move(text))
    {
        // Has to be set before the query runs. Rows can then be read once, in order, with next().
        m_query.setForwardOnly(true);
    }
    bool run(const QVariantList &values, QString *error)
    {
        // A failed prepare leaves m_prepared false, so a later run tries again.
        if (!m_prepared && !(m_prepared = m_query.prepare(m_text)))
            return failElementWith(error, elementProblemOf(m_query.lastError()));
        // Values meet their placeholders by order alone. A caller's list must follow the question
        // marks of its text exactly, repeating a key that the text uses twice.
        for (const QVariant &value : values)
            m_query.addBindValue(value);
        if (!m_query.exec())
            return failElementWith(error, elementProblemOf(m_query.lastError()));
        return true;
    }
    QSqlQuery &query() { return m_query; }

private:
    QSqlQuery m_query;
    QString m_text;
    bool m_prepared = false;
};

// A head without a number there, or one that is not a JSON object, counts as 0 and so loses to any
// positive time.
double updatedAtOf(const QByteArray &head)
{
    return QJsonDocument::fromJson(head).object().value(QLatin1String("updatedAt")).toDouble();
}

// Two heads that differ in their time alone say the same.
bool sameButForTime(const QByteArray &a, const QByteArray &b)
{
    // Compared as parsed objects, so spacing and the order of the keys make no difference.
    QJsonObject first = QJsonDocument::fromJson(a).object();
    QJsonObject second = QJsonDocument::fromJson(b).object();
    first.remove(QLatin1String("updatedAt"));
    second.remove(QLatin1String("updatedAt"));
    return first == second;
}

} // namespace

// Creates both tables on the first call and remembers that in m_elementTables. Call it before a
// transaction begins: a rollback would take new tables away again, while the flag would still say
// that they exist.
bool RecordDatabase::ensureElementTables(QString *error) const
{
    if (m_elementTables)
        return true;
    if (!m_open)
        return failElementWith(error, QStringLiteral("the records database is not open"));
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    for (const char *statement :
         {"CREATE TABLE IF NOT EXISTS record_elements (key TEXT NOT NULL, id TEXT NOT NULL, position INTEGER NOT NULL, "
          "head BLOB NOT NULL, digest BLOB NOT NULL, entries INTEGER NOT NULL, PRIMARY KEY (key, id))",
          "CREATE TABLE IF NOT EXISTS record_entries (key TEXT NOT NULL, element TEXT NOT NULL, "
          "position INTEGER NOT NULL, id TEXT NOT NULL, value BLOB NOT NULL, PRIMARY KEY (key, element, position))"}) {
        if (!query.exec(QString::fromLatin1(statement)))
            return failElementWith(error, elementProblemOf(query.lastError()));
    }
    m_elementTables = true;
    return true;
}

std::optional<QList<RecordElement>> RecordDatabase::readElements(const QString &key, QString *error) const
{
    if (!ensureElementTables(error))
        return std::nullopt;
    // Positions are not unique in this table, so the id settles the order of equal ones.
    ElementStatement read(m_connection, QStringLiteral("SELECT id, head, digest, entries FROM record_elements WHERE key = ? "
                                                "ORDER BY position, id"));
    if (!read.run({key}, error))
        return std::nullopt;
    QList<RecordElement> elements;
    while (read.query().next())
        elements.append({read.query().value(0).toString(), read.query().value(1).toByteArray(),
                         read.query().value(2).toByteArray(), qsizetype(read.query().value(3).toLongLong())});
    // A key with no rows gives an empty list; an empty optional means that the read failed.
    return elements;
}

// Each entry comes back with its row position, which may have gaps. Handing that position back in
// a change addresses the same row again.
std::optional<QList<RecordEntry>> RecordDatabase::readEntries(const QString &key, const QString &element,
                                                              QString *error) const
{
    if (!ensureElementTables(error))
        return std::nullopt;
    ElementStatement read(m_connection, QStringLiteral("SELECT position, id, value FROM record_entries WHERE key = ? "
                                                       "AND element = ? ORDER BY position"));
    if (!read.run({key, element}, error))
        return std::nullopt;
    QList<RecordEntry> entries;
    while (read.query().next())
        entries.append({qsizetype(read.query().value(0).toLongLong()), read.query().value(1).toString(),
                        read.query().value(2).toByteArray()});
    return entries;
}

bool RecordDatabase::changeElements(const QString &key, const RecordElementsChange &change, QString *error)
{
    if (!ensureElementTables(error))
        return false;
    return inTransaction([&](QString *problem) { return changeElementsNow(key, change, problem); }, error);
}

// Expects the caller to hold the transaction: it stops at the first failing statement and leaves
// the undoing of earlier ones to the rollback. A null head or digest means "leave as stored",
// which is different from an empty one.
bool RecordDatabase::changeElementsNow(const QString &key, const RecordElementsChange &change, QString *error)
{
    ElementStatement insert(m_connection, QStringLiteral("INSERT OR IGNORE INTO record_elements "
                                                  "(key, id, position, head, digest, entries) VALUES (?, ?, ?, ?, '', 0)"));
    ElementStatement place(m_connection, QStringLiteral("UPDATE record_elements SET position = ? WHERE key = ? AND id = ?"));
    ElementStatement head(m_connection, QStringLiteral("UPDATE record_elements SET head = ? WHERE key = ? AND id = ?"));
    ElementStatement digest(m_connection, QStringLiteral("UPDATE record_elements SET digest = ? WHERE key = ? AND id = ?"));
    ElementStatement count(m_connection, QStringLiteral("UPDATE record_elements SET entries = (SELECT COUNT(*) FROM "
                                                        "record_entries WHERE key = ? AND element = ?) "
                                                        "WHERE key = ? AND id = ?"));
    for (const RecordElementChange &element : change.changed) {
        // Makes the row if the id is new and does nothing if it exists; the updates below then
        // serve both cases. The empty digest and the count of 0 are only starting values for a new
        // row.
        if (!element.head.isNull() && !insert.run({key, element.id, element.position, element.head}, error))
            return false;
        if (!place.run({element.position, key, element.id}, error)
            || (!element.head.isNull() && !head.run({element.head, key, element.id}, error))
            || (!element.digest.isNull() && !digest.run({element.digest, key, element.id}, error)))
            return false;
        // Without entry changes the stored count still holds, so neither the entries nor the count
        // are touched.
        if (!element.entriesChanged)
            continue;
        // The count is taken from the rows themselves, and so has to follow the entry changes.
        if (!changeEntriesNow(key, element, error) || !count.run({key, element.id, key, element.id}, error))
            return false;
    }
    // Removal comes after the changes, so an id named in both lists ends up removed. The tables
    // have no foreign key between them, so the entries need a delete of their own.
    ElementStatement removeElement(m_connection, QStringLiteral("DELETE FROM record_elements WHERE key = ? AND id = ?"));
    ElementStatement removeEntries(m_connection, QStringLiteral("DELETE FROM record_entries WHERE key = ? AND element = ?"));
    for (const QString &id : change.removed) {
        if (!removeElement.run({key, id}, error) || !removeEntries.run({key, id}, error))
            return false;
    }
    return true;
}

// Works in three steps: write the given entries, delete the named ones, then, if a kept list is
// given, delete whatever it does not name. A position of 0 or more addresses a row; a negative one
// means that the entry is known by its id alone.
bool RecordDatabase::changeEntriesNow(const QString &key, const RecordElementChange &element, QString *error)
{
    // Each entry to its own row: where it was read (its position), else the row of its id, else a
    // new row after the last; never another entry's.
    ElementStatement atRow(m_connection, QStringLiteral("INSERT OR REPLACE INTO record_entries (key, element, position, id, "
                                                        "value) VALUES (?, ?, ?, ?, ?)"));
    ElementStatement ofID(m_connection, QStringLiteral("UPDATE record_entries SET value = ? WHERE key = ? AND element = ? "
                                                       "AND id = ?"));
    // MAX over no rows is null, so the first entry of an element gets -1 + 1 = 0. With rows at 0,
    // 1 and 5 the next entry gets 6: gaps are not filled.
    ElementStatement after(m_connection, QStringLiteral("INSERT INTO record_entries (key, element, position, id, value) "
                                                        "SELECT ?, ?, COALESCE(MAX(position), -1) + 1, ?, ? FROM "
                                                        "record_entries WHERE key = ? AND element = ?"));
    for (const RecordEntry &entry : element.entries) {
        if (entry.position >= 0) {
            if (!atRow.run({key, element.id, entry.position, entry.id, entry.value}, error))
                return false;
            continue;
        }
        if (!ofID.run({entry.value, key, element.id, entry.id}, error))
            return false;
        // No row touched means that the id is new to this element, and only then is a row added.
        // The values for the SELECT list come first, those for its WHERE after them.
        if (ofID.query().numRowsAffected() <= 0 && !after.run({key, element.id, entry.id, entry.value, key, element.id}, error))
            return false;
    }
    ElementStatement removeAt(m_connection, QStringLiteral("DELETE FROM record_entries WHERE key = ? AND element = ? AND "
                                                           "position = ?"));
    ElementStatement removeID(m_connection, QStringLiteral("DELETE FROM record_entries WHERE key = ? AND element = ? AND "
                                                           "id = ?"));
    const auto remove = [&](const RecordEntry &entry) {
        return entry.position >= 0 ? removeAt.run({key, element.id, entry.position}, error)
                                   : removeID.run({key, element.id, entry.id}, error);
    };
    for (const RecordEntry &entry : element.removedEntries)
        if (!remove(entry))
            return false;
    // No kept list means no pruning, whereas an empty one removes all entries of the element. An
    // entry written above survives only if the list names it too.
    if (!element.keptEntries)
        return true;
    QSet<qsizetype> keptPositions;
    QSet<QString> keptIDs;
    for (const RecordEntry &entry : *element.keptEntries) {
        if (entry.position >= 0)
            keptPositions.insert(entry.position);
        else
            keptIDs.insert(entry.id);
    }
    // Rows to delete are collected first and deleted after finish(), so the table does not change
    // under a query that is still reading it.
    ElementStatement rows(m_connection, QStringLiteral("SELECT position, id FROM record_entries WHERE key = ? AND "
                                                       "element = ?"));
    if (!rows.run({key, element.id}, error))
        return false;
    QList<RecordEntry> gone;
    while (rows.query().next()) {
        const qsizetype position = rows.query().value(0).toLongLong();
        const QString id = rows.query().value(1).toString();
        // A row stays if either its position or its id is kept. Rows that go are deleted by
        // position, so another row with the same id is not hit.
        if (!keptPositions.contains(position) && !keptIDs.contains(id))
            gone.append({position, id, {}});
    }
    rows.query().finish();
    for (const RecordEntry &entry : std::as_const(gone))
        if (!remove(entry))
            return false;
    return true;
}

// Saves `bytes` under the first free key of base, base.2, base.3 and so on, without overwriting an
// earlier copy. If one met on the way holds the same bytes, nothing is written. With A under base
// and B under base.2, saving B changes nothing and saving C makes base.3. `made` receives only
// keys that are written here.
bool RecordDatabase::keepBeside(const QString &base, const QByteArray &bytes, QStringList *made, QString *error)
{
    ElementStatement held(m_connection, QStringLiteral("SELECT value FROM records WHERE key = ?"));
    for (int generation = 1;; ++generation) {
        const QString key = generation == 1 ? base : base + QLatin1Char('.') + QString::number(generation);
        if (!held.run({key}, error))
            return false;
        if (held.query().next()) {
            if (held.query().value(0).toByteArray() == bytes)
                return true;
            held.query().finish();
            continue;
        }
        held.query().finish();
        made->append(key);
        return writeInTransaction(key, bytes, error);
    }
}

// Moves the list of `key` from the earlier tables into elements and entries, all in one
// transaction. With nothing to move, the outcome keeps its initial state and its error stays
// empty; a failure shows in the error text.
RecordDatabase::ElementMove RecordDatabase::moveIntoElements(const QString &key, const RecordElementForm &form)
{
    ElementMove outcome;
    if (!ensureElementTables(&outcome.error))
        return outcome;
    // Most starts find nothing to move: told without a write transaction, which would wait for
    // another process that holds the database.
    ElementStatement earlier(m_connection, QStringLiteral("SELECT 1 FROM records WHERE key = ? UNION ALL "
                                                          "SELECT 1 FROM record_orders WHERE key = ? UNION ALL "
                                                          "SELECT 1 FROM record_parts WHERE key = ? LIMIT 1"));
    if (!earlier.run({key, key, key}, &outcome.error))
        return outcome;
    if (!earlier.query().next())
        return outcome;
    // Ends the read before the transaction below starts.
    earlier.query().finish();
    const auto change = [&](QString *error) {
        // The list as the form before kept it: in parts, an element a piece, or whole.
        std::optional<QList<QByteArray>> pieces = readParts(key, error);
        if (!pieces) {
            // No pieces and no text means that the list was not kept in parts; with a text, the
            // read itself failed.
            if (error && !error->isEmpty())
                return false;
            QString problem;
            // A separate `problem` tells a failed read from a missing record, as both give no
            // value.
            const std::optional<QByteArray> whole = read(key, &problem);
            if (!problem.isEmpty())
                return failElementWith(error, problem);
            if (!whole)
                return true; // nothing to move
            pieces.emplace();
            const QJsonDocument document = QJsonDocument::fromJson(*whole);
            // A record that is not an array is kept aside whole, before its row is deleted below.
            // array() is then empty, so no pieces follow from it.
            if (!document.isArray()) {
                if (!keepBeside(key + QStringLiteral(".unreadable"), *whole, &outcome.keptAside, error))
                    return false;
            }
            // A JSON document holds an object or an array, so any other element is wrapped: 5
            // becomes [5].
            for (const QJsonValue &element : document.array())
                pieces->append(element.isObject() ? QJsonDocument(element.toObject()).toJson(QJsonDocument::Compact)
                                                  : QJsonDocument(QJsonArray{element}).toJson(QJsonDocument::Compact));
        }
        // The earlier rows go first, in this same transaction: the pages they free take the rows
        // written next, so the file grows by what the move adds beyond them rather than by the
        // whole history, and no vacuum has to give a history's worth of pages back afterwards.
        for (const char *table : {"records", "record_parts", "record_orders"}) {
            // A table name cannot be a bound value, so it is put into the text from the fixed list
            // above. The match is on the exact key, which leaves copies under ".unreadable" or
            // ".earlier-build" in place.
            QSqlQuery removal(QSqlDatabase::database(m_connection, false));
            if (!removal.prepare(QStringLiteral("DELETE FROM %1 WHERE key = ?").arg(QLatin1String(table))))
                return failElementWith(error, elementProblemOf(removal.lastError()));
            removal.addBindValue(key);
            if (!removal.exec())
                return failElementWith(error, elementProblemOf(removal.lastError()));
        }
        const std::optional<QList<RecordElement>> held = readElements(key, error);
        if (!held)
            return false;
        QHash<QString, RecordElement> stored;
        for (const RecordElement &element : *held)
            stored.insert(element.id, element);
        // New elements go after those already held: with three held, the first new one gets
        // position 3.
        qsizetype position = held->size();
        QByteArray unreadable("[");
        QJsonArray aside;
        RecordElementsChange moved;
        for (QByteArray &piece : *pieces) {
            // A piece that the form cannot cut is not dropped but collected, as it is, into one
            // JSON array.
            std::optional<RecordElementForm::Cut> cut = form.cut(piece);
            if (!cut) {
                unreadable.append(unreadable.size() > 1 ? "," : "").append(piece);
                continue;
            }
            const auto known = stored.constFind(cut->element.id);
            if (known == stored.cend()) {
                stored.insert(cut->element.id, cut->element);
                // An element not held yet is taken over whole, with its own digest and all its
                // entries. Nothing is written until the loop is done.
                moved.changed.append({cut->element.id, position++, cut->element.head, cut->element.digest, true,
                                      std::move(cut->entries), {}, std::nullopt});
                piece.clear();
                continue;
            }
            // Both hold it: joined by entry id, the newer head kept.
            outcome.joined = true;
            ElementStatement entries(m_connection, QStringLiteral("SELECT id, value FROM record_entries WHERE key = ? AND "
                                                           "element = ? ORDER BY position"));
            if (!entries.run({key, known->id}, error))
                return false;
            QHash<QString, QByteArray> byID;
            QList<QByteArray> values;
            while (entries.query().next()) {
                byID.insert(entries.query().value(0).toString(), entries.query().value(1).toByteArray());
                values.append(entries.query().value(1).toByteArray());
            }
            // Set when something in the earlier piece loses to what is held. The whole piece is
            // then kept aside, so its differing content can still be found.
            bool notTaken = false;
            // Starts with a null head and digest and no entry changes, so whatever the join does
            // not fill in stays as stored.
            RecordElementChange joined{known->id, 0, {}, {}, false, {}, {}, std::nullopt};
            for (RecordEntry &entry : cut->entries) {
                const auto same = byID.constFind(entry.id);
                if (same == byID.cend()) {
                    values.append(entry.value);
                    // After the entries held, each in a row of its own.
                    joined.entries.append({-1, entry.id, entry.value});
                } else if (*same != entry.value) {
                    // The same id with another value: the held value stays.
                    notTaken = true;
                }
            }
            if (cut->element.head != known->head) {
                // Only a strictly later time replaces the held head; equal times leave it. An
                // older head that differs in its time alone is dropped without being kept aside.
                if (updatedAtOf(cut->element.head) > updatedAtOf(known->head))
                    joined.head = cut->element.head;
                else if (!sameButForTime(cut->element.head, known->head))
                    notTaken = true;
            }
            if (notTaken)
                aside.append(QJsonDocument::fromJson(piece).object());
            // readElements() does not return positions, yet changeElementsNow() writes one for
            // each changed element. The current one is read here so that the join does not move
            // the element.
            ElementStatement place(m_connection, QStringLiteral("SELECT position FROM record_elements WHERE key = ? AND id = ?"));
            if (!place.run({key, known->id}, error) || !place.query().next())
                return failElementWith(error, error && !error->isEmpty() ? *error : QStringLiteral("an element went missing"));
            joined.position = place.query().value(0).toLongLong();
            // The digest covers the held values in row order and then the new ones, which is the
            // order the rows will have once the new entries are appended.
            if (!joined.entries.isEmpty()) {
                joined.entriesChanged = true;
                joined.digest = form.digest(values);
            }
            moved.changed.append(std::move(joined));
            piece.clear();
        }
        // Writes the whole batch through the method that assumes a transaction, as one is already
        // running.
        if (!changeElementsNow(key, moved, error))
            return false;
        // A size above 1 means that something was added after the opening bracket. Two pieces a
        // and b give [a,b].
        if (unreadable.size() > 1
            && !keepBeside(key + QStringLiteral(".unreadable"), unreadable.append(']'), &outcome.keptAside, error))
            return false;
        if (!aside.isEmpty()
            && !keepBeside(key + QStringLiteral(".earlier-build"), QJsonDocument(aside).toJson(QJsonDocument::Compact),
                           &outcome.keptAside, error))
            return false;
        // Set only once everything is written, so a run that found nothing to move also succeeds
        // but leaves this false.
        outcome.moved = true;
        return true;
    };
    // The lambda fills in the outcome as it goes. After a failed transaction those changes no
    // longer hold in the database, so the flags and the list of copies are reset and just the
    // error remains.
    if (!inTransaction(change, &outcome.error)) {
        outcome.moved = false;
        outcome.joined = false;
        outcome.keptAside.clear();
    }
    return outcome;
}

} // namespace platform

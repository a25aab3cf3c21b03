/*
 * Stores keyed byte values in SQLite through Qt SQL, either as a single row or as a list with one
 * row for each element and a separate row holding their order. A key has one form at a time: a
 * write in either form removes the other's rows in the same transaction, and reading tries the
 * single row first, then joins the elements into a JSON array. Opening comes first: it checks the
 * files, sets their modes, connects, switches on the write-ahead log and creates the tables. Until
 * it has succeeded, reads and transactions are refused. Statements find their connection by a name
 * kept in the object, and failures travel back as a bool or an empty optional with a reason text.
 */
#include "platform/RecordDatabase.h"

#include "platform/FileSystem.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QSqlDatabase connectionNamed(const QString &name)
{
    // The false keeps the lookup from opening a closed connection as a side effect; opening is
    // left to open().
    return QSqlDatabase::database(name, false);
}

QString reasonOf(const QSqlError &error)
{
    // The database's own message is preferred; the longer combined text serves only when the
    // driver supplied none.
    const QString database = error.databaseText().trimmed();
    return database.isEmpty() ? error.text().trimmed() : database;
}

// Returns false so that a caller can set the reason and leave in one statement; callers that
// return an optional ignore the result. A null `error` means that the caller does not want the
// reason.
bool failRecordWith(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Runs a prepared statement with its values bound in order; false with the reason.
bool runRecordStatement(QSqlQuery &query, const QString &statement, const QVariantList &values, QString *error)
{
    if (!query.prepare(statement))
        return failRecordWith(error, reasonOf(query.lastError()));
    // Values fill the `?` marks by position, so the list must follow the order of the marks in the
    // statement.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return failRecordWith(error, reasonOf(query.lastError()));
    return true;
}

// Ids `a` and `b` become `["a","b"]`. JSON quoting keeps an id with a comma or a quote in one
// piece when readParts() parses the list again.
QByteArray idsAsJson(const QStringList &ids)
{
    return QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact);
}

// Why the records may not be kept at `path` (a link, a folder, a device, another user's file): SQLite
// would follow a link, and setting the mode would change its target. Empty when it is a regular file
// of ours, or absent.
QString notOursAt(const QString &path)
{
    struct stat status{};
    // lstat describes a link itself, where stat would describe its target and the link test below
    // could never match. An absent file is acceptable, since open() creates the database; another
    // failure, such as a folder that may not be searched, is reported as a problem.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? QString() : QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    // QFileInfo::exists follows the link, so false here means that its target is missing.
    if (S_ISLNK(status.st_mode))
        return QFileInfo::exists(path) ? QStringLiteral("%1 is a link, and Quillmere keeps its records only in a file of its own")
                                             .arg(path)
                                       : QStringLiteral("%1 is a link to nothing").arg(path);
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is a folder").arg(path);
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("%1 is not a regular file").arg(path);
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(path);
    return {};
}

// Makes a regular file of ours 0600 through its own descriptor, so that no link is followed.
void makeOwnFilePrivate(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps it from waiting for a writer
    // if the name is a pipe. Reading is enough, because fchmod needs ownership and not write
    // access.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // One we may not even read: checked again, it is changed by its name only if it still is ours.
        if (errno == EACCES && notOursAt(path).isEmpty())
            ::chmod(name.constData(), 0600);
        // Other failures end here silently, among them a log file that does not exist yet.
        return;
    }
    struct stat status{};
    // Type and owner are asked of the descriptor again, since the name may have come to mean
    // another file after notOursAt() looked at it.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
        ::fchmod(fd, 0600);
    ::close(fd);
}

} // namespace

RecordDatabase::RecordDatabase(QString path)
    : m_path(std::move(path))
{
    // Qt keeps connections in one table for the whole process, keyed by name. The counter gives
    // the first object `records-0` and the next `records-1`, so two objects on the same path still
    // have separate connections. Relaxed order is enough, as only the uniqueness of the number
    // matters.
    static QAtomicInt connections;
    m_connection = QStringLiteral("records-%1").arg(connections.fetchAndAddRelaxed(1));
}

RecordDatabase::~RecordDatabase()
{
    // open() may never have been called, in which case there is no connection to remove. The
    // handle used for close() is a temporary that is gone by the next statement: Qt wants no
    // handle left when a connection is removed.
    if (QSqlDatabase::contains(m_connection)) {
        connectionNamed(m_connection).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool RecordDatabase::open(QString *error)
{
    // Nothing that is not a file of ours is opened, made private or written through.
    for (const char *suffix : {"", "-wal", "-shm"}) {
        // The empty suffix checks the database file itself, the other two its log and shared
        // memory files. This comes before the folder and the file are touched, so a refusal leaves
        // them as they were.
        if (const QString problem = notOursAt(m_path + QLatin1String(suffix)); !problem.isEmpty())
            return failRecordWith(error, problem);
    }
    const QFileInfo file(m_path);
    QString problem;
    if (!FileSystem::makePrivateDirectory(file.absolutePath(), &problem))
        return failRecordWith(error, problem);
    // Created 0600 before SQLite writes a byte: its log files take the database's mode.
    if (!file.exists() && !FileSystem::createFile(m_path, {}, 0600, &problem))
        return failRecordWith(error, problem);
    makeOwnFilePrivate(m_path);

    // A connection an earlier attempt left (the disk was full, say) is made afresh.
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!database.isValid())
        return failRecordWith(error, QStringLiteral("the SQLite driver of Qt is not installed"));
    database.setDatabaseName(m_path);
    // The timeout is in milliseconds: a statement that meets another connection's lock waits up to
    // five seconds before it fails as busy.
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!database.open())
        return failRecordWith(error, reasonOf(database.lastError()));
    // Set as soon as SQLite has the file, and taken back by both failures below, so a
    // half-prepared database refuses reads and transactions. execute() does not look at this flag,
    // which lets the setup statements run.
    m_open = true;
    // A new database gives pages back as it goes (one made before keeps its form until it is
    // vacuumed once, see giveBackFreePages).
    execute(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL"), nullptr);
    QSqlQuery mode(database);
    if (!mode.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !mode.next()
        || mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        const QString reason = mode.lastError().isValid() ? reasonOf(mode.lastError())
                                                          : QStringLiteral("the write-ahead log could not be turned on");
        m_open = false;
        return failRecordWith(error, QStringLiteral("%1: %2").arg(m_path, reason));
    }
    // Every commit on disk before it returns; the log cut back after a long history's rewrite.
    const bool ready = execute(QStringLiteral("PRAGMA synchronous=FULL"), error)
        && execute(QStringLiteral("PRAGMA journal_size_limit=8388608"), error)
        && execute(QStringLiteral("CREATE TABLE IF NOT EXISTS records ("
                                  "key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)"), error)
        && execute(QStringLiteral("CREATE TABLE IF NOT EXISTS record_parts ("
                                  "key TEXT NOT NULL, id TEXT NOT NULL, value BLOB NOT NULL, PRIMARY KEY (key, id))"), error)
        && execute(QStringLiteral("CREATE TABLE IF NOT EXISTS record_orders ("
                                  "key TEXT PRIMARY KEY NOT NULL, ids BLOB NOT NULL)"), error);
    // The chain stops at its first failure, so `error` holds that statement's reason. The tables
    // are created only if missing, so opening an existing database keeps its rows.
    if (!ready) {
        m_open = false;
        return false;
    }
    // The write-ahead log's files are made as the database is used: they take its mode, checked once.
    for (const char *suffix : {"-wal", "-shm"})
        makeOwnFilePrivate(m_path + QLatin1String(suffix));
    return true;
}

// For statements without values or rows to read. It does not check m_open, so callers outside
// open() do that first where it matters.
bool RecordDatabase::execute(const QString &statement, QString *error)
{
    QSqlQuery query(connectionNamed(m_connection));
    if (!query.exec(statement))
        return failRecordWith(error, reasonOf(query.lastError()));
    return true;
}

// An absent key and a failure both give no value; they differ in that `error` is left untouched
// for an absent key. A caller that must tell them apart passes an empty string and looks at it
// afterwards.
std::optional<QByteArray> RecordDatabase::read(const QString &key, QString *error) const
{
    if (!m_open) {
        failRecordWith(error, QStringLiteral("the records database is not open"));
        return std::nullopt;
    }
    const QSqlDatabase database = connectionNamed(m_connection);
    QSqlQuery whole(database);
    if (!runRecordStatement(whole, QStringLiteral("SELECT value FROM records WHERE key = ?"), {key}, error))
        return std::nullopt;
    if (whole.next())
        return whole.value(0).toByteArray();

    std::optional<QList<QByteArray>> parts = readParts(key, error);
    if (!parts)
        return std::nullopt;
    QByteArray array("[");
    for (QByteArray &part : *parts) {
        // The size is 1 while only the bracket is there, so the first element gets no comma.
        // Elements `{"n":1}` and `{"n":2}` give `[{"n":1},{"n":2}]`, and a list kept with no
        // elements gives `[]`.
        if (array.size() > 1)
            array.append(',');
        // Taking each element out of the list releases its bytes once appended, so the list
        // shrinks while the array grows.
        array.append(std::exchange(part, {}));
    }
    array.append(']');
    return array;
}

// The row in record_orders decides whether a key is kept in parts: without it the result is none
// and `error` stays untouched, while an empty order is a valid empty list.
std::optional<QList<QByteArray>> RecordDatabase::readParts(const QString &key, QString *error) const
{
    if (!m_open) {
        failRecordWith(error, QStringLiteral("the records database is not open"));
        return std::nullopt;
    }
    const QSqlDatabase database = connectionNamed(m_connection);
    QSqlQuery order(database);
    if (!runRecordStatement(order, QStringLiteral("SELECT ids FROM record_orders WHERE key = ?"), {key}, error)
        || !order.next())
        return std::nullopt;
    QStringList ids;
    for (const QJsonValue &id : QJsonDocument::fromJson(order.value(0).toByteArray()).array())
        ids.append(id.toString());
    QSqlQuery held(database);
    if (!runRecordStatement(held, QStringLiteral("SELECT id FROM record_parts WHERE key = ?"), {key}, error))
        return std::nullopt;
    // Rows that the order does not name are added at the end instead of being lost, and named ids
    // without a row are skipped below. With the order `["a","b"]` and rows for `a` and `c`, the
    // result is the values of `a` and `c`.
    QSet<QString> named(ids.cbegin(), ids.cend());
    while (held.next()) {
        if (!named.contains(held.value(0).toString()))
            ids.append(held.value(0).toString());
    }
    // One element at a time: a long history is never held twice.
    QList<QByteArray> parts;
    parts.reserve(ids.size());
    QSqlQuery part(database);
    part.setForwardOnly(true);
    if (!part.prepare(QStringLiteral("SELECT value FROM record_parts WHERE key = ? AND id = ?"))) {
        failRecordWith(error, reasonOf(part.lastError()));
        return std::nullopt;
    }
    for (const QString &id : std::as_const(ids)) {
        part.addBindValue(key);
        part.addBindValue(id);
        if (!part.exec()) {
            failRecordWith(error, reasonOf(part.lastError()));
            return std::nullopt;
        }
        if (part.next())
            parts.append(part.value(0).toByteArray());
        // Resets the statement before its next run; exec() starts the binding positions over, so
        // the next two values fill the same two marks.
        part.finish();
    }
    return parts;
}

// Transactions do not nest: a `change` that calls write() or writeParts() fails at the inner
// BEGIN, so it must use writeInTransaction() instead. IMMEDIATE takes the write lock at the start,
// so a busy database is reported before `change` has run. A failed COMMIT is rolled back like a
// failed change.
bool RecordDatabase::inTransaction(const std::function<bool(QString *error)> &change, QString *error)
{
    if (!m_open)
        return failRecordWith(error, QStringLiteral("the records database could not be opened"));
    if (!execute(QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    if (change(error) && execute(QStringLiteral("COMMIT"), error))
        return true;
    // SQLite may have rolled back already (a full disk does): the reason is the change's.
    execute(QStringLiteral("ROLLBACK"), nullptr);
    return false;
}

bool RecordDatabase::write(const QString &key, const QByteArray &bytes, QString *error)
{
    return inTransaction([&](QString *problem) { return writeInTransaction(key, bytes, problem); }, error);
}

bool RecordDatabase::writeInTransaction(const QString &key, const QByteArray &bytes, QString *error)
{
    QSqlQuery query(connectionNamed(m_connection));
    // A null QByteArray would be bound as SQL NULL, which the NOT NULL column refuses; an empty
    // one is stored as an empty value.
    return runRecordStatement(query, QStringLiteral("INSERT OR REPLACE INTO records (key, value) VALUES (?, ?)"),
                              {key, bytes.isNull() ? QByteArray("") : bytes}, error)
        && runRecordStatement(query, QStringLiteral("DELETE FROM record_parts WHERE key = ?"), {key}, error)
        && runRecordStatement(query, QStringLiteral("DELETE FROM record_orders WHERE key = ?"), {key}, error);
}

bool RecordDatabase::writeParts(const QString &key, const QList<RecordPart> &parts, const QSet<QString> &owed,
                                QString *error)
{
    return inTransaction([&](QString *problem) { return writePartsNow(key, parts, owed, problem); }, error);
}

// Must run inside a transaction, as rows, order and removals are separate statements. With rows
// `a`, `b`, `c` held, and parts `b` without bytes and `d` with bytes, nothing owed: `b` keeps its
// row, `d` is written, `a` and `c` are deleted, and the order becomes `["b","d"]`.
bool RecordDatabase::writePartsNow(const QString &key, const QList<RecordPart> &parts, const QSet<QString> &owed,
                                   QString *error)
{
    const QSqlDatabase database = connectionNamed(m_connection);
    QSqlQuery query(database);
    if (!runRecordStatement(query, QStringLiteral("SELECT id FROM record_parts WHERE key = ?"), {key}, error))
        return false;
    QSet<QString> held;
    while (query.next())
        held.insert(query.value(0).toString());

    QSqlQuery upsert(database);
    if (!upsert.prepare(QStringLiteral("INSERT OR REPLACE INTO record_parts (key, id, value) VALUES (?, ?, ?)")))
        return failRecordWith(error, reasonOf(upsert.lastError()));
    QStringList order;
    order.reserve(parts.size());
    for (const RecordPart &part : parts) {
        order.append(part.id);
        QByteArray json = part.json;
        // `code` is called only where its bytes are needed, so unchanged elements cost no
        // encoding.
        if (json.isNull() && (owed.contains(part.id) || !held.contains(part.id)) && part.code)
            json = part.code();
        // Still null means that the row already held stands, or that there is nothing to store.
        // The id remains in the order either way, and readParts() passes over an id without a row.
        if (json.isNull())
            continue;
        upsert.addBindValue(key);
        upsert.addBindValue(part.id);
        upsert.addBindValue(json);
        if (!upsert.exec())
            return failRecordWith(error, reasonOf(upsert.lastError()));
    }
    const QSet<QString> named(order.cbegin(), order.cend());
    QSqlQuery removal(database);
    if (!removal.prepare(QStringLiteral("DELETE FROM record_parts WHERE key = ? AND id = ?")))
        return failRecordWith(error, reasonOf(removal.lastError()));
    for (const QString &id : std::as_const(held)) {
        if (named.contains(id))
            continue;
        removal.addBindValue(key);
        removal.addBindValue(id);
        if (!removal.exec())
            return failRecordWith(error, reasonOf(removal.lastError()));
    }
    // The single row goes last but is essential: read() looks there first and would keep returning
    // the old value.
    return runRecordStatement(query, QStringLiteral("INSERT OR REPLACE INTO record_orders (key, ids) VALUES (?, ?)"),
                              {key, idsAsJson(order)}, error)
        && runRecordStatement(query, QStringLiteral("DELETE FROM records WHERE key = ?"), {key}, error);
}

// Call it outside a transaction, since both BEGIN and VACUUM fail within one.
bool RecordDatabase::giveBackFreePages(QString *error)
{
    if (!m_open)
        return failRecordWith(error, QStringLiteral("the records database is not open"));
    QSqlQuery query(connectionNamed(m_connection));
    const auto number = [&query](const QString &statement) -> qint64 {
        return query.exec(statement) && query.next() ? query.value(0).toLongLong() : -1;
    };
    const qint64 free = number(QStringLiteral("PRAGMA freelist_count"));
    const qint64 pages = number(QStringLiteral("PRAGMA page_count"));
    query.finish();
    // Of 1000 pages, 249 free ones give 996 and are left alone, while 250 give 1000 and are given
    // back. Counts that could not be read also end here, with nothing changed.
    if (free < 0 || pages <= 0 || free * 4 < pages)
        return true;
    // Incremental where the database was made so; else vacuumed once, which makes it so.
    if (number(QStringLiteral("PRAGMA auto_vacuum")) == 2) {
        query.finish();
        // The statement frees a page a step, and Qt SQL steps a statement without columns once:
        // run once a page, in one transaction.
        return inTransaction(
            [&](QString *problem) {
                QSqlQuery step(connectionNamed(m_connection));
                if (!step.prepare(QStringLiteral("PRAGMA incremental_vacuum(1)")))
                    return failRecordWith(problem, reasonOf(step.lastError()));
                // The count was taken before the transaction began; a step that finds no free page
                // left does nothing.
                for (qint64 page = 0; page < free; ++page) {
                    if (!step.exec())
                        return failRecordWith(problem, reasonOf(step.lastError()));
                }
                return true;
            },
            error);
    }
    query.finish();
    return execute(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL"), error) && execute(QStringLiteral("VACUUM"), error);
}

void RecordDatabase::limitGrowthForTesting(int pages)
{
    QSqlQuery query(connectionNamed(m_connection));
    qint64 limit = 4294967294;
    // With 12 pages in the file and `pages` at 3, the limit becomes 15, and a write needing a
    // sixteenth fails as on a full disk. Zero allows no growth, though free pages within the file
    // can still be used.
    if (pages >= 0 && query.exec(QStringLiteral("PRAGMA page_count")) && query.next())
        limit = query.value(0).toLongLong() + pages;
    execute(QStringLiteral("PRAGMA max_page_count = %1").arg(limit), nullptr);
}

} // namespace platform

#include "platform/Preferences.h"

#include "platform/EarlierRecords.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/SerialWriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// A record at most this large is kept in memory as last written or read, so that reading it again
// (on the UI thread, say) never waits for the writer; longer ones (a history) are read from the
// database.
constexpr qsizetype knownRecordLimit = 256 * 1024;

// Qt SQL closes every connection in an exit routine of its own, registered when its drivers are
// first looked at, and the application runs its exit routines the last registered first: Qt SQL's
// is registered before any of ours, so that ours run first, under no write still made.
void touchQtSqlFirst()
{
    QSqlDatabase::drivers();
    QSqlDatabase::contains(QString());
    // What Qt SQL keeps for the whole process (its connections, the empty database and query a
    // write starts from), made here first, goes after every store at the process's exit too.
    [[maybe_unused]] const QSqlDatabase none;
    [[maybe_unused]] const QSqlQuery nothing;
}

// Every store with a database, whatever holds it (a tool's own, a test's): each one's database is
// closed on its own thread as the application ends, before Qt SQL's connections go, and it reopens
// should it be written to after that. Never destroyed: a store the process's exit destroys finds it.
struct LiveStores
{
    QMutex mutex;
    QList<Preferences *> stores;
};

LiveStores &liveStores()
{
    static LiveStores *const stores = [] {
        auto *made = new LiveStores;
        touchQtSqlFirst();
        qAddPostRoutine([] {
            QMutexLocker locker(&liveStores().mutex);
            for (Preferences *store : std::as_const(liveStores().stores))
                store->closeDatabase();
        });
        return made;
    }();
    return *stores;
}

std::unique_ptr<Preferences> &standardStore()
{
    static std::unique_ptr<Preferences> store = [] {
        liveStores();
        touchQtSqlFirst();
        // Closed by the program once its window is gone (closeStandard()), else with the
        // application, while the database driver and the threads still exist; a store asked for
        // after that (by a worker the application waits for as it ends) is closed as the process
        // exits.
        qAddPostRoutine([] { standardStore().reset(); });
        return std::unique_ptr<Preferences>();
    }();
    return store;
}

} // namespace

Preferences::Preferences(std::unique_ptr<QSettings> settings, QString databasePath)
    : m_settings(std::move(settings))
    , m_databasePath(std::move(databasePath))
{
    if (m_databasePath.isEmpty())
        return;
    m_recordWriter = std::make_unique<SerialWriter>();
    m_recordReader = std::make_unique<SerialWriter>();
    {
        QMutexLocker locker(&liveStores().mutex);
        liveStores().stores.append(this);
    }
    // First of the writer's work: every read and write of a record comes after the move.
    m_recordWriter->post([this] { openDatabase(); });
}

Preferences::~Preferences()
{
    if (!m_recordWriter)
        return;
    {
        QMutexLocker locker(&liveStores().mutex);
        liveStores().stores.removeOne(this);
    }
    closeDatabase();
}

void Preferences::closeDatabase()
{
    if (!m_recordWriter)
        return;
    m_recordWriter->flush();
    // Each connection is closed on the thread that opened it.
    m_recordReader->run([this] { m_readDatabase.reset(); });
    m_recordWriter->run([this] { m_database.reset(); });
}

std::unique_ptr<Preferences> Preferences::makeInMemory()
{
    return std::unique_ptr<Preferences>(new Preferences(nullptr));
}

std::unique_ptr<Preferences> Preferences::makeOverlay(const Preferences &base)
{
    std::unique_ptr<Preferences> overlay(new Preferences(nullptr));
    overlay->m_base = &base;
    return overlay;
}

std::optional<QVariant> Preferences::overlaid(const QString &key) const
{
    // Called with the mutex held.
    if (!m_base || m_memory.contains(key))
        return std::nullopt;
    if (m_removed.contains(key))
        return QVariant();
    const auto read = m_readFromBase.constFind(key);
    if (read != m_readFromBase.cend())
        return *read;
    const QVariant value = m_base->record(key);
    m_readFromBase.insert(key, value);
    return value;
}

QVariantMap Preferences::changes() const
{
    QMutexLocker locker(&m_mutex);
    QVariantMap changed;
    for (auto it = m_memory.cbegin(); it != m_memory.cend(); ++it) {
        const auto read = m_readFromBase.constFind(it.key());
        if (read == m_readFromBase.cend() || *read != it.value())
            changed.insert(it.key(), it.value());
    }
    for (const QString &key : m_removed) {
        if (m_readFromBase.value(key).isValid())
            changed.insert(key, QVariant());
    }
    return changed;
}

void Preferences::applyChanges(const QVariantMap &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (!it.value().isValid())
            remove(it.key());
        else if (it.value().typeId() == QMetaType::QByteArray)
            setRecord(it.key(), it.value());
        else
            setValue(it.key(), it.value());
    }
}

std::unique_ptr<Preferences> Preferences::makeUserDefaults()
{
#ifdef Q_OS_MACOS
    return std::unique_ptr<Preferences>(new Preferences(std::make_unique<QSettings>()));
#else
    return makeFileBacked(QSettings().fileName(), Paths::applicationSupport());
#endif
}

std::unique_ptr<Preferences> Preferences::makeFileBacked(const QString &path, const QString &dataFolder)
{
    // Created 0600 before the settings write a byte; the settings replace the file keeping its
    // mode. One an earlier build left readable to others is made private.
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    else if (FileSystem::makePrivateDirectory(QFileInfo(path).absolutePath()))
        FileSystem::createFile(path, {}, 0600);
    return std::unique_ptr<Preferences>(new Preferences(std::make_unique<QSettings>(path, QSettings::IniFormat),
                                                        dataFolder + QLatin1Char('/') + databaseName()));
}

void Preferences::openDatabase()
{
    if (m_database && m_database->isOpen())
        return;
    if (!m_database)
        m_database = std::make_unique<RecordDatabase>(m_databasePath);
    const bool opened = m_database->open(&m_openProblem);
    // Tried again with every write while it fails; what earlier builds kept is read once for it.
    if (!opened && std::exchange(m_reportedOpenProblem, m_openProblem) == m_openProblem)
        return;
    // What earlier builds kept comes in whole, or stays where it is and is read from there.
    QSettings settings(m_settings->fileName(), QSettings::IniFormat);
    EarlierRecords earlier = EarlierRecords::read(
        settings, QFileInfo(m_databasePath).absolutePath() + QLatin1Char('/') + earlierRecordsFolderName());
    const EarlierRecords::Outcome outcome = earlier.isEmpty() ? EarlierRecords::Outcome{} : earlier.moveInto(*m_database, settings);
    if (!opened) {
        QMutexLocker locker(&m_writerStateMutex);
        m_unmoved = outcome.values;
        locker.unlock();
        report({RecordEvent::Kind::NotSaved, {}, m_openProblem});
        return;
    }
    m_reportedOpenProblem.clear();
    if (earlier.isEmpty()) {
        earlier.removeEmptyFolder();
        m_readable.storeRelease(true);
        return;
    }
    if (!outcome.moved) {
        QMutexLocker locker(&m_writerStateMutex);
        m_unmoved = outcome.values;
        locker.unlock();
        report({RecordEvent::Kind::NotSaved, {}, outcome.error});
        return;
    }
    {
        QMutexLocker locker(&m_writerStateMutex);
        m_unmoved.clear();
    }
    m_readable.storeRelease(true);
    if (!outcome.merged.isEmpty() || !outcome.keptAside.isEmpty())
        report({RecordEvent::Kind::EarlierJoined, {}, m_databasePath, outcome.merged, outcome.keptAside});
}

Preferences &Preferences::standard()
{
    auto &store = standardStore();
    if (!store)
        store = makeUserDefaults();
    return *store;
}

void Preferences::closeStandard()
{
    standardStore().reset();
}

Preferences *Preferences::standardIfMade()
{
    return standardStore().get();
}

void Preferences::replaceStandardForTesting(std::unique_ptr<Preferences> replacement)
{
    standardStore() = std::move(replacement);
}

QVariant Preferences::value(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    if (const std::optional<QVariant> read = overlaid(key))
        return *read;
    return m_settings ? m_settings->value(key) : m_memory.value(key);
}

bool Preferences::contains(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    if (const std::optional<QVariant> read = overlaid(key))
        return read->isValid();
    return m_settings ? m_settings->contains(key) : m_memory.contains(key);
}

void Preferences::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker locker(&m_mutex);
    if (m_settings)
        m_settings->setValue(key, value);
    else
        m_memory.insert(key, value);
    m_removed.remove(key);
}

void Preferences::remove(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    if (m_settings) {
        m_settings->remove(key);
        return;
    }
    m_memory.remove(key);
    if (m_base) {
        overlaid(key); // what it was, so that changes() knows whether it was there
        m_removed.insert(key);
    }
}

void Preferences::sync()
{
    if (m_recordWriter) {
        m_recordWriter->flush();
        // What could not be written is tried once more.
        QHash<QString, std::function<void()>> failed;
        {
            QMutexLocker locker(&m_mutex);
            failed = m_failedWrites;
        }
        for (auto it = failed.cbegin(); it != failed.cend(); ++it)
            m_recordWriter->schedule(it.key(), it.value());
        m_recordWriter->flush();
    }
    QMutexLocker locker(&m_mutex);
    if (m_settings)
        m_settings->sync();
}

QVariant Preferences::record(const QString &key) const
{
    if (!keepsRecordsInDatabase())
        return value(key);
    quint64 asked = 0;
    std::function<QByteArray()> coding;
    bool written = false;
    {
        QMutexLocker locker(&m_mutex);
        const auto known = m_knownRecords.constFind(key);
        // Null: a coded write or parts, read once written.
        if (known != m_knownRecords.cend() && !known->isNull())
            return *known;
        asked = m_writesAsked.value(key);
        coding = m_codings.value(key);
        written = m_writesFinished.value(key) == asked;
    }
    std::optional<QByteArray> bytes;
    auto *self = const_cast<Preferences *>(this);
    // A record still to be coded for its write reads as that write codes it, coded by the reader,
    // without waiting for the writer (which may be busy with a long history, or a database another
    // program locks).
    if (coding) {
        m_recordReader->run([&coding, &bytes] { bytes = coding(); });
        return QVariant(*bytes);
    }
    // A record with no write under way is read on a connection of its own, beside the writer's.
    bool served = false;
    if (written && m_readable.loadAcquire())
        m_recordReader->run([self, &key, &bytes, &served] { bytes = self->readRecordAside(key, &served); });
    if (!served)
        m_recordWriter->run([self, &key, &bytes] { bytes = self->readRecordNow(key); });
    // Kept, unless a write was asked meanwhile, so that the next read of it waits for no write.
    QMutexLocker locker(&m_mutex);
    if (bytes && bytes->size() <= knownRecordLimit && m_writesAsked.value(key) == asked && !m_knownRecords.contains(key))
        m_knownRecords.insert(key, *bytes);
    return bytes ? QVariant(*bytes) : QVariant();
}

void Preferences::writeAsked(const QString &key, const QByteArray &bytes, quint64 *generation)
{
    // Called with the mutex held.
    *generation = ++m_writesAsked[key];
    m_knownRecords.insert(key, bytes);
    m_codings.remove(key);
}

void Preferences::writeDone(const QString &key, quint64 generation, const QByteArray &written)
{
    QMutexLocker locker(&m_mutex);
    // A write replaced before it started never runs: the one that replaced it finishes both.
    quint64 &finished = m_writesFinished[key];
    finished = std::max(finished, generation);
    if (m_writesAsked.value(key) != generation)
        return;
    m_codings.remove(key);
    if (!written.isNull() && written.size() <= knownRecordLimit)
        m_knownRecords.insert(key, written);
    else
        m_knownRecords.remove(key);
}

std::optional<QList<QByteArray>> Preferences::recordParts(const QString &key) const
{
    if (m_base) {
        {
            QMutexLocker locker(&m_mutex);
            if (m_memory.contains(key) || m_removed.contains(key))
                return std::nullopt;
        }
        return m_base->recordParts(key);
    }
    if (!keepsRecordsInDatabase())
        return std::nullopt;
    {
        QMutexLocker locker(&m_mutex);
        if (m_knownRecords.contains(key))
            return std::nullopt;
    }
    std::optional<QList<QByteArray>> parts;
    auto *self = const_cast<Preferences *>(this);
    m_recordWriter->run([self, &key, &parts] {
        if (self->m_unsaved.contains(key) || self->m_unmoved.contains(key))
            return;
        // A database the disk would not let open at start may open now.
        self->openDatabase();
        QString problem;
        parts = self->m_database->isOpen() ? self->m_database->readParts(key, &problem) : std::nullopt;
        if (!self->m_database->isOpen())
            self->noteUnread(key, self->m_openProblem);
        else if (!parts && !problem.isEmpty())
            self->noteUnread(key, problem);
    });
    return parts;
}

std::optional<QByteArray> Preferences::readRecordAside(const QString &key, bool *served)
{
    {
        QMutexLocker locker(&m_writerStateMutex);
        const auto unsaved = m_unsaved.constFind(key);
        if (unsaved != m_unsaved.cend()) {
            *served = true;
            return *unsaved;
        }
        const auto unmoved = m_unmoved.constFind(key);
        if (unmoved != m_unmoved.cend()) {
            *served = true;
            return *unmoved;
        }
        // What could not be read is said by the writer's read.
        if (m_unread.contains(key))
            return std::nullopt;
    }
    if (!m_readDatabase) {
        auto database = std::make_unique<RecordDatabase>(m_databasePath);
        QString problem;
        if (!database->open(&problem))
            return std::nullopt;
        m_readDatabase = std::move(database);
    }
    QString problem;
    std::optional<QByteArray> bytes = m_readDatabase->read(key, &problem);
    *served = bytes || problem.isEmpty();
    return bytes;
}

std::optional<QByteArray> Preferences::readRecordNow(const QString &key)
{
    const auto unsaved = m_unsaved.constFind(key);
    if (unsaved != m_unsaved.cend())
        return *unsaved;
    const auto unmoved = m_unmoved.constFind(key);
    if (unmoved != m_unmoved.cend())
        return *unmoved;
    openDatabase();
    if (!m_database->isOpen()) {
        noteUnread(key, m_openProblem);
        return std::nullopt;
    }
    QString problem;
    std::optional<QByteArray> bytes = m_database->read(key, &problem);
    if (!bytes && !problem.isEmpty())
        noteUnread(key, problem);
    return bytes;
}

void Preferences::noteUnread(const QString &key, const QString &problem)
{
    // Absent and unreadable read alike to the stores, which then show an empty list; writing that
    // list would remove what could not be read.
    {
        QMutexLocker locker(&m_writerStateMutex);
        m_unread.insert(key, problem);
    }
    report({RecordEvent::Kind::NotRead, key, problem});
}

bool Preferences::refuseUnread(const QString &key)
{
    const auto unread = m_unread.constFind(key);
    if (unread == m_unread.cend())
        return false;
    report({RecordEvent::Kind::NotRead, key, *unread});
    return true;
}

void Preferences::setRecord(const QString &key, const QVariant &value)
{
    if (!keepsRecordsInDatabase() || value.typeId() != QMetaType::QByteArray) {
        setValue(key, value);
        return;
    }
    const QByteArray bytes = value.toByteArray();
    quint64 generation = 0;
    {
        QMutexLocker locker(&m_mutex);
        writeAsked(key, bytes, &generation);
    }
    m_recordWriter->schedule(key, [this, key, bytes, generation] {
        writeWholeNow(key, bytes);
        writeDone(key, generation, bytes);
    });
}

void Preferences::setRecordCoded(const QString &key, std::function<QByteArray()> code)
{
    if (!keepsRecordsInDatabase()) {
        setValue(key, code());
        return;
    }
    quint64 generation = 0;
    {
        QMutexLocker locker(&m_mutex);
        // Null: read once written, or coded by the reader meanwhile.
        writeAsked(key, {}, &generation);
        m_codings.insert(key, code);
    }
    m_recordWriter->schedule(key, [this, key, code = std::move(code), generation] {
        const QByteArray bytes = code();
        writeWholeNow(key, bytes);
        writeDone(key, generation, bytes);
    });
}

void Preferences::setRecordParts(const QString &key, const QList<RecordPart> &parts)
{
    if (!keepsRecordsInDatabase()) {
        QByteArray array("[");
        for (const RecordPart &part : parts) {
            if (array.size() > 1)
                array.append(',');
            array.append(part.json.isNull() && part.code ? part.code() : part.json);
        }
        array.append(']');
        setValue(key, array);
        return;
    }
    quint64 generation = 0;
    {
        QMutexLocker locker(&m_mutex);
        // Null: read once the parts are written.
        writeAsked(key, {}, &generation);
    }
    // Never replaced by a later write before it runs: the later one names as unchanged what this
    // one writes. Read from the database afterwards: a long history is not kept twice.
    m_recordWriter->post([this, key, parts, generation] {
        writePartsNow(key, parts);
        writeDone(key, generation, {});
    });
}

void Preferences::writeWholeNow(const QString &key, const QByteArray &bytes)
{
    if (refuseUnread(key))
        return;
    openDatabase();
    QString problem = m_openProblem;
    const bool saved = m_database->isOpen() && m_database->write(key, bytes, &problem);
    QMutexLocker locker(&m_writerStateMutex);
    if (saved) {
        m_unmoved.remove(key);
        m_unsaved.remove(key);
    } else {
        m_unsaved.insert(key, bytes);
    }
    locker.unlock();
    settle(key, saved, problem, [this, key, bytes] { writeWholeNow(key, bytes); });
}

void Preferences::writePartsNow(const QString &key, const QList<RecordPart> &parts)
{
    if (refuseUnread(key))
        return;
    openDatabase();
    QString problem = m_openProblem;
    QSet<QString> &owed = m_owedParts[key];
    // A list the move could not take is written whole, from what was read of it.
    if (m_unmoved.contains(key)) {
        for (const RecordPart &part : parts)
            owed.insert(part.id);
    }
    const bool saved = m_database->isOpen() && m_database->writeParts(key, parts, owed, &problem);
    if (saved) {
        m_owedParts.remove(key);
        QMutexLocker locker(&m_writerStateMutex);
        m_unmoved.remove(key);
    } else {
        // The database holds these as they were before: the next write of the list writes them
        // even where it names them unchanged.
        for (const RecordPart &part : parts) {
            if (!part.json.isNull())
                owed.insert(part.id);
        }
    }
    settle(key, saved, problem, [this, key, parts] { writePartsNow(key, parts); });
}

void Preferences::settle(const QString &key, bool saved, const QString &problem, std::function<void()> retry)
{
    bool failedBefore = false;
    {
        QMutexLocker locker(&m_mutex);
        failedBefore = m_failedWrites.remove(key) > 0;
        if (!saved)
            m_failedWrites.insert(key, std::move(retry));
    }
    if (!saved)
        report({RecordEvent::Kind::NotSaved, key, problem});
    else if (failedBefore)
        report({RecordEvent::Kind::SavedAgain, key, {}});
}

void Preferences::setRecordObserver(std::function<void(const RecordEvent &)> observer)
{
    // Held while an observer runs: once this returns, the one replaced is never called again.
    QMutexLocker locker(&m_observerMutex);
    m_observer = std::move(observer);
    if (!m_observer)
        return;
    for (const RecordEvent &event : std::exchange(m_unreported, {}))
        m_observer(event);
}

void Preferences::report(const RecordEvent &event)
{
    QMutexLocker locker(&m_observerMutex);
    if (m_observer)
        m_observer(event);
    else
        m_unreported.append(event);
}

void Preferences::limitDatabaseGrowthForTesting(int pages)
{
    if (!m_recordWriter)
        return;
    m_recordWriter->run([this, pages] {
        openDatabase();
        m_database->limitGrowthForTesting(pages);
    });
}

} // namespace platform

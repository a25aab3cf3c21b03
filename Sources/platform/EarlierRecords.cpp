/*
 * Brings records kept in settings and in a folder of files into the records database, then clears
 * the places they came from. read() only gathers: byte arrays from settings, whole files and parts
 * folders by key, unreadable pieces apart, and the paths it took. moveInto() joins those with what
 * the database holds, file before setting, and writes what changed in one transaction. Sources are
 * removed only after the commit and a matching read back, so a move that stops earlier leaves them
 * for another try.
 */
#include "platform/EarlierRecords.h"

#include "platform/FileSystem.h"
#include "platform/RecordDatabase.h"
#include "platform/RecordJoin.h"
#include "platform/StoredData.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QSettings>

namespace platform {
namespace {

// A record file is as large as the history it holds: far below this.
constexpr qint64 earlierRecordLimit = qint64(1) << 32;

const QString earlierPartsSuffix = QStringLiteral(".parts");
const QString earlierUnreadableSuffix = QStringLiteral(".parts.unreadable");
const QString earlierOrderName = QStringLiteral("order.json");

// Shared hook that moveInto() runs between the commit and the read back; while it is unset nothing
// is called.
std::function<void()> &committedStep()
{
    static std::function<void()> step;
    return step;
}

// The file names were the keys with everything but letters, digits, '.', '-' and '_' escaped.
QString keyOfRecordFile(const QString &name)
{
    // The escapes are undone as bytes before the UTF-8 is read, so a character spread over several
    // of them comes together: "%C3%A9" becomes one "é".
    return QString::fromUtf8(QByteArray::fromPercentEncoding(name.toLatin1()));
}

QByteArray compactJson(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// The elements of a list whose elements all are objects with ids; none otherwise.
std::optional<QJsonArray> listWithIDs(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    for (const QJsonValue &element : array) {
        // A value that is no object, or an id that is not a string, reads as an empty string here
        // and refuses the whole list. An empty array has nothing to refuse and passes.
        if (element.toObject().value(QLatin1String("id")).toString().isEmpty())
            return std::nullopt;
    }
    return array;
}

// A parts folder read in its order; a part written after the order (a write stopped there) comes
// after the others. `finished`: whether an order was there to read. A part that is not JSON is set
// aside, never dropped.
QByteArray readPartsFolder(const QString &folder, bool *finished, QList<QByteArray> *unreadable)
{
    QStringList names;
    const std::optional<QByteArray> order =
        FileSystem::readRegularFile(folder + QLatin1Char('/') + earlierOrderName, earlierRecordLimit);
    const QJsonDocument orderDocument = order ? QJsonDocument::fromJson(*order) : QJsonDocument();
    *finished = orderDocument.isArray();
    for (const QJsonValue &name : orderDocument.array())
        names.append(name.toString());
    // With an order of b.json, a.json and a folder that also holds c.json, the names become b, a,
    // c.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        if (name != earlierOrderName && !names.contains(name))
            names.append(name);
    }
    // The array is put together as text, so each part keeps its own bytes; with no usable part the
    // result is "[]".
    QByteArray array("[");
    for (const QString &name : std::as_const(names)) {
        const std::optional<QByteArray> part = FileSystem::readRegularFile(folder + QLatin1Char('/') + name, earlierRecordLimit);
        if (!part)
            continue;
        if (!QJsonDocument::fromJson(*part).isObject()) {
            unreadable->append(*part);
            continue;
        }
        if (array.size() > 1)
            array.append(',');
        array.append(*part);
    }
    array.append(']');
    return array;
}

QDateTime modifiedAt(const QString &path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

} // namespace

EarlierRecords EarlierRecords::read(QSettings &settings, const QString &recordsFolder)
{
    EarlierRecords earlier;
    earlier.m_recordsFolder = recordsFolder;
    for (const QString &key : settings.allKeys()) {
        // Only byte arrays are taken for records; settings of other types are left out here and so
        // are never removed by moveInto().
        const QVariant value = settings.value(key);
        if (value.typeId() == QMetaType::QByteArray)
            earlier.m_fromSettings.insert(key, value.toByteArray());
    }

    const QDir folder(recordsFolder);
    if (!folder.exists())
        return earlier;
    const auto pathOf = [&recordsFolder](const QString &name) { return recordsFolder + QLatin1Char('/') + name; };
    const QStringList names = folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString path = pathOf(name);
        if (name.endsWith(earlierUnreadableSuffix) && QFileInfo(path).isDir()) {
            const QString key = keyOfRecordFile(name.chopped(earlierUnreadableSuffix.size()));
            for (const QString &file : QDir(path).entryList(QDir::Files, QDir::Name)) {
                if (const auto bytes = FileSystem::readRegularFile(path + QLatin1Char('/') + file, earlierRecordLimit))
                    earlier.m_aside.append({StoredData::unreadableKey(key, 1), *bytes});
            }
            earlier.m_takenPaths.append(path);
            continue;
        }
        if (name.endsWith(earlierPartsSuffix) && QFileInfo(path).isDir()) {
            const QString stem = name.chopped(earlierPartsSuffix.size());
            const QString key = keyOfRecordFile(stem);
            bool finished = false;
            QList<QByteArray> unreadable;
            const QByteArray parts = readPartsFolder(path, &finished, &unreadable);
            // The whole file beside it wins while the parts have no order (their first write was
            // stopped), and otherwise where it was written last.
            const QString whole = pathOf(stem);
            // An order written at 10:00 loses to a whole file written at 10:00 or later and beats
            // one from 9:59. When the whole file wins, the parts are not inserted, so the entry
            // made from the file stands.
            const bool wholeWins = QFileInfo(whole).isFile()
                && (!finished || modifiedAt(whole) >= modifiedAt(path + QLatin1Char('/') + earlierOrderName));
            if (!wholeWins)
                earlier.m_fromFiles.insert(key, parts);
            for (const QByteArray &bytes : std::as_const(unreadable))
                earlier.m_aside.append({StoredData::unreadableKey(key, 1), bytes});
            earlier.m_takenPaths.append(path);
            continue;
        }
        // A parts folder's name sorts after its whole file's: it replaces the file where it wins.
        if (!QFileInfo(path).isFile())
            continue;
        const std::optional<QByteArray> bytes = FileSystem::readRegularFile(path, earlierRecordLimit);
        // A file that cannot be read stays where it is.
        if (!bytes)
            continue;
        earlier.m_fromFiles.insert(keyOfRecordFile(name), *bytes);
        // Listed only once its bytes are held, because moveInto() deletes what is listed.
        earlier.m_takenPaths.append(path);
    }
    return earlier;
}

EarlierRecords::Joined EarlierRecords::join(const QByteArray &stored, const QByteArray &incoming)
{
    if (stored == incoming)
        return {stored, false, {}};
    const std::optional<QJsonArray> storedList = listWithIDs(stored);
    const std::optional<QJsonArray> incomingList = listWithIDs(incoming);
    // Without ids on both sides there is nothing to match elements by, so the stored value stays
    // and the incoming one is handed back whole to be kept beside it.
    if (!storedList || !incomingList)
        return {stored, false, {incoming}};
    const RecordJoin::Result joined = RecordJoin::joinByID(*storedList, *incomingList);
    // An unchanged join returns the stored bytes themselves, not a fresh serialisation, so the
    // caller has nothing to rewrite.
    Joined result{joined.changed ? compactJson(joined.joined) : stored, joined.changed, {}};
    if (!joined.aside.isEmpty())
        result.aside.append(compactJson(joined.aside));
    return result;
}

EarlierRecords::Outcome EarlierRecords::moveInto(RecordDatabase &database, QSettings &settings)
{
    Outcome outcome;
    QSet<QString> keys(m_fromFiles.keyBegin(), m_fromFiles.keyEnd());
    keys.unite(QSet<QString>(m_fromSettings.keyBegin(), m_fromSettings.keyEnd()));
    QList<QString> ordered(keys.cbegin(), keys.cend());
    std::sort(ordered.begin(), ordered.end());

    // What this move writes, by key: keepBeside() looks here before it asks the database, and the
    // read back checks exactly these entries.
    QMap<QString, QByteArray> written;
    const auto keepBeside = [&database, &outcome, &written](const QString &base, const QByteArray &bytes,
                                                           QString *error) {
        // Looks for a key that is free or already holds the same bytes. If "chat.earlier-build"
        // holds something else, "chat.earlier-build.2" is tried, then ".3". Finding equal bytes
        // counts as success, so a repeated move adds no second copy.
        for (int generation = 1;; ++generation) {
            const QString key = generation == 1 ? base : base + QLatin1Char('.') + QString::number(generation);
            QString problem;
            const std::optional<QByteArray> held = written.contains(key) ? std::optional(written.value(key))
                                                                         : database.read(key, &problem);
            if (!problem.isEmpty())
                return false;
            if (held == bytes)
                return true;
            if (held)
                continue;
            written.insert(key, bytes);
            outcome.keptAside.append(key);
            return database.writeInTransaction(key, bytes, error);
        }
    };
    // The values are worked out whether or not the database can take them: where it cannot, they
    // are what the records read as until it can.
    const auto change = [&](QString *error) {
        for (const QString &key : std::as_const(ordered)) {
            QString problem;
            std::optional<QByteArray> value = database.isOpen() ? database.read(key, &problem) : std::nullopt;
            if (!problem.isEmpty()) {
                if (error)
                    *error = problem;
                return false;
            }
            const bool wasStored = value.has_value();
            bool changed = false;
            QList<QByteArray> aside;
            // The stored value comes first, then the file's, then the setting's: each later one is
            // joined into what stands so far.
            for (const QMap<QString, QByteArray> *source : {&m_fromFiles, &m_fromSettings}) {
                const auto incoming = source->constFind(key);
                if (incoming == source->cend())
                    continue;
                if (!value) {
                    value = *incoming;
                    changed = true;
                    continue;
                }
                Joined joined = join(*value, *incoming);
                if (joined.changed || !joined.aside.isEmpty()) {
                    // A file and a setting that join with no leftovers, where nothing was stored,
                    // are not reported as merged; a key with stored data or leftovers is, and once
                    // only though both sources may touch it.
                    if ((wasStored || !joined.aside.isEmpty()) && !outcome.merged.contains(key))
                        outcome.merged.append(key);
                    value = joined.value;
                    changed = changed || joined.changed;
                    aside.append(joined.aside);
                }
            }
            // There is always a value here, since a key is in the list only when one of the two
            // sources has it.
            outcome.values.insert(key, *value);
            if (!database.isOpen())
                continue;
            if (changed) {
                written.insert(key, *value);
                if (!database.writeInTransaction(key, *value, error))
                    return false;
            }
            // These are written even when the stored value did not change, as the join left them
            // out of it.
            for (const QByteArray &bytes : std::as_const(aside)) {
                if (!keepBeside(key + QStringLiteral(".earlier-build"), bytes, error))
                    return false;
            }
        }
        for (const auto &[key, bytes] : std::as_const(m_aside)) {
            if (!database.isOpen())
                break;
            if (!keepBeside(key, bytes, error))
                return false;
        }
        return true;
    };
    if (!database.isOpen()) {
        // Without a database the run only fills in the values; nothing is written, and returning
        // here leaves settings and files as they were.
        change(nullptr);
        outcome.error = QStringLiteral("the records database could not be opened");
        return outcome;
    }
    if (!database.inTransaction(change, &outcome.error))
        return outcome;
    if (const auto &step = committedStep())
        step();

    // Read back before any source goes.
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        // A key that is missing reads as no value and so differs too; one mismatch ends the move
        // with all sources still in place.
        if (database.read(it.key()) != it.value()) {
            outcome.error = QStringLiteral("%1 did not read back as it was written").arg(it.key());
            return outcome;
        }
    }
    for (const QString &key : m_fromSettings.keys())
        settings.remove(key);
    // Settings are flushed and checked before files are deleted, so when they cannot be written
    // the files are still there.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        outcome.error = QStringLiteral("%1 could not be written").arg(settings.fileName());
        return outcome;
    }
    for (const QString &path : std::as_const(m_takenPaths)) {
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
    removeEmptyFolder();
    outcome.moved = true;
    return outcome;
}

void EarlierRecords::removeEmptyFolder() const
{
    // Left behind only by writes that were stopped: a temporary file that never became a record.
    const QDir folder(m_recordsFolder);
    // These names begin with a dot, so the listing needs the hidden flag to find them.
    for (const QString &name : folder.entryList({QStringLiteral(".*.tmp-*")}, QDir::Files | QDir::Hidden))
        QFile::remove(m_recordsFolder + QLatin1Char('/') + name);
    // Removes the folder only when it is empty, so a file that read() could not read keeps it in
    // place.
    QDir().rmdir(m_recordsFolder);
}

void EarlierRecords::setCommittedStepForTesting(std::function<void()> step)
{
    committedStep() = std::move(step);
}

} // namespace platform

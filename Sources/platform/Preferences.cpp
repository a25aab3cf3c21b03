#include "platform/Preferences.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/SerialWriter.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtCore/QStringList>

#include <algorithm>
#include <limits>

namespace platform {
namespace {

std::unique_ptr<Preferences> &standardStore()
{
    static std::unique_ptr<Preferences> store;
    return store;
}

std::function<void(const QString &)> &preferencesMoveStep()
{
    static std::function<void(const QString &)> step;
    return step;
}

// A record file is as large as the history it holds: far below this.
constexpr qint64 preferencesRecordLimit = qint64(1) << 32;

const QString preferencesPartsSuffix = QStringLiteral(".parts");
const QString preferencesOrderName = QStringLiteral("order.json");

// The key as a file name: letters, digits, '.', '-' and '_' as they are, anything else escaped.
QString preferencesRecordFileName(const QString &key)
{
    return QString::fromLatin1(key.toUtf8().toPercentEncoding(QByteArray(), QByteArray(), '%'));
}

QString preferencesPartFileName(const QString &id)
{
    return QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex())
           + QStringLiteral(".json");
}

} // namespace

Preferences::Preferences(std::unique_ptr<QSettings> settings, QString recordsFolder)
    : m_settings(std::move(settings))
    , m_recordsFolder(std::move(recordsFolder))
{
    if (!m_recordsFolder.isEmpty())
        m_recordWriter = std::make_unique<SerialWriter>();
}

Preferences::~Preferences()
{
    if (m_recordWriter)
        m_recordWriter->flush();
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
    return makeFileBacked(QSettings().fileName(), Paths::applicationSupport() + QStringLiteral("/Records"));
#endif
}

std::unique_ptr<Preferences> Preferences::makeFileBacked(const QString &path, const QString &recordsFolder)
{
    // Created 0600 before the settings write a byte; the settings replace the file keeping its
    // mode. One an earlier build left readable to others is made private.
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    else if (FileSystem::makePrivateDirectory(QFileInfo(path).absolutePath()))
        FileSystem::createFile(path, {}, 0600);
    FileSystem::makeOwnerOnlyDirectory(recordsFolder);
    std::unique_ptr<Preferences> preferences(
        new Preferences(std::make_unique<QSettings>(path, QSettings::IniFormat), recordsFolder));
    preferences->moveRecordsOutOfSettings();
    return preferences;
}

void Preferences::setMoveStepForTesting(std::function<void(const QString &key)> step)
{
    preferencesMoveStep() = std::move(step);
}

void Preferences::moveRecordsOutOfSettings()
{
    // While the key is in the preferences file, the file is what was last written: its bytes replace
    // whatever a stopped move left in the record's file. Nothing is removed before every moved
    // record reads back as it was.
    QStringList moved;
    for (const QString &key : m_settings->allKeys()) {
        const QVariant value = m_settings->value(key);
        if (value.typeId() != QMetaType::QByteArray)
            continue;
        const QByteArray bytes = value.toByteArray();
        const QString file = m_recordsFolder + QLatin1Char('/') + preferencesRecordFileName(key);
        if (!FileSystem::writeFileAtomically(file, bytes, 0600))
            continue;
        if (FileSystem::readRegularFile(file, preferencesRecordLimit) != bytes)
            continue;
        QDir(partsFolder(key)).removeRecursively();
        moved.append(key);
        if (const auto &step = preferencesMoveStep())
            step(key);
    }
    if (moved.isEmpty())
        return;
    for (const QString &key : std::as_const(moved))
        m_settings->remove(key);
    m_settings->sync();
}

Preferences &Preferences::standard()
{
    auto &store = standardStore();
    if (!store)
        store = makeUserDefaults();
    return *store;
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
    if (m_recordWriter)
        m_recordWriter->flush();
    QMutexLocker locker(&m_mutex);
    if (m_settings)
        m_settings->sync();
}

QString Preferences::recordPath(const QString &key) const
{
    if (!keepsRecordsInFiles())
        return {};
    const QString folder = partsFolder(key);
    return QFileInfo(folder).isDir() ? folder : m_recordsFolder + QLatin1Char('/') + preferencesRecordFileName(key);
}

QString Preferences::partsFolder(const QString &key) const
{
    return m_recordsFolder + QLatin1Char('/') + preferencesRecordFileName(key) + preferencesPartsSuffix;
}

QVariant Preferences::record(const QString &key) const
{
    if (!keepsRecordsInFiles())
        return value(key);
    QMutexLocker locker(&m_mutex);
    // A value the move could not take out of the preferences file (or that is not data) is still
    // read from there.
    if (m_settings->contains(key))
        return m_settings->value(key);
    const auto pending = m_pendingRecords.constFind(key);
    const bool partsPending = pending != m_pendingRecords.cend() && pending->isNull();
    if (pending != m_pendingRecords.cend() && !partsPending)
        return *pending;
    locker.unlock();
    // Parts still being written are read once they are.
    if (partsPending)
        m_recordWriter->flush();
    return readRecordFile(key);
}

QVariant Preferences::readRecordFile(const QString &key) const
{
    const QString folder = partsFolder(key);
    if (!QFileInfo(folder).isDir()) {
        const std::optional<QByteArray> bytes =
            FileSystem::readRegularFile(m_recordsFolder + QLatin1Char('/') + preferencesRecordFileName(key),
                                        preferencesRecordLimit);
        return bytes ? QVariant(*bytes) : QVariant();
    }
    // The parts in their order; a part written after the order was (a write stopped there) comes
    // after them. A part that is not JSON is moved aside, never dropped.
    QStringList names;
    const std::optional<QByteArray> order = FileSystem::readRegularFile(folder + QLatin1Char('/') + preferencesOrderName,
                                                                        preferencesRecordLimit);
    if (order) {
        for (const QJsonValue &name : QJsonDocument::fromJson(*order).array())
            names.append(name.toString());
    }
    const QStringList present = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : present) {
        if (name != preferencesOrderName && !names.contains(name))
            names.append(name);
    }
    QByteArray array("[");
    for (const QString &name : std::as_const(names)) {
        const QString path = folder + QLatin1Char('/') + name;
        const std::optional<QByteArray> part = FileSystem::readRegularFile(path, preferencesRecordLimit);
        if (!part)
            continue;
        QJsonParseError error;
        if (!QJsonDocument::fromJson(*part, &error).isObject()) {
            const QString aside = folder + QStringLiteral(".unreadable");
            FileSystem::makePrivateDirectory(aside);
            FileSystem::moveWithoutReplacing(path, aside + QLatin1Char('/') + name);
            continue;
        }
        if (array.size() > 1)
            array.append(',');
        array.append(*part);
    }
    array.append(']');
    return array;
}

void Preferences::setRecord(const QString &key, const QVariant &value)
{
    if (!keepsRecordsInFiles() || value.typeId() != QMetaType::QByteArray) {
        setValue(key, value);
        return;
    }
    const QByteArray bytes = value.toByteArray();
    {
        QMutexLocker locker(&m_mutex);
        m_settings->remove(key);
        m_pendingRecords.insert(key, bytes);
    }
    m_recordWriter->schedule(key, [this, key, bytes] {
        writeRecordFile(key, bytes);
        QMutexLocker locker(&m_mutex);
        const auto pending = m_pendingRecords.constFind(key);
        if (pending != m_pendingRecords.cend() && pending->isNull() == bytes.isNull() && *pending == bytes)
            m_pendingRecords.erase(pending);
    });
}

void Preferences::setRecordCoded(const QString &key, std::function<QByteArray()> code)
{
    if (!keepsRecordsInFiles()) {
        setValue(key, code());
        return;
    }
    quint64 generation = 0;
    {
        QMutexLocker locker(&m_mutex);
        m_settings->remove(key);
        // Null: read once written.
        m_pendingRecords.insert(key, QByteArray());
        generation = ++m_codedGenerations[key];
    }
    m_recordWriter->schedule(key, [this, key, code = std::move(code), generation] {
        writeRecordFile(key, code());
        QMutexLocker locker(&m_mutex);
        const auto pending = m_pendingRecords.constFind(key);
        if (m_codedGenerations.value(key) == generation && pending != m_pendingRecords.cend() && pending->isNull())
            m_pendingRecords.erase(pending);
    });
}

void Preferences::writeRecordFile(const QString &key, const QByteArray &bytes) const
{
    // The whole value replaces its parts: the file first, so that a stop between the two leaves the
    // parts (the older value) in place rather than nothing.
    const QString file = m_recordsFolder + QLatin1Char('/') + preferencesRecordFileName(key);
    if (FileSystem::writeFileAtomically(file, bytes, 0600))
        QDir(partsFolder(key)).removeRecursively();
}

void Preferences::setRecordParts(const QString &key, const QList<RecordPart> &parts)
{
    if (!keepsRecordsInFiles()) {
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
    // A part given as unchanged is unchanged from what is written: a write still queued would be
    // replaced by this one, so it is written first.
    if (std::any_of(parts.cbegin(), parts.cend(), [](const RecordPart &part) { return part.json.isNull(); }))
        m_recordWriter->flush();
    {
        QMutexLocker locker(&m_mutex);
        m_settings->remove(key);
        // Null: read once the parts are written.
        m_pendingRecords.insert(key, QByteArray());
    }
    m_recordWriter->schedule(key, [this, key, parts] {
        writeRecordParts(key, parts);
        QMutexLocker locker(&m_mutex);
        const auto pending = m_pendingRecords.constFind(key);
        if (pending != m_pendingRecords.cend() && pending->isNull())
            m_pendingRecords.erase(pending);
    });
}

void Preferences::writeRecordParts(const QString &key, const QList<RecordPart> &parts) const
{
    // The changed parts, then the order naming them, then the whole-value file a move left and the
    // parts no longer named. A stop anywhere leaves every part of the old or the new value.
    const QString folder = partsFolder(key);
    if (!FileSystem::makePrivateDirectory(folder))
        return;
    QJsonArray order;
    QSet<QString> kept{preferencesOrderName};
    for (const RecordPart &part : parts) {
        const QString name = preferencesPartFileName(part.id);
        const QString path = folder + QLatin1Char('/') + name;
        // An unchanged part whose file is not there is written all the same, so that nothing said
        // unchanged is dropped; a part that cannot be written keeps its earlier file, when it has one.
        QByteArray json = part.json;
        if (json.isNull() && part.code && !QFileInfo::exists(path))
            json = part.code();
        if (!json.isNull() && !FileSystem::writeFileAtomically(path, json, 0600) && !QFileInfo::exists(path))
            continue;
        if (json.isNull() && !QFileInfo::exists(path))
            continue;
        order.append(name);
        kept.insert(name);
    }
    if (!FileSystem::writeFileAtomically(folder + QLatin1Char('/') + preferencesOrderName,
                                         QJsonDocument(order).toJson(QJsonDocument::Compact), 0600))
        return;
    QFile::remove(m_recordsFolder + QLatin1Char('/') + preferencesRecordFileName(key));
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (!kept.contains(name))
            QFile::remove(folder + QLatin1Char('/') + name);
    }
}

} // namespace platform

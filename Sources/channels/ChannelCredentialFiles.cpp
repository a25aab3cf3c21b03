/*
 * Keeps each credential of a channel add in a file of its own and afterwards clears away those the
 * configuration does not refer to. write() records every path it created, and removeUnnamed()
 * compares these paths with the strings under the channel's configuration entry, so both calls
 * must be made on the same object.
 */
#include "channels/ChannelCredentialFiles.h"

#include "channels/ChannelInventory.h"
#include "platform/FileSystem.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QUuid>

namespace {

// Descends through objects and arrays, so a path is found at whatever depth the entry holds it.
// Numbers, booleans, null and a missing entry add nothing.
void collectStrings(const QJsonValue &value, QSet<QString> &strings)
{
    if (value.isString()) {
        strings.insert(value.toString().trimmed());
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectStrings(it.value(), strings);
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            collectStrings(element, strings);
    }
}

} // namespace

std::optional<QString> ChannelCredentialFiles::write(const QString &channelID, const QString &kind, const QString &value,
                                                     QString *error)
{
    if (!platform::FileSystem::makeOwnerOnlyDirectory(m_folder, error))
        return std::nullopt;
    // The id comes from OpenClaw's listing: anything but a plain name part is kept out of the path.
    QString safeID = channelID;
    for (QChar &c : safeID) {
        // "a/b.c" becomes "a_b_c", so the id cannot add a folder level.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    const QString path = m_folder + QStringLiteral("/quillmere-") + safeID + QLatin1Char('-') + kind + QLatin1Char('-')
                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!platform::FileSystem::createFile(path, value.toUtf8(), 0600, error))
        return std::nullopt;
    // Recorded only after creation succeeded, so removal touches no file this object did not make.
    m_written << path;
    return path;
}

void ChannelCredentialFiles::removeUnnamed(const QString &channelID, const QString &configPath) const
{
    QSet<QString> named;
    if (const std::optional<QByteArray> bytes = platform::FileSystem::readRegularFile(configPath, ChannelInventory::configurationReadLimit)) {
        const QJsonObject channels = QJsonDocument::fromJson(*bytes).object().value(QLatin1String("channels")).toObject();
        // Looked up by the id as given, not by the cleaned form used in file names.
        collectStrings(channels.value(channelID), named);
    }
    for (const QString &path : m_written) {
        if (!named.contains(path))
            QFile::remove(path);
    }
}

#pragma once

#include "platform/Preferences.h"
#include "platform/RecordCoding.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>

#include <optional>

namespace platform {

// Stored records kept as data values (bytes, never text) in the preferences, written whole as
// compact JSON. What cannot be read is never lost: before anything else is written under the key,
// the bytes as they were are copied under "<key>.unreadable" (a later one under
// "<key>.unreadable.2", ".3" …, never over an earlier copy), so that a damaged history can still be
// recovered by hand.
class StoredData
{
public:
    StoredData() = delete;

    // The data value under the key; none when nothing is stored. A value of another type cannot be
    // ours: it is kept as unreadable and reads as none.
    static std::optional<QByteArray> read(Preferences &preferences, const PreferenceKey<QByteArray> &key);
    static void write(Preferences &preferences, const PreferenceKey<QByteArray> &key, const QByteArray &bytes);
    static void write(Preferences &preferences, const PreferenceKey<QByteArray> &key, const QJsonArray &array);
    static void write(Preferences &preferences, const PreferenceKey<QByteArray> &key, const QJsonObject &object);

    // The records as one compact JSON array, each coded by its toJson(): coded where the record is
    // written, off the caller's thread where records have files.
    template <typename Record>
    static void writeList(Preferences &preferences, const PreferenceKey<QByteArray> &key, const QList<Record> &records)
    {
        preferences.setRecordCoded(QString::fromLatin1(key.name), [records] {
            QJsonArray array;
            for (const Record &record : records)
                array.append(record.toJson());
            return QJsonDocument(array).toJson(QJsonDocument::Compact);
        });
    }

    // A stored list decoded as readList() does, read an element a piece where the preferences keep
    // it in parts, so that a long history is never one document in memory.
    template <typename Record, typename Decode>
    static std::optional<QList<Record>> readListInParts(Preferences &preferences, const PreferenceKey<QByteArray> &key,
                                                        Decode &&decode)
    {
        const QString name = QString::fromLatin1(key.name);
        std::optional<QList<QByteArray>> parts = preferences.recordParts(name);
        if (!parts)
            return readList<Record>(preferences, key, std::forward<Decode>(decode));
        QList<Record> records;
        records.reserve(parts->size());
        qsizetype skipped = 0;
        for (QByteArray &part : *parts) {
            const QJsonDocument document = QJsonDocument::fromJson(std::exchange(part, {}));
            const QJsonArray one{document.object()};
            if (!document.isObject())
                ++skipped;
            else
                records.append(RecordCoding::decodeEach<Record>(one, decode, &skipped));
        }
        if (skipped > 0)
            keepUnreadable(preferences, name, preferences.record(name));
        return records;
    }

    // Copies the value under the first free backup key; nothing when one of them already holds it,
    // so the same damaged value read at every start is kept once.
    static void keepUnreadable(Preferences &preferences, const QString &key, const QVariant &value);
    static QString unreadableKey(const QString &key, int generation); // 1: "<key>.unreadable"

    // The JSON document stored under the key when it is an array (or object); none when nothing is
    // stored. Anything else is kept as unreadable and reads as none.
    static std::optional<QJsonArray> readArray(Preferences &preferences, const PreferenceKey<QByteArray> &key,
                                               QByteArray *bytes = nullptr);
    static std::optional<QJsonObject> readObject(Preferences &preferences, const PreferenceKey<QByteArray> &key,
                                                 QByteArray *bytes = nullptr);

    // A stored array of records, decoded element by element: an element the decoder refuses is left
    // out and the rest kept, and the stored bytes are kept as unreadable first. None when nothing
    // is stored or the value is not an array.
    template <typename Record, typename Decode>
    static std::optional<QList<Record>> readList(Preferences &preferences, const PreferenceKey<QByteArray> &key,
                                                 Decode &&decode)
    {
        QByteArray bytes;
        const std::optional<QJsonArray> array = readArray(preferences, key, &bytes);
        if (!array)
            return std::nullopt;
        qsizetype skipped = 0;
        QList<Record> records = RecordCoding::decodeEach<Record>(*array, decode, &skipped);
        if (skipped > 0)
            keepUnreadable(preferences, QString::fromLatin1(key.name), bytes);
        return records;
    }
};

} // namespace platform

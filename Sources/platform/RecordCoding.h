#pragma once

#include "platform/ReferenceDate.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>
#include <type_traits>

namespace platform {

// The coding every stored record shares: fields read one by one, where a key that is missing or
// holds the wrong JSON type reads as none (the record decides whether it can do without it), UUIDs
// as upper-case text, dates as reference-date seconds or ISO 8601 text, absent optionals left out.
class RecordCoding
{
public:
    RecordCoding() = delete;

    static std::optional<QString> string(const QJsonObject &object, QLatin1String key);
    static std::optional<bool> boolean(const QJsonObject &object, QLatin1String key);
    static std::optional<double> number(const QJsonObject &object, QLatin1String key);
    // A JSON number that is a whole 64-bit integer.
    static std::optional<qint64> integer(const QJsonObject &object, QLatin1String key);
    // Canonical 8-4-4-4-12 hexadecimal text, digits in either case; nothing else (no braces).
    static std::optional<QUuid> uuid(const QJsonObject &object, QLatin1String key);
    static std::optional<QUuid> uuid(const QString &text);
    // A number of seconds since the reference date.
    static std::optional<ReferenceDate> date(const QJsonObject &object, QLatin1String key);
    // "2026-05-01T07:00:00Z" or with a "+hh:mm"/"-hh:mm" offset; whole seconds only.
    static std::optional<ReferenceDate> isoDate(const QJsonObject &object, QLatin1String key);

    static QString uuidText(const QUuid &uuid); // upper-case, no braces
    // Whether canonical UUID text (as uuid() accepts it) is already in the form uuidText() writes.
    static bool isUpperCaseUuidText(const QString &text);
    static QString isoText(ReferenceDate date); // UTC, whole seconds (the fraction is dropped), "Z"

    static void insertOptional(QJsonObject &object, QLatin1String key, const std::optional<QString> &value);

    // Each element decoded on its own; an element the decoder refuses is left out and counted. A
    // decoder of records that hold lists of their own may take the counter too, for the nested
    // elements it leaves out.
    template <typename Record, typename Decode>
    static QList<Record> decodeEach(const QJsonArray &array, Decode &&decode, qsizetype *skipped)
    {
        QList<Record> records;
        records.reserve(array.size());
        for (const QJsonValue &element : array) {
            std::optional<Record> record;
            if constexpr (std::is_invocable_v<Decode, const QJsonValue &, qsizetype *>)
                record = decode(element, skipped);
            else
                record = decode(element);
            if (record)
                records.append(std::move(*record));
            else
                ++*skipped;
        }
        return records;
    }

    // The strings of an array; other elements are left out and counted.
    static QStringList strings(const QJsonArray &array, qsizetype *skipped);
};

} // namespace platform

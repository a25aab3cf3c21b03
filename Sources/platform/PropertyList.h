#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace platform {

// Reads Apple property lists, in the XML form and in the binary form ("bplist00"), into Qt values:
//
//   dict → QVariantMap      array, set → QVariantList   string → QString
//   integer → qint64 (quint64 above its range)           real → double
//   true/false → bool       date → QDateTime (UTC)      data → QByteArray
//   binary UID → QVariantMap {"CF$UID": qint64}
//
// Hostile input gives an error, never a crash: every offset of the binary form is bounds-checked,
// reference cycles are refused, and nesting is limited.
class PropertyList
{
public:
    // The decoded top-level value; none with `error` set when the bytes are not a property list.
    static std::optional<QVariant> read(const QByteArray &data, QString *error = nullptr);

    // Reads and decodes a file. Errors name the path and say what failed ("<path>: No such file or
    // directory", "<path>: <what is wrong with its contents>").
    static std::optional<QVariant> readFile(const QString &path, QString *error = nullptr);

    // The XML form of a value made of dictionaries (QVariantMap), arrays (QVariantList,
    // QStringList), texts, booleans and integers, as launchd's own files are written. Other
    // values are written as their text.
    static QByteArray toXml(const QVariant &value);

    // Deeper nesting than any real property list, shallow enough for the small stacks of worker
    // threads; both forms refuse anything deeper.
    static constexpr int maximumDepth = 128;
};

} // namespace platform

/*
 * Turns the bytes of a binary property list into Qt values, starting from the end of the data.
 * document() reads the trailer first, because the later checks rest on the sizes, object count and
 * table offset found there. Then object() turns a reference into an offset, and decode() picks the
 * form from the marker byte. Collections go back through container() to object(), one level
 * deeper, so the recursion ends at plain values or at the first failure. The memory budget and the
 * first error text are shared by the whole run, and an empty result travels back up to document().
 */
#include "platform/PropertyListBinaryReader.h"

#include "platform/PropertyList.h"

#include <QtCore/QDateTime>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace platform {
namespace {

// What decoding may allocate, at most: this much per byte of the file, and a little more. A real
// file stays far below it: each element of a collection takes a reference of at least a byte, each
// character a byte. Only objects laid over each other, or one reference repeated millions of
// times, claim more, and such a file is refused before the memory is taken.
constexpr quint64 memoryPerFileByte = 8;
constexpr quint64 memoryAllowance = 1024 * 1024;
constexpr quint64 headerSize = 8; // "bplist00"
constexpr quint64 trailerSize = 32; // 6 unused/sort bytes, two sizes, three 64-bit numbers
// Dates count seconds from 2001-01-01T00:00:00Z.
constexpr double referenceDateMilliseconds = 978307200000.0;

// Gives qint64 wherever the value fits, so quint64 appears only from 2^63 upwards:
// 9223372036854775807 stays signed, 9223372036854775808 does not.
QVariant wholeNumber(quint64 value)
{
    if (value > quint64(std::numeric_limits<qint64>::max()))
        return QVariant(value);
    return QVariant(qint64(value));
}

} // namespace

PropertyListBinaryReader::PropertyListBinaryReader(const QByteArray &data)
    : m_data(data)
{
}

// On failure the result is empty and `error`, when given, receives the first message recorded; on
// success `error` is left as it was.
std::optional<QVariant> PropertyListBinaryReader::document(QString *error)
{
    std::optional<QVariant> result;
    if (readTrailer()) {
        // A file of 1000 bytes may claim 1000 * 8 + 1048576 = 1056576 bytes.
        m_budget = quint64(m_data.size()) * memoryPerFileByte + memoryAllowance;
        try {
            result = object(m_topObject, 0);
        } catch (const std::bad_alloc &) {
            // The decoded objects are released first, so that building the message has memory to
            // work with.
            m_objects.clear();
            result.reset();
            fail(QStringLiteral("the binary property list is too large to read"));
        }
    }
    if (!result && error)
        *error = m_error;
    return result;
}

// Returns nullopt so that a caller can report and leave in one statement, whatever kind of
// optional it returns. The first message stays; a later one cannot hide the cause.
std::nullopt_t PropertyListBinaryReader::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
    return std::nullopt;
}

bool PropertyListBinaryReader::readTrailer()
{
    const quint64 size = quint64(m_data.size());
    // The smallest accepted size is 8 + 1 + 1 + 32 = 42 bytes: header, one object byte, one table
    // byte, trailer. With that much present the trailer reads below cannot fail, so their results
    // are dereferenced unchecked.
    if (size < headerSize + 1 + 1 + trailerSize) {
        fail(QStringLiteral("the binary property list is truncated"));
        return false;
    }
    const quint64 trailerAt = size - trailerSize;
    m_offsetSize = quint8(m_data.at(qsizetype(trailerAt + 6)));
    m_referenceSize = quint8(m_data.at(qsizetype(trailerAt + 7)));
    m_objectCount = *unsignedAt(trailerAt + 8, 8);
    m_topObject = *unsignedAt(trailerAt + 16, 8);
    m_tableOffset = *unsignedAt(trailerAt + 24, 8);
    const bool sizesValid = m_offsetSize >= 1 && m_offsetSize <= 8 && m_referenceSize >= 1 && m_referenceSize <= 8;
    // Dividing the room by the entry size avoids a product that could wrap. Once this passes, a
    // reference below m_objectCount has its whole table entry before the trailer, and offsetOf()
    // relies on that.
    if (!sizesValid || m_objectCount == 0 || m_topObject >= m_objectCount || m_tableOffset <= headerSize
        || m_tableOffset >= trailerAt || m_objectCount > (trailerAt - m_tableOffset) / quint64(m_offsetSize)) {
        fail(QStringLiteral("the binary property list has an invalid trailer"));
        return false;
    }
    return true;
}

bool PropertyListBinaryReader::spend(quint64 bytes)
{
    // Compared before subtracting, since the unsigned budget would otherwise wrap to a huge value.
    if (bytes > m_budget) {
        fail(QStringLiteral("the binary property list holds more than its size allows"));
        return false;
    }
    m_budget -= bytes;
    return true;
}

std::optional<quint64> PropertyListBinaryReader::unsignedAt(quint64 at, int size)
{
    // `at` is compared with the size first, so the subtraction after it cannot wrap.
    if (size < 1 || size > 8 || at > quint64(m_data.size()) || quint64(size) > quint64(m_data.size()) - at)
        return fail(QStringLiteral("the binary property list is truncated"));
    quint64 value = 0;
    // Big-endian: the bytes 01 2C give (0x01 << 8) | 0x2C = 300.
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(m_data.at(qsizetype(at) + i));
    return value;
}

bool PropertyListBinaryReader::fits(quint64 at, quint64 count, quint64 elementSize) const
{
    // Objects lie between the header and the offset table.
    if (at > m_tableOffset)
        return false;
    // With the table at 100 and `at` 90, ten bytes remain: five 2-byte units fit, six do not.
    // Division keeps a huge count from wrapping the comparison.
    return elementSize == 0 || count <= (m_tableOffset - at) / elementSize;
}

std::optional<quint64> PropertyListBinaryReader::offsetOf(quint64 reference)
{
    const auto offset = unsignedAt(m_tableOffset + reference * quint64(m_offsetSize), m_offsetSize);
    if (!offset)
        return std::nullopt;
    // An accepted offset has at least its marker byte before the table, so decode() reads that
    // byte without a check.
    if (*offset < headerSize || *offset >= m_tableOffset)
        return fail(QStringLiteral("object %1 lies outside the binary property list").arg(reference));
    return offset;
}

std::optional<quint64> PropertyListBinaryReader::countAt(quint64 at, int lowNibble, quint64 *contentAt)
{
    if (lowNibble != 0xF) {
        *contentAt = at + 1;
        return quint64(lowNibble);
    }
    // A longer count follows as an integer object of 1, 2, 4 or 8 bytes.
    if (!fits(at + 1, 1, 1))
        return fail(QStringLiteral("the binary property list is truncated"));
    const quint8 marker = quint8(m_data.at(qsizetype(at + 1)));
    // A string marker 0x5F followed by the bytes 10 14 has size 1 << 0 = 1 and count 0x14 = 20,
    // and its characters begin at `at` + 3.
    const int size = 1 << (marker & 0xF);
    if ((marker >> 4) != 0x1 || (marker & 0xF) > 3 || !fits(at + 2, 1, quint64(size)))
        return fail(QStringLiteral("an object length at %1 is invalid").arg(at));
    *contentAt = at + 2 + quint64(size);
    return unsignedAt(at + 2, size);
}

std::optional<QVariant> PropertyListBinaryReader::object(quint64 reference, int depth)
{
    // Must come before offsetOf(), whose table arithmetic stays in range only for a reference
    // below the object count.
    if (reference >= m_objectCount)
        return fail(QStringLiteral("a reference names object %1 of %2").arg(reference).arg(m_objectCount));
    // The top object has depth 0, so depth 128 is still read and 129 is refused.
    if (depth > PropertyList::maximumDepth)
        return fail(QStringLiteral("the property list is nested too deeply"));
    const auto offset = offsetOf(reference);
    if (!offset)
        return std::nullopt;
    // The first lookup of an offset creates its entry as Unread, the zero value.
    Progress &progress = m_progress[*offset];
    if (progress == Progress::Read)
        return m_objects[*offset];
    if (progress == Progress::Reading)
        return fail(QStringLiteral("object %1 is part of a reference cycle").arg(reference));
    // Set before decode(), which may come back here through container(): finding Reading then
    // means that the object contains itself.
    progress = Progress::Reading;
    auto value = decode(*offset, depth);
    if (!value)
        return std::nullopt;
    m_progress[*offset] = Progress::Read;
    m_objects[*offset] = *value;
    return value;
}

std::optional<QVariant> PropertyListBinaryReader::integerAt(quint64 at, int lowNibble)
{
    // The nibble is the power of two of the size, so 0 to 4 stand for 1 to 16 bytes. Once those
    // bytes fit, the reads below cannot fail.
    if (lowNibble > 4 || !fits(at + 1, 1, quint64(1) << lowNibble))
        return fail(QStringLiteral("the integer at %1 is invalid").arg(at));
    if (lowNibble < 3) // 1, 2 and 4 bytes are unsigned
        return QVariant(qint64(*unsignedAt(at + 1, 1 << lowNibble)));
    if (lowNibble == 3) // 8 bytes are signed
        return QVariant(qint64(*unsignedAt(at + 1, 8)));
    // 16 bytes: what fits in 64 bits (an unsigned value, or a sign-extended negative one).
    const quint64 high = *unsignedAt(at + 1, 8);
    const quint64 low = *unsignedAt(at + 9, 8);
    if (high == 0)
        return wholeNumber(low);
    // The top bit of the low half must be set as well. Without it the number lies below the 64-bit
    // minimum, and the cast would turn it into a positive one.
    if (high == ~quint64(0) && (low >> 63) == 1)
        return QVariant(qint64(low));
    return fail(QStringLiteral("the integer at %1 does not fit in 64 bits").arg(at));
}

// Chooses by the high nibble of the marker; the low nibble carries a size, a count or a variant.
// Cases that find a wrong size or cut-off bytes mostly break out to the shared message at the end.
std::optional<QVariant> PropertyListBinaryReader::decode(quint64 at, int depth)
{
    const quint8 marker = quint8(m_data.at(qsizetype(at)));
    const int type = marker >> 4;
    const int low = marker & 0xF;
    switch (type) {
    case 0x0:
        if (marker == 0x08 || marker == 0x09)
            return QVariant(marker == 0x09);
        break;
    case 0x1:
        return integerAt(at, low);
    case 0x2:
        if (low == 2 && fits(at + 1, 1, 4)) {
            // unsignedAt() has already assembled the number, so copying its bits gives the float
            // whatever the byte order of the machine.
            const quint32 bits = quint32(*unsignedAt(at + 1, 4));
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return QVariant(double(value));
        }
        if (low == 3 && fits(at + 1, 1, 8)) {
            const quint64 bits = *unsignedAt(at + 1, 8);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return QVariant(value);
        }
        break;
    case 0x3:
        if (marker == 0x33 && fits(at + 1, 1, 8)) {
            const quint64 bits = *unsignedAt(at + 1, 8);
            double seconds;
            std::memcpy(&seconds, &bits, sizeof seconds);
            const double milliseconds = referenceDateMilliseconds + seconds * 1000.0;
            // Far beyond any real date; keeps the conversion to an integer defined.
            if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 8.64e15)
                return fail(QStringLiteral("the date at %1 is out of range").arg(at));
            return QVariant(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(milliseconds)), Qt::UTC));
        }
        break;
    case 0x4:
    case 0x5:
    case 0x6: {
        quint64 content = 0;
        const auto count = countAt(at, low, &content);
        if (!count)
            return std::nullopt;
        // The count of a 0x6 string is in UTF-16 units, so a count of 5 needs 10 bytes.
        const quint64 unit = type == 0x6 ? 2 : 1;
        if (!fits(content, *count, unit))
            return fail(QStringLiteral("the object at %1 runs past its data").arg(at));
        // fits() has bounded the count by the size of the data, so this product cannot wrap.
        if (!spend(*count * (type == 0x4 ? 1 : 2))) // text is held as UTF-16
            return std::nullopt;
        const char *bytes = m_data.constData() + content;
        if (type == 0x4)
            return QVariant(QByteArray(bytes, qsizetype(*count)));
        if (type == 0x5)
            return QVariant(QString::fromLatin1(bytes, qsizetype(*count)));
        QString text(qsizetype(*count), Qt::Uninitialized);
        // Each pair is big-endian: 20 AC becomes U+20AC. A surrogate pair simply passes as two
        // units.
        for (quint64 i = 0; i < *count; ++i)
            text[qsizetype(i)] = QChar(char16_t((quint8(bytes[2 * i]) << 8) | quint8(bytes[2 * i + 1])));
        return QVariant(text);
    }
    case 0x8:
        // The nibble is one less than the width: marker 0x80 has one byte after it, 0x87 has
        // eight.
        if (low < 8 && fits(at + 1, 1, quint64(low) + 1))
            return QVariant(QVariantMap{{QStringLiteral("CF$UID"), wholeNumber(*unsignedAt(at + 1, low + 1))}});
        break;
    case 0xA:
    case 0xC:
    case 0xD:
        return container(at, type, low, depth);
    default:
        break;
    }
    return fail(QStringLiteral("the object at %1 has an unknown or invalid marker 0x%2")
                    .arg(at)
                    .arg(marker, 2, 16, QLatin1Char('0')));
}

std::optional<QVariant> PropertyListBinaryReader::container(quint64 at, int type, int lowNibble, int depth)
{
    quint64 content = 0;
    const auto count = countAt(at, lowNibble, &content);
    if (!count)
        return std::nullopt;
    // The doubling may wrap for a huge count; the test below refuses such a count before the
    // product is used.
    const quint64 references = type == 0xD ? *count * 2 : *count;
    if ((type == 0xD && *count > std::numeric_limits<quint64>::max() / 2)
        || !fits(content, references, quint64(m_referenceSize)))
        return fail(QStringLiteral("the collection at %1 runs past its data").arg(at));
    // Spent before a single element is decoded. A dictionary entry holds a key and a value.
    if (!spend(references * (type == 0xD ? 2 : 1) * quint64(sizeof(QVariant))))
        return std::nullopt;
    // `i` is a position in the collection, not a reference. fits() has covered all positions, so
    // the read cannot fail; the reference it yields is checked by object().
    auto element = [&](quint64 i) -> std::optional<QVariant> {
        return object(*unsignedAt(content + i * quint64(m_referenceSize), m_referenceSize), depth + 1);
    };
    if (type != 0xD) {
        // Grown as elements decode, never reserved from the count the file claims.
        QVariantList list;
        for (quint64 i = 0; i < *count; ++i) {
            auto item = element(i);
            if (!item)
                return std::nullopt;
            list.append(*item);
        }
        return QVariant(list);
    }
    QVariantMap map;
    for (quint64 i = 0; i < *count; ++i) {
        const auto key = element(i);
        if (!key)
            return std::nullopt;
        if (key->typeId() != QMetaType::QString)
            return fail(QStringLiteral("a dictionary key at %1 is not a string").arg(at));
        // The key references come first and the value references after them: with three entries,
        // entry 1 has its key at position 1 and its value at position 4.
        auto item = element(*count + i);
        if (!item)
            return std::nullopt;
        // A key that occurs twice keeps its last value.
        map.insert(key->toString(), *item);
    }
    return QVariant(map);
}

} // namespace platform

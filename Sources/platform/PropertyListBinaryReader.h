#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>
#include <unordered_map>

namespace platform {

// Decodes the binary property-list form ("bplist00"): objects, an offset table and a 32-byte
// trailer. Every offset, reference and length is checked against the data before it is used;
// each object is decoded once, when first referenced (shared references stay cheap), and a
// reference back to an object still being decoded is refused as a cycle. Nothing is allocated for
// what the file merely claims, and what the decoded objects hold is counted before it is taken:
// a hostile file cannot make the reader take more than a small multiple of its own size, and
// running out of memory all the same is reported as an error. Used through PropertyList::read.
class PropertyListBinaryReader
{
public:
    explicit PropertyListBinaryReader(const QByteArray &data);

    std::optional<QVariant> document(QString *error);

private:
    enum class Progress : quint8 { Unread, Reading, Read };

    bool readTrailer();
    std::optional<quint64> unsignedAt(quint64 at, int size);
    std::optional<quint64> offsetOf(quint64 reference);
    // The element count of a container, data or string at `at` (marker low nibble, or the
    // integer that follows when it is 0xF); `contentAt` receives where the elements begin.
    std::optional<quint64> countAt(quint64 at, int lowNibble, quint64 *contentAt);
    bool fits(quint64 at, quint64 count, quint64 elementSize) const;
    std::optional<QVariant> object(quint64 reference, int depth);
    std::optional<QVariant> decode(quint64 at, int depth);
    std::optional<QVariant> integerAt(quint64 at, int lowNibble);
    std::optional<QVariant> container(quint64 at, int type, int lowNibble, int depth);
    std::nullopt_t fail(const QString &message);
    // Counts `bytes` more memory as taken by decoded objects; false (and the error set) past the budget.
    bool spend(quint64 bytes);

    const QByteArray m_data;
    QString m_error;
    int m_offsetSize = 0;
    int m_referenceSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    quint64 m_tableOffset = 0;
    quint64 m_budget = 0;
    // By offset, not by reference: two references to one offset are one object.
    std::unordered_map<quint64, Progress> m_progress;
    std::unordered_map<quint64, QVariant> m_objects;
};

} // namespace platform

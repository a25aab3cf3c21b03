#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>
#include <vector>

namespace platform {

// Decodes the binary property-list form ("bplist00"): objects, an offset table and a 32-byte
// trailer. Every offset, reference and length is checked against the data before it is used;
// each object is decoded once (shared references stay cheap) and a reference back to an object
// still being decoded is refused as a cycle. Used through PropertyList::read.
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

    const QByteArray m_data;
    QString m_error;
    int m_offsetSize = 0;
    int m_referenceSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    quint64 m_tableOffset = 0;
    std::vector<Progress> m_progress;
    std::vector<QVariant> m_objects;
};

} // namespace platform

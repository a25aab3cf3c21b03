/*
 * Keeps JSON documents as byte values in the preferences and sets aside whatever cannot be read. A
 * typed read goes through read(), which checks the stored type, to storedDocument(), which parses
 * the bytes and checks the top level. A failure at either step hands the value to keepUnreadable()
 * and gives the caller none, the same answer as for a key with nothing stored. Array and object
 * writes pass the preferences a coding function instead of finished bytes.
 */
#include "platform/StoredData.h"

#include <QtCore/QJsonParseError>

namespace platform {

std::optional<QByteArray> StoredData::read(Preferences &preferences, const PreferenceKey<QByteArray> &key)
{
    const QString name = QString::fromLatin1(key.name);
    const QVariant value = preferences.record(name);
    if (!value.isValid())
        return std::nullopt;
    // The stored type is tested, not whether the value converts: toByteArray() would also turn a
    // string into bytes.
    if (value.typeId() != QMetaType::QByteArray) {
        keepUnreadable(preferences, name, value);
        return std::nullopt;
    }
    return value.toByteArray();
}

void StoredData::write(Preferences &preferences, const PreferenceKey<QByteArray> &key, const QByteArray &bytes)
{
    preferences.setRecord(QString::fromLatin1(key.name), bytes);
}

void StoredData::write(Preferences &preferences, const PreferenceKey<QByteArray> &key, const QJsonArray &array)
{
    // The lambda holds its own implicitly shared copy, so the caller may change or drop its array
    // before the coding runs.
    preferences.setRecordCoded(QString::fromLatin1(key.name),
                               [array] { return QJsonDocument(array).toJson(QJsonDocument::Compact); });
}

void StoredData::write(Preferences &preferences, const PreferenceKey<QByteArray> &key, const QJsonObject &object)
{
    preferences.setRecordCoded(QString::fromLatin1(key.name),
                               [object] { return QJsonDocument(object).toJson(QJsonDocument::Compact); });
}

QString StoredData::unreadableKey(const QString &key, int generation)
{
    QString backup = key + QLatin1String(".unreadable");
    if (generation > 1)
        backup += QLatin1Char('.') + QString::number(generation);
    return backup;
}

void StoredData::keepUnreadable(Preferences &preferences, const QString &key, const QVariant &value)
{
    // With A and B already kept, reading B again stops at generation 2 without writing, while a
    // new value C goes under generation 3.
    for (int generation = 1;; ++generation) {
        const QString backup = unreadableKey(key, generation);
        const QVariant kept = preferences.record(backup);
        if (!kept.isValid()) {
            preferences.setRecord(backup, value);
            return;
        }
        if (kept == value)
            return;
    }
}

namespace {

// The stored document when it parses and has the wanted top level; otherwise none, and whatever is
// stored is kept as unreadable.
std::optional<QJsonDocument> storedDocument(Preferences &preferences, const PreferenceKey<QByteArray> &key,
                                            bool wantArray, QByteArray *bytes)
{
    const std::optional<QByteArray> stored = StoredData::read(preferences, key);
    if (!stored)
        return std::nullopt;
    // Filled before parsing, so that readList() can keep the original bytes when only some
    // elements are refused.
    if (bytes)
        *bytes = *stored;
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(*stored, &error);
    // Both tests are needed: after a parse error the document is null and isArray() is false,
    // which alone would pass for a wanted object.
    if (error.error != QJsonParseError::NoError || document.isArray() != wantArray) {
        StoredData::keepUnreadable(preferences, QString::fromLatin1(key.name), *stored);
        return std::nullopt;
    }
    return document;
}

} // namespace

std::optional<QJsonArray> StoredData::readArray(Preferences &preferences, const PreferenceKey<QByteArray> &key,
                                                QByteArray *bytes)
{
    const std::optional<QJsonDocument> document = storedDocument(preferences, key, true, bytes);
    return document ? std::optional(document->array()) : std::nullopt;
}

std::optional<QJsonObject> StoredData::readObject(Preferences &preferences, const PreferenceKey<QByteArray> &key,
                                                  QByteArray *bytes)
{
    const std::optional<QJsonDocument> document = storedDocument(preferences, key, false, bytes);
    return document ? std::optional(document->object()) : std::nullopt;
}

} // namespace platform

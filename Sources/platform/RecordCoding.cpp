#include "platform/RecordCoding.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace platform {

namespace {

// The value under the key when it has the type; none otherwise.
std::optional<QJsonValue> typedRecordValue(const QJsonObject &object, QLatin1String key, QJsonValue::Type type)
{
    const QJsonValue value = object.value(key);
    return value.type() == type ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<QString> RecordCoding::string(const QJsonObject &object, QLatin1String key)
{
    const auto value = typedRecordValue(object, key, QJsonValue::String);
    return value ? std::optional(value->toString()) : std::nullopt;
}

std::optional<bool> RecordCoding::boolean(const QJsonObject &object, QLatin1String key)
{
    const auto value = typedRecordValue(object, key, QJsonValue::Bool);
    return value ? std::optional(value->toBool()) : std::nullopt;
}

std::optional<double> RecordCoding::number(const QJsonObject &object, QLatin1String key)
{
    const auto value = typedRecordValue(object, key, QJsonValue::Double);
    return value ? std::optional(value->toDouble()) : std::nullopt;
}

std::optional<qint64> RecordCoding::integer(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // toInteger gives its default for anything that is not a whole number in range: two different
    // defaults agree only when the value itself was taken.
    const qint64 whole = value.toInteger(0);
    if (whole != value.toInteger(1))
        return std::nullopt;
    return whole;
}

std::optional<QUuid> RecordCoding::uuid(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype index = 0; index < 36; ++index) {
        const char16_t c = text.at(index).unicode();
        const bool dash = index == 8 || index == 13 || index == 18 || index == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

std::optional<QUuid> RecordCoding::uuid(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return uuid(value.toString());
}

std::optional<ReferenceDate> RecordCoding::date(const QJsonObject &object, QLatin1String key)
{
    const std::optional<double> seconds = number(object, key);
    if (!seconds || !std::isfinite(*seconds))
        return std::nullopt;
    return ReferenceDate{*seconds};
}

std::optional<ReferenceDate> RecordCoding::isoDate(const QJsonObject &object, QLatin1String key)
{
    static const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(?:Z|[+-]\d{2}:\d{2})$)"));
    const std::optional<QString> text = string(object, key);
    if (!text || !shape.match(*text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return ReferenceDate{double(parsed.toSecsSinceEpoch() - ReferenceDate::unixSecondsAtReference)};
}

QString RecordCoding::uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString RecordCoding::isoText(ReferenceDate date)
{
    const qint64 unixSeconds = qint64(std::floor(date.seconds)) + ReferenceDate::unixSecondsAtReference;
    return QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC).toString(Qt::ISODate);
}

void RecordCoding::insertOptional(QJsonObject &object, QLatin1String key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

QStringList RecordCoding::strings(const QJsonArray &array, qsizetype *skipped)
{
    QStringList texts;
    texts.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (element.isString())
            texts.append(element.toString());
        else
            ++*skipped;
    }
    return texts;
}

} // namespace platform

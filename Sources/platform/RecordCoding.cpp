/*
 * Reads single fields out of JSON records, and writes UUIDs, dates and optional texts back. The
 * field readers look up the key, test the JSON type and give an empty optional rather than a
 * converted value, so a number stored as text is not taken for a number. UUID and ISO date texts
 * must have the right shape before they are converted. Calls share only a constant digit table and
 * a fixed pattern, so their order does not matter.
 */
#include "platform/RecordCoding.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

std::optional<QString> RecordCoding::string(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<bool> RecordCoding::boolean(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

std::optional<double> RecordCoding::number(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<qint64> RecordCoding::integer(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // toInteger gives its default for anything that is not a whole number in range: two different
    // defaults agree only when the value itself was taken.
    const qint64 whole = value.toInteger(0);
    // 1.5 gives 0 and then 1, so it is refused; 7 gives 7 both times.
    if (whole != value.toInteger(1))
        return std::nullopt;
    return whole;
}

namespace {

// The value of a hexadecimal digit; -1 for anything else.
constexpr std::array<qint8, 128> recordHexDigits = [] {
    std::array<qint8, 128> digits{};
    digits.fill(-1);
    for (int c = 0; c < 10; ++c)
        digits[std::size_t('0' + c)] = qint8(c);
    for (int c = 0; c < 6; ++c) {
        digits[std::size_t('a' + c)] = qint8(10 + c);
        digits[std::size_t('A' + c)] = qint8(10 + c);
    }
    return digits;
}();

int recordHexDigit(char16_t c)
{
    // The bound keeps characters beyond the table, such as full-width digits, from indexing past
    // its end.
    return c < 128 ? recordHexDigits[c] : -1;
}

} // namespace

std::optional<QUuid> RecordCoding::uuid(const QString &text)
{
    // Read here rather than by QUuid::fromString, which also takes braces and other forms: stored
    // records hold the canonical form only, and a restore reads tens of thousands of them.
    if (text.size() != 36)
        return std::nullopt;
    const char16_t *c = reinterpret_cast<const char16_t *>(text.constData());
    if (c[8] != u'-' || c[13] != u'-' || c[18] != u'-' || c[23] != u'-')
        return std::nullopt;
    std::array<quint8, 16> bytes{};
    std::size_t byte = 0;
    // Reads 16 pairs of digits. After the pair at 6 the index reaches 8, steps over the dash and
    // goes on with 9 and 10. The last pair is 34 and 35, so index + 1 stays inside the text.
    for (qsizetype index = 0; index < 36; index += 2) {
        if (index == 8 || index == 13 || index == 18 || index == 23)
            ++index; // the dash; each group has an even number of digits
        const int high = recordHexDigit(c[index]);
        const int low = recordHexDigit(c[index + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[byte++] = quint8(high << 4 | low);
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), bytes.size()));
}

// Looks for the letters a to f only, so the answer is meaningful just for text that uuid()
// accepts.
bool RecordCoding::isUpperCaseUuidText(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'a' && c <= u'f'; });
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
    // The pattern is needed because Qt::ISODate also takes other forms, such as a date without a
    // time. isValid() then refuses what has the shape but is no date, such as month 13.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(?:Z|[+-]\d{2}:\d{2})$)"));
    const std::optional<QString> text = string(object, key);
    if (!text || !shape.match(*text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    // The offset is already applied here: 07:00:00+02:00 counts as 05:00:00Z.
    return ReferenceDate{double(parsed.toSecsSinceEpoch() - ReferenceDate::unixSecondsAtReference)};
}

QString RecordCoding::uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString RecordCoding::isoText(ReferenceDate date)
{
    // Rounds down, where a plain cast would round toward zero: -0.5 becomes -1, the second before
    // the reference date, and not 0.
    const qint64 unixSeconds = qint64(std::floor(date.seconds)) + ReferenceDate::unixSecondsAtReference;
    return QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC).toString(Qt::ISODate);
}

void RecordCoding::insertOptional(QJsonObject &object, QLatin1String key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

// `skipped` is added to and not reset, so one counter can serve several lists. It must not be null
// when an element may be refused.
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

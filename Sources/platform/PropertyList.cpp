/*
 * Turns property lists into QVariant trees and writes such trees as XML. PropertyList::read looks
 * at the first bytes and hands the data to PropertyListBinaryReader or to XmlReader, which walks
 * the XML by recursive descent; readFile adds a size limit and puts the path before the reason for
 * a failure. A malformed part anywhere in the XML makes the whole read fail, so a caller gets a
 * complete tree or none. Writing is a separate recursion, appendXmlValue, which toXml wraps in the
 * header and the plist element.
 */
#include "platform/PropertyList.h"

#include "platform/FileSystem.h"

#include "platform/PropertyListBinaryReader.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QXmlStreamReader>

#include <limits>

namespace platform {
namespace {

// Property lists are small; a larger "file" is a device or a mistake, not something to load whole.
constexpr qint64 maximumFileSize = 32 * 1024 * 1024;

// An integer as the XML form writes it: optional sign, decimal or "0x" hexadecimal digits.
std::optional<QVariant> integerValue(const QString &text)
{
    QStringView digits = QStringView(text).trimmed();
    bool negative = false;
    // The sign is taken off before the prefix is looked for, so "-0x10" is read as 16 in base 16
    // and then negated to -16.
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X"))) {
        base = 16;
        digits = digits.mid(2);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // Each digit is checked here because toULongLong accepts more than digits: "++5" would
    // otherwise pass, its first plus removed above and its second taken by the conversion.
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        const bool decimal = u >= u'0' && u <= u'9';
        const bool hexadecimal = decimal || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!(base == 10 ? decimal : hexadecimal))
            return std::nullopt;
    }
    bool ok = false;
    const quint64 magnitude = digits.toString().toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    constexpr quint64 largest = quint64(std::numeric_limits<qint64>::max());
    if (negative) {
        // The negative range reaches one further than the positive: 9223372036854775808 is allowed
        // after a minus sign, 9223372036854775809 is not.
        if (magnitude > largest + 1)
            return std::nullopt;
        // The lowest value is returned by name, since its magnitude does not fit a qint64 and
        // could not be negated there.
        return QVariant(magnitude == largest + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude));
    }
    // Values up to 9223372036854775807 are signed; larger ones stay quint64, so a caller may meet
    // either type.
    return magnitude > largest ? QVariant(magnitude) : QVariant(qint64(magnitude));
}

std::optional<QVariant> realValue(const QString &text)
{
    // Case and outer whitespace are dropped first, so " +Infinity " matches as well as "inf".
    const QString lowered = text.trimmed().toLower();
    if (lowered == QLatin1String("inf") || lowered == QLatin1String("+inf") || lowered == QLatin1String("infinity")
        || lowered == QLatin1String("+infinity"))
        return QVariant(std::numeric_limits<double>::infinity());
    if (lowered == QLatin1String("-inf") || lowered == QLatin1String("-infinity"))
        return QVariant(-std::numeric_limits<double>::infinity());
    if (lowered == QLatin1String("nan"))
        return QVariant(std::numeric_limits<double>::quiet_NaN());
    bool ok = false;
    const double value = lowered.toDouble(&ok);
    // A number too large for a double also ends here: "1e999" is refused rather than read as
    // infinity.
    if (!ok)
        return std::nullopt;
    return QVariant(value);
}

// A recursive reader for one document. Its methods share the position of m_xml: value() starts on
// a start tag and leaves the reader on the matching end tag, which lets dictionary() and array()
// take the next end tag they meet as their own. Failures go to m_error, and an empty result passes
// them up.
class XmlReader
{
public:
    explicit XmlReader(const QByteArray &data)
        : m_xml(data)
    {
    }

    std::optional<QVariant> document(QString *error)
    {
        std::optional<QVariant> result;
        // A root other than <plist> is read as a bare value, so a document that is just
        // <dict>…</dict> is accepted.
        if (nextElement() == QXmlStreamReader::StartElement) {
            if (m_xml.name() == QLatin1String("plist")) {
                const auto token = nextElement();
                if (token == QXmlStreamReader::StartElement) {
                    result = value(0);
                    // The value ended on its own end tag, so the next tag must be </plist>; a
                    // second value would be a start tag here. An error already noted keeps its own
                    // message.
                    if (result && nextElement() != QXmlStreamReader::EndElement && m_error.isEmpty())
                        fail(QStringLiteral("a plist holds exactly one value"));
                } else if (token == QXmlStreamReader::EndElement) {
                    fail(QStringLiteral("the plist holds no value"));
                }
            } else {
                result = value(0);
            }
        } else if (m_error.isEmpty() && !m_xml.hasError()) {
            fail(QStringLiteral("no property list element"));
        }
        // Whatever follows the root must still be well-formed XML.
        while (result && m_error.isEmpty() && !m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.tokenType() == QXmlStreamReader::Characters && !m_xml.isWhitespace())
                fail(QStringLiteral("unexpected text after the property list"));
        }
        // The stream can fail without fail() having been called, as in the loop above, so its
        // error is fetched here.
        if (m_error.isEmpty() && m_xml.hasError())
            fail(m_xml.errorString());
        // This drops a value that was already read when something after it was wrong.
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return std::nullopt;
        }
        return result;
    }

private:
    std::nullopt_t fail(const QString &message)
    {
        // The first error wins: callers further up may fail as a consequence, and their message
        // and line would hide the cause.
        if (m_error.isEmpty())
            m_error = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(message);
        return std::nullopt;
    }

    // Advances to the next start or end tag, passing over comments, processing instructions and
    // whitespace; text anywhere else is an error.
    QXmlStreamReader::TokenType nextElement()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return m_xml.tokenType();
            case QXmlStreamReader::Characters:
                // Whitespace between tags is layout; inside a leaf element it is read by text()
                // and kept.
                if (m_xml.isWhitespace())
                    continue;
                fail(QStringLiteral("unexpected text"));
                return QXmlStreamReader::Invalid;
            case QXmlStreamReader::Invalid:
                fail(m_xml.errorString());
                return QXmlStreamReader::Invalid;
            case QXmlStreamReader::EndDocument:
                return QXmlStreamReader::EndDocument;
            // The XML declaration and the DOCTYPE pass through here too.
            default:
                continue;
            }
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return QXmlStreamReader::Invalid;
    }

    std::optional<QString> text()
    {
        // A child element inside a leaf is an error, so <string>a<b/></string> is refused instead
        // of losing a part. On success the reader stands on the end tag, as value() promises.
        const QString contents = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError()) {
            fail(m_xml.errorString());
            return std::nullopt;
        }
        return contents;
    }

    // Reads the element the reader stands on; leaves the reader on its end tag.
    std::optional<QVariant> value(int depth)
    {
        // Bounds the recursion, so that deeply nested input cannot use up the stack. The root has
        // depth 0, and a value at exactly maximumDepth is still read.
        if (depth > PropertyList::maximumDepth)
            return fail(QStringLiteral("the property list is nested too deeply"));
        const QString name = m_xml.name().toString();
        if (name == QLatin1String("dict"))
            return dictionary(depth);
        if (name == QLatin1String("array"))
            return array(depth);

        // What is neither a dictionary nor an array is read as text first, before its name is
        // judged; an unknown element with children therefore fails as an XML error.
        const auto contents = text();
        if (!contents)
            return std::nullopt;
        // Strings keep their whitespace, while the number and date forms below trim it.
        if (name == QLatin1String("string"))
            return QVariant(*contents);
        if (name == QLatin1String("integer")) {
            if (auto number = integerValue(*contents))
                return number;
            return fail(QStringLiteral("\"%1\" is not an integer").arg(*contents));
        }
        if (name == QLatin1String("real")) {
            if (auto number = realValue(*contents))
                return number;
            return fail(QStringLiteral("\"%1\" is not a real number").arg(*contents));
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            // <true></true> and <true/> are the same here; only text other than whitespace is
            // refused.
            if (!contents->trimmed().isEmpty())
                return fail(QStringLiteral("<%1/> holds text").arg(name));
            return QVariant(name == QLatin1String("true"));
        }
        if (name == QLatin1String("date")) {
            QDateTime date = QDateTime::fromString(contents->trimmed(), Qt::ISODate);
            if (!date.isValid())
                return fail(QStringLiteral("\"%1\" is not a date").arg(*contents));
            // Dates are handed out in UTC, whatever offset the text carried.
            return QVariant(date.toUTC());
        }
        if (name == QLatin1String("data")) {
            QByteArray encoded = contents->toLatin1();
            // Base64 in XML is usually wrapped and indented. The strict decoding below stops at
            // any character outside its alphabet, so the layout has to go first.
            encoded.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
            auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("<data> is not base64"));
            return QVariant(*decoded);
        }
        return fail(QStringLiteral("<%1> is not a property list element").arg(name));
    }

    std::optional<QVariant> dictionary(int depth)
    {
        QVariantMap map;
        for (;;) {
            // Each round reads one key and its value. The end tag is accepted only in the key's
            // place, so a key without a value cannot end the dictionary quietly.
            const auto token = nextElement();
            if (token == QXmlStreamReader::EndElement)
                return QVariant(map);
            if (token != QXmlStreamReader::StartElement)
                return fail(QStringLiteral("the dictionary is not closed"));
            if (m_xml.name() != QLatin1String("key"))
                return fail(QStringLiteral("a dictionary value has no <key>"));
            const auto key = text();
            if (!key)
                return std::nullopt;
            // In <key>a</key></dict> the end tag arrives here and is reported with the key's name.
            if (nextElement() != QXmlStreamReader::StartElement)
                return fail(QStringLiteral("the key \"%1\" has no value").arg(*key));
            auto item = value(depth + 1);
            if (!item)
                return std::nullopt;
            // A repeated key replaces the earlier value. The map sorts by key, so the order in the
            // document is not kept.
            map.insert(*key, *item);
        }
    }

    std::optional<QVariant> array(int depth)
    {
        QVariantList list;
        for (;;) {
            const auto token = nextElement();
            if (token == QXmlStreamReader::EndElement)
                return QVariant(list);
            if (token != QXmlStreamReader::StartElement)
                return fail(QStringLiteral("the array is not closed"));
            // Elements count one level deeper than their array, as dictionary values do, so mixed
            // nesting shares one limit.
            auto item = value(depth + 1);
            if (!item)
                return std::nullopt;
            list.append(*item);
        }
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

} // namespace

std::optional<QVariant> PropertyList::read(const QByteArray &data, QString *error)
{
    if (data.startsWith("bplist")) {
        // Another version is refused outright; passed on to the XML reader, it would give a
        // misleading syntax error.
        if (!data.startsWith("bplist00")) {
            if (error)
                *error = QStringLiteral("unsupported binary property list version");
            return std::nullopt;
        }
        return PropertyListBinaryReader(data).document(error);
    }
    // Anything without the binary marker is taken as XML, empty data included, which then fails
    // there.
    return XmlReader(data).document(error);
}

std::optional<QVariant> PropertyList::readFile(const QString &path, QString *error)
{
    auto failWith = [&](const QString &reason) -> std::optional<QVariant> {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, reason);
        return std::nullopt;
    };
    QString reason;
    // The limit applies before any parsing, and the reason for a failed read is passed on under
    // the path.
    const std::optional<QByteArray> data = FileSystem::readRegularFile(path, maximumFileSize, &reason);
    if (!data)
        return failWith(reason);
    // The same string now collects the parser's reason, which for XML begins with the line number.
    auto value = read(*data, &reason);
    if (!value)
        return failWith(QStringLiteral("Not a valid property list (%1)").arg(reason));
    return value;
}

namespace {

// Appends one value and its contents, each on lines of their own indented by depth. Containers
// call it again for their elements with one tab more.
void appendXmlValue(QByteArray &xml, const QVariant &value, int depth)
{
    const QByteArray indent(depth, '\t');
    // Keys and strings both need this: "a<b&c" becomes "a&lt;b&amp;c", where the raw text would
    // break the XML.
    auto escaped = [](const QString &text) { return text.toHtmlEscaped().toUtf8(); };
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        xml += indent + "<dict>\n";
        const QVariantMap map = value.toMap();
        // The map is walked in key order, so equal maps give the same text.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            xml += indent + "\t<key>" + escaped(it.key()) + "</key>\n";
            appendXmlValue(xml, it.value(), depth + 1);
        }
        xml += indent + "</dict>\n";
        break;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        xml += indent + "<array>\n";
        // A string list is widened to a variant list, so that both kinds share the loop and each
        // string comes back here as a value.
        const QVariantList elements =
            value.typeId() == QMetaType::QStringList ? QVariant(value.toStringList()).toList() : value.toList();
        for (const QVariant &element : elements)
            appendXmlValue(xml, element, depth + 1);
        xml += indent + "</array>\n";
        break;
    }
    // The value is carried by the element's name, matching how XmlReader reads it.
    case QMetaType::Bool:
        xml += indent + (value.toBool() ? "<true/>\n" : "<false/>\n");
        break;
    // The signed and unsigned types share one element; the reader picks the type again from the
    // size of the number.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        xml += indent + "<integer>" + value.toByteArray() + "</integer>\n";
        break;
    default:
        xml += indent + "<string>" + escaped(value.toString()) + "</string>\n";
        break;
    }
}

} // namespace

QByteArray PropertyList::toXml(const QVariant &value)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n";
    // The root value starts at depth 0, level with the plist tags around it.
    appendXmlValue(xml, value, 0);
    xml += "</plist>\n";
    return xml;
}

} // namespace platform

#include "developer/JsonObjectText.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QString>

namespace {

bool isJsonObjectTextBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipJsonObjectTextBlanks(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && isJsonObjectTextBlank(text[at]))
        ++at;
    return at;
}

// The end of the string that opens at `at` (just past its closing quote).
qsizetype jsonObjectTextStringEnd(QByteArrayView text, qsizetype at)
{
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return text.size();
}

// The end of the value that starts at `at`: strings and nested brackets skipped whole, scalars
// up to the next delimiter.
qsizetype jsonObjectTextValueEnd(QByteArrayView text, qsizetype at)
{
    if (at >= text.size())
        return at;
    if (text[at] == '"')
        return jsonObjectTextStringEnd(text, at);
    if (text[at] == '{' || text[at] == '[') {
        qsizetype depth = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '"') {
                at = jsonObjectTextStringEnd(text, at);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return at + 1;
            ++at;
        }
        return at;
    }
    while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' && !isJsonObjectTextBlank(text[at]))
        ++at;
    return at;
}

struct JsonObjectTextMember
{
    qsizetype keyBegin = 0;
    QByteArray key; // decoded
    JsonObjectText::Range value;
};

QList<JsonObjectTextMember> jsonObjectTextMembers(QByteArrayView text, JsonObjectText::Range object)
{
    QList<JsonObjectTextMember> members;
    qsizetype at = skipJsonObjectTextBlanks(text, object.begin + 1);
    while (at < object.end && text[at] == '"') {
        JsonObjectTextMember member;
        member.keyBegin = at;
        const qsizetype keyEnd = jsonObjectTextStringEnd(text, at);
        const QJsonDocument key = QJsonDocument::fromJson('[' + text.sliced(at, keyEnd - at).toByteArray() + ']');
        member.key = key.array().at(0).toString().toUtf8();
        at = skipJsonObjectTextBlanks(text, keyEnd);
        at = skipJsonObjectTextBlanks(text, at + 1); // the colon
        member.value = {at, jsonObjectTextValueEnd(text, at)};
        members.append(member);
        at = skipJsonObjectTextBlanks(text, member.value.end);
        if (at < object.end && text[at] == ',')
            at = skipJsonObjectTextBlanks(text, at + 1);
    }
    return members;
}

// The blanks that open the line holding `at`, when only blanks stand before it there.
QByteArray jsonObjectTextIndentBefore(QByteArrayView text, qsizetype at)
{
    qsizetype start = at;
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t'))
        --start;
    if (start > 0 && text[start - 1] != '\n')
        return {};
    return text.sliced(start, at - start).toByteArray();
}

// The blanks that open the line holding `at`, whatever follows them.
QByteArray jsonObjectTextLineIndent(QByteArrayView text, qsizetype at)
{
    qsizetype start = at;
    while (start > 0 && text[start - 1] != '\n')
        --start;
    qsizetype end = start;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
        ++end;
    return text.sliced(start, end - start).toByteArray();
}

} // namespace

std::optional<JsonObjectText::Range> JsonObjectText::root(QByteArrayView text)
{
    const qsizetype begin = skipJsonObjectTextBlanks(text, 0);
    if (begin >= text.size() || text[begin] != '{')
        return std::nullopt;
    return Range{begin, jsonObjectTextValueEnd(text, begin)};
}

std::optional<JsonObjectText::Range> JsonObjectText::member(QByteArrayView text, Range object, QByteArrayView key)
{
    std::optional<Range> found;
    // The last of duplicate keys, as the JSON reader keeps it.
    for (const JsonObjectTextMember &member : jsonObjectTextMembers(text, object)) {
        if (member.key == key)
            found = member.value;
    }
    return found;
}

QByteArray JsonObjectText::withMember(const QByteArray &text, Range object, QByteArrayView key, QByteArrayView value)
{
    if (const std::optional<Range> existing = member(text, object, key)) {
        QByteArray result = text;
        return result.replace(existing->begin, existing->end - existing->begin, value.toByteArray());
    }
    const QList<JsonObjectTextMember> members = jsonObjectTextMembers(text, object);
    const QByteArray objectIndent = jsonObjectTextLineIndent(text, object.begin);
    // A member on a line of its own takes the indentation of the first one; members on the
    // opening line (`{"a": 1}`) get one more on the same line.
    const bool multiLine = members.isEmpty() || !jsonObjectTextIndentBefore(text, members.first().keyBegin).isEmpty()
                           || text.sliced(object.begin, members.first().keyBegin - object.begin).contains('\n');
    const QByteArray memberIndent =
        members.isEmpty() ? objectIndent + "  " : jsonObjectTextIndentBefore(text, members.first().keyBegin);
    const QByteArray entry = quoted(QString::fromUtf8(key.data(), key.size())) + ": " + value.toByteArray();

    QByteArray result = text;
    if (members.isEmpty()) {
        // `{}` or `{ }`: in a laid-out document the member goes on a line of its own and the brace
        // back to the object's indent; in a one-line document it stays on the line.
        const bool laidOut = text.left(object.begin).contains('\n');
        return result.replace(object.begin + 1, object.end - 1 - (object.begin + 1),
                              laidOut ? '\n' + memberIndent + entry + '\n' + objectIndent : entry);
    }
    const qsizetype after = members.last().value.end;
    return result.insert(after, multiLine ? ",\n" + memberIndent + entry : ", " + entry);
}

QByteArray JsonObjectText::quoted(const QString &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <optional>

// Edits one member of a JSON object in the text of a valid JSON document, leaving every other
// byte where it was: the order of keys, the layout and the escapes the author chose. Node reads
// some objects in their written order (`exports`, `imports`), so a writer that sorts keys can
// change what a package resolves to.
class JsonObjectText
{
public:
    JsonObjectText() = delete;

    // The byte range of a value in the text: [begin, end).
    struct Range
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    // The value of `key` in the object whose text is `object` inside `text`; none when the
    // object has no such member. `text` must be valid JSON (as QJsonDocument accepts it).
    static std::optional<Range> member(QByteArrayView text, Range object, QByteArrayView key);

    // The whole document's range when it is an object.
    static std::optional<Range> root(QByteArrayView text);

    // Sets `key` of the object at `object` to the serialised JSON `value`: replaces the value of
    // an existing member in place, or adds the member at the end of the object with the
    // indentation its members already use.
    static QByteArray withMember(const QByteArray &text, Range object, QByteArrayView key, QByteArrayView value);

    // The JSON text of a string.
    static QByteArray quoted(const QString &value);
};

// Finding the JSON document in command output that mixes log lines with JSON.
#include "engine/InstallerEngine.h"

#include "engine/JSONCandidateScanner.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

// Pulls JSON out of mixed text by trying bracketed stretches until one parses, then checks its
// shape. The object and array readers both build on this search and parse its bytes again, so they
// judge only the first document found. The element checks take values already parsed and accept or
// reject them whole.
std::optional<QByteArray> InstallerEngine::firstJSONData(const QString &text)
{
    // The first balanced candidate, searched from every opening bracket in order, that parses.
    JSONCandidateScanner scanner(text);
    for (std::size_t opener = 0; opener < scanner.openerCount(); ++opener) {
        std::optional<QByteArray> candidate = scanner.candidate(opener);
        if (!candidate)
            continue;
        QJsonParseError error;
        QJsonDocument::fromJson(*candidate, &error);
        if (error.error == QJsonParseError::NoError)
            return QByteArray(candidate->constData(), candidate->size()); // the scanner's bytes are borrowed
    }
    return std::nullopt;
}

// For `[1] {"a":1}` this gives none: the array parses first, and the object behind it is not
// tried. A log prefix such as `[info]` is not valid JSON, so it does not end the search.
std::optional<QJsonObject> InstallerEngine::firstJSONObject(const QString &text)
{
    const std::optional<QByteArray> data = firstJSONData(text);
    if (!data)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QJsonArray> InstallerEngine::firstJSONArrayOfObjects(const QString &text)
{
    const std::optional<QByteArray> data = firstJSONData(text);
    if (!data)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isArray())
        return std::nullopt;
    return arrayOfObjects(document.array());
}

// An empty array passes and comes back empty; none means a value of another type or an element
// that is not an object.
std::optional<QJsonArray> InstallerEngine::arrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
    }
    return array;
}

std::optional<QStringList> InstallerEngine::arrayOfStrings(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList strings;
    for (const QJsonValue &element : value.toArray()) {
        // One wrong element drops the whole list: `["a", 1]` gives none, not `["a"]`.
        if (!element.isString())
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

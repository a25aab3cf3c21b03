/*
 * Judges the bytes of a catalog in stages and stops at the first that fails: size, JSON syntax,
 * the type of each field, the schema number, the count of models, then the content of each model.
 * The result carries either the whole document or a failure, which message() turns into text. No
 * network or file is touched, so the same checks serve a fresh download and a cached copy. The
 * order of the stages decides which failure is reported when several apply.
 */
#include "models/LocalModelCatalogService.h"

#include "models/InternetDateTime.h"
#include "models/JSONInteger.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

namespace {

using Outcome = LocalModelCatalogService::Outcome;
using Failure = LocalModelCatalogService::Failure;

Outcome catalogFailure(Failure failure, const QString &detail = {})
{
    return {std::nullopt, failure, detail};
}

// Takes the name of the top-level key. For "models" it also stands for a single entry that could
// not be read.
Outcome unreadableCatalogField(const char *key)
{
    return catalogFailure(Failure::Unreadable,
                          QStringLiteral("The catalog's \"%1\" is missing or of the wrong type.").arg(QLatin1String(key)));
}

// Both ends count: 0 and 5 pass, 5.1 does not.
bool isCatalogScore(double score)
{
    return score >= 0 && score <= 5;
}

// Only the query may carry a quantization tag: "maker/model@q4" passes as a query and fails as a
// provider id. Family, summary and badges are not judged, and size and context have no upper
// limit.
bool isAcceptableCandidate(const LocalModelCandidate &model)
{
    return !model.name.isEmpty() && !model.query.isEmpty() && !model.providerId.isEmpty()
        && LocalModelCatalogService::isValidSlugPath(model.query, true)
        && LocalModelCatalogService::isValidSlugPath(model.providerId, false) && model.fileSizeGB > 0
        && model.maxContextK >= 1 && isCatalogScore(model.qualityScore) && isCatalogScore(model.codingScore)
        && isCatalogScore(model.reasoningScore) && isCatalogScore(model.speedScore)
        && isCatalogScore(model.toolUseScore);
}

} // namespace

QString LocalModelCatalogService::Outcome::message() const
{
    // Having no default lets the compiler warn when a new Failure has no case. Ask only when there
    // is no document, since a success carries a failure value too.
    switch (failure) {
    case Failure::InvalidEndpoint: return QStringLiteral("The model catalog endpoint is not trusted.");
    case Failure::InvalidResponse: return QStringLiteral("The model catalog could not be downloaded.");
    case Failure::UnsupportedSchema: return QStringLiteral("The model catalog format is newer than this Quillmere version.");
    case Failure::InvalidCatalog: return QStringLiteral("The model catalog did not pass validation.");
    case Failure::Unreadable:
    case Failure::Transport: return detail;
    }
    return detail;
}

LocalModelCatalogService::Outcome LocalModelCatalogService::decodeAndValidate(const QByteArray &data)
{
    // Checked before parsing, so an oversized body costs no parser work. The limit itself is
    // refused: 511999 bytes is the most that passes.
    if (data.size() >= byteLimit)
        return catalogFailure(Failure::InvalidCatalog);

    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return catalogFailure(Failure::Unreadable, parseError.errorString());
    if (!json.isObject())
        return catalogFailure(Failure::Unreadable, QStringLiteral("The catalog is not a JSON object."));
    const QJsonObject object = json.object();

    LocalModelCatalogDocument document;
    const std::optional<qint64> schema = strictJsonInteger(object.value(QLatin1String("schemaVersion")));
    if (!schema)
        return unreadableCatalogField("schemaVersion");
    const std::optional<qint64> version = strictJsonInteger(object.value(QLatin1String("catalogVersion")));
    if (!version)
        return unreadableCatalogField("catalogVersion");
    const QJsonValue generatedAt = object.value(QLatin1String("generatedAt"));
    // A value that is not a string never reaches the date parser and counts as unreadable.
    const std::optional<QDateTime> generated
        = generatedAt.isString() ? InternetDateTime::parse(generatedAt.toString()) : std::nullopt;
    if (!generated)
        return unreadableCatalogField("generatedAt");
    const QJsonValue source = object.value(QLatin1String("source"));
    if (!source.isString())
        return unreadableCatalogField("source");
    const QJsonValue models = object.value(QLatin1String("models"));
    if (!models.isArray())
        return unreadableCatalogField("models");
    // One unreadable entry refuses the whole catalog instead of being skipped.
    for (const QJsonValue &entry : models.toArray()) {
        const std::optional<LocalModelCandidate> model
            = entry.isObject() ? LocalModelCandidate::fromJson(entry.toObject()) : std::nullopt;
        if (!model)
            return unreadableCatalogField("models");
        document.models.append(*model);
    }
    document.schemaVersion = *schema;
    document.catalogVersion = *version;
    document.generatedAt = *generated;
    document.source = source.toString();

    if (document.schemaVersion != 1)
        return catalogFailure(Failure::UnsupportedSchema);
    // From 1 to 100 models are accepted.
    if (document.models.isEmpty() || document.models.size() > 100)
        return catalogFailure(Failure::InvalidCatalog);
    QSet<QString> names;
    for (const LocalModelCandidate &model : std::as_const(document.models)) {
        // The name identifies a model in lists, so a second one with the same name refuses the
        // catalog. The comparison is case-sensitive.
        if (!isAcceptableCandidate(model) || names.contains(model.name))
            return catalogFailure(Failure::InvalidCatalog);
        names.insert(model.name);
    }
    // The failure beside a document is only a filler; callers test the document first.
    return {document, Failure::InvalidResponse, {}};
}

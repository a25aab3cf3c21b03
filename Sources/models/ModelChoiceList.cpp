/*
 * Supplies OpenRouter models for a picker, either from a fixed table or by decoding a JSON reply.
 * Decoding checks the document's outer shape, then walks the items: a malformed item fails the
 * whole reply, while a blank or repeated id only drops that item. What survives passes through the
 * same display-name sort that is offered to callers. The constant table is the only lasting state,
 * so the calls need no particular order.
 */
#include "models/ModelChoiceList.h"

#include "platform/LocalizedOrder.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include <algorithm>
#include <numeric>

// The table is built on the first call and lives until the program ends, so callers may hold on to
// the reference.
const QList<OpenRouterModel> &ModelChoiceList::builtInOpenRouterModels()
{
    static const QList<OpenRouterModel> models = {
        {QStringLiteral("openrouter/qwen/qwen3.8-flash"), QStringLiteral("⭐ Qwen 3.8 Flash")},
        {QStringLiteral("openrouter/qwen/qwen3.8-27b"), QStringLiteral("⭐ Qwen 3.8 27B")},
        {QStringLiteral("openrouter/qwen/qwen3.8-max"), QStringLiteral("Qwen 3.8 Max")},
        {QStringLiteral("openrouter/z-ai/glm-5.3-flash"), QStringLiteral("⭐ GLM 5.3 Flash")},
        {QStringLiteral("openrouter/deepseek/deepseek-v4-flash"), QStringLiteral("⭐ DeepSeek V4 Flash")},
        {QStringLiteral("openrouter/nvidia/nemotron-3.5-lightning"), QStringLiteral("⭐ Nemotron 3.5 Lightning")},
        {QStringLiteral("openrouter/openai/gpt-5.4-mini"), QStringLiteral("⭐ GPT-5.4 Mini")},
        {QStringLiteral("openrouter/openai/gpt-5.4"), QStringLiteral("GPT-5.4")},
        {QStringLiteral("openrouter/openai/gpt-5.5"), QStringLiteral("OpenAI: GPT-5.5")},
        {QStringLiteral("openrouter/google/gemini-3.7-flash"), QStringLiteral("Gemini 3.7 Flash")},
        {QStringLiteral("openrouter/google/gemini-2.5-flash"), QStringLiteral("Gemini 2.5 Flash")},
        {QStringLiteral("openrouter/anthropic/claude-sonnet-5"), QStringLiteral("Claude Sonnet 5")},
        {QStringLiteral("openrouter/x-ai/grok-4.6"), QStringLiteral("Grok 4.6")},
        {QStringLiteral("openrouter/mistralai/mistral-small-2603"), QStringLiteral("Mistral Small 4")},
    };
    return models;
}

QList<OpenRouterModel> ModelChoiceList::sortedByDisplayName(QList<OpenRouterModel> models)
{
    // Position i in the names belongs to model i; the order worked out from the names is applied
    // to the models by position, so both lists must stay in step.
    QStringList names;
    names.reserve(models.size());
    for (const OpenRouterModel &model : models)
        names.append(model.displayName);
    return platform::reordered(std::move(models), platform::caseInsensitiveOrder(names));
}

// Exactly one half of the result carries meaning: a list with an empty error, or no list with an
// error text. An empty "data" array is a success with an empty list.
ModelChoiceList::Decoded ModelChoiceList::openRouterModels(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("The data couldn’t be read because it isn’t in the correct format.")};
    // Reading before the object check does no harm: a document that is not an object yields an
    // empty object, and the value is then undefined.
    const QJsonValue data = document.object().value(QLatin1String("data"));
    if (!document.isObject() || !data.isArray())
        return {std::nullopt, QStringLiteral("The data couldn’t be read because it is missing.")};

    QList<OpenRouterModel> models;
    const QJsonArray items = data.toArray();
    models.reserve(items.size());
    QSet<QString> seen;
    seen.reserve(items.size());
    for (const QJsonValue &item : items) {
        const QJsonValue id = item.toObject().value(QLatin1String("id"));
        if (!item.isObject() || !id.isString())
            return {std::nullopt, QStringLiteral("The data couldn’t be read because it is missing.")};
        const QString text = id.toString();
        // Trimming serves this test alone. The id is compared and stored with its blanks, so " a"
        // and "a" count as two models.
        if (text.trimmed().isEmpty())
            continue;
        // The name is checked before the repeat test, so a number as name fails the reply even on
        // an item that would be dropped as a repeat.
        const QJsonValue name = item.toObject().value(QLatin1String("name"));
        if (!name.isString() && !name.isNull() && !name.isUndefined())
            return {std::nullopt, QStringLiteral("The data couldn’t be read because it isn’t in the correct format.")};
        // A repeated id would be two picker rows for one model: the first stays.
        if (!seen.contains(text)) {
            seen.insert(text);
            models.append({QStringLiteral("openrouter/") + text, name.isString() ? name.toString() : text});
        }
    }
    return {sortedByDisplayName(std::move(models)), {}};
}

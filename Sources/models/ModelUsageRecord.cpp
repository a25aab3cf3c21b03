/*
 * Converts a usage record to a JSON object and back. Both directions share one set of key names,
 * and reading is all or nothing: each field is decoded on its own, and a record is built only when
 * all of them succeeded. Negative token counts are the exception, being raised to 0 instead of
 * refused.
 */
#include "models/ModelUsageRecord.h"

#include <algorithm>

#include "platform/RecordCoding.h"

using platform::RecordCoding;

namespace {
namespace usageKeys {
// These names are part of the stored format. Since reading requires each key, renaming one makes
// the records already saved unreadable.
constexpr QLatin1String id("id");
constexpr QLatin1String createdAt("createdAt");
constexpr QLatin1String model("model");
constexpr QLatin1String inputTokens("inputTokens");
constexpr QLatin1String outputTokens("outputTokens");
constexpr QLatin1String totalTokens("totalTokens");
constexpr QLatin1String estimatedCostUSD("estimatedCostUSD");
} // namespace usageKeys
} // namespace

QJsonObject ModelUsageRecord::toJson() const
{
    return QJsonObject{
        {usageKeys::id, RecordCoding::uuidText(id)},
        {usageKeys::createdAt, createdAt.seconds},
        {usageKeys::model, model},
        {usageKeys::inputTokens, inputTokens},
        {usageKeys::outputTokens, outputTokens},
        {usageKeys::totalTokens, totalTokens},
        {usageKeys::estimatedCostUSD, estimatedCostUSD},
    };
}

std::optional<ModelUsageRecord> ModelUsageRecord::fromJson(const QJsonValue &value)
{
    // A value that is not an object becomes an empty object here, so it fails the check below like
    // a record with no fields.
    const QJsonObject object = value.toObject();
    const auto id = RecordCoding::uuid(object, usageKeys::id);
    const auto createdAt = RecordCoding::date(object, usageKeys::createdAt);
    // Not const, unlike its neighbours, so that the text can be moved into the record.
    auto model = RecordCoding::string(object, usageKeys::model);
    const auto input = RecordCoding::integer(object, usageKeys::inputTokens);
    const auto output = RecordCoding::integer(object, usageKeys::outputTokens);
    const auto total = RecordCoding::integer(object, usageKeys::totalTokens);
    const auto cost = RecordCoding::number(object, usageKeys::estimatedCostUSD);
    if (!id || !createdAt || !model || !input || !output || !total || !cost)
        return std::nullopt;
    // A negative count is no count; the sums over the records must never go below zero.
    return ModelUsageRecord{*id,
                            *createdAt,
                            std::move(*model),
                            std::max<qint64>(*input, 0),
                            std::max<qint64>(*output, 0),
                            std::max<qint64>(*total, 0),
                            *cost};
}

/*
 * Saves the usage records under a single preference key and loads them again. Loading also sorts
 * the list and writes it back, so a read changes the stored data.
 */
#include "models/ModelUsageStore.h"

#include "platform/StoredData.h"

#include <QtCore/QJsonArray>

#include <algorithm>

using platform::StoredData;

const platform::PreferenceKey<QByteArray> ModelUsageStore::recordsKey{"quillmere.modelUsage.records.v1", {}};

void ModelUsageStore::persistModelUsageRecords(platform::Preferences &preferences,
                                               const QList<ModelUsageRecord> &records)
{
    StoredData::writeList(preferences, recordsKey, records);
}

std::optional<QList<ModelUsageRecord>> ModelUsageStore::restoreModelUsageRecords(platform::Preferences &preferences)
{
    std::optional<QList<ModelUsageRecord>> records =
        StoredData::readList<ModelUsageRecord>(preferences, recordsKey, &ModelUsageRecord::fromJson);
    if (!records)
        return std::nullopt;
    // Recording adds at the front and cuts at the end, so the list must be newest first or the cut
    // would drop recent runs.
    std::stable_sort(records->begin(), records->end(), [](const ModelUsageRecord &a, const ModelUsageRecord &b) {
        return a.createdAt > b.createdAt;
    });
    persistModelUsageRecords(preferences, *records);
    return records;
}

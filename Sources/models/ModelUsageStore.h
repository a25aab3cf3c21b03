#pragma once

#include "models/ModelUsageRecord.h"
#include "platform/Preferences.h"

#include <QtCore/QList>

#include <optional>

// The model usage records in the preferences: one compact JSON array, newest first.
class ModelUsageStore
{
public:
    ModelUsageStore() = delete;

    static const platform::PreferenceKey<QByteArray> recordsKey;

    static void persistModelUsageRecords(platform::Preferences &preferences, const QList<ModelUsageRecord> &records);
    // The stored records newest first (stable on equal times), already written back; none when
    // nothing readable is stored. A record that cannot be read is left out, the stored bytes kept
    // aside first. No cap here: recording applies it.
    static std::optional<QList<ModelUsageRecord>> restoreModelUsageRecords(platform::Preferences &preferences);
};

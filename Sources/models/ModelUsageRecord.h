#pragma once

#include "platform/ReferenceDate.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

// The tokens and estimated cost of one successful agent run.
struct ModelUsageRecord
{
    QUuid id;
    platform::ReferenceDate createdAt;
    QString model; // exactly as the caller gave it
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    qint64 totalTokens = 0; // at least 1
    double estimatedCostUSD = 0;

    QJsonObject toJson() const;
    // None unless all seven keys are there with their types (token counts whole numbers).
    static std::optional<ModelUsageRecord> fromJson(const QJsonValue &value);

    friend bool operator==(const ModelUsageRecord &, const ModelUsageRecord &) = default;
};

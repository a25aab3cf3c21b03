#pragma once

#include "models/LocalModelMatch.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One local model the advisor can recommend and the guided install can download into LM Studio.
// Its name is its identity wherever candidates are listed one row each.
struct LocalModelCandidate
{
    QString name;       // e.g. "Qwen 3.5 9B Q4_K_M"
    QString query;      // LM Studio download query: slug path "@" quantization tag
    QString providerId; // the model key without quantization, as LM Studio and OpenClaw name it
    QString family;     // lower-case family word; the install row draws its mark from it
    QString summary;
    double fileSizeGB = 0;
    qint64 maxContextK = 0; // thousands of tokens
    double qualityScore = 0; // the five scores run from 0 to 5
    double codingScore = 0;
    double reasoningScore = 0;
    double speedScore = 0;
    double toolUseScore = 0;
    bool multimodal = false;
    QStringList badges;

    // Doubles compare numerically, so 0.0 equals -0.0; badges compare in order.
    friend bool operator==(const LocalModelCandidate &, const LocalModelCandidate &) = default;

    // "19 GB", "16.1 GB": whole values as integers, others in their shortest exact decimal form.
    QString size() const;
    // "128K" below a thousand, whole millions ("1M") from there on.
    QString context() const;

    LocalModelScoringInput scoringInput() const;

    // Every one of the fourteen keys is required with its JSON type; other keys are ignored. Values
    // are not judged here (the catalog's validation does that). None when anything is missing.
    static std::optional<LocalModelCandidate> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // The candidates this version ships with, used until a downloaded catalog is accepted.
    static const QList<LocalModelCandidate> &builtIn();
};

size_t qHash(const LocalModelCandidate &candidate, size_t seed = 0);

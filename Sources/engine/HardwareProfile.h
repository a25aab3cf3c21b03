#pragma once

#include <QtCore/QString>

// The processor and memory that local models are ranked for.
struct HardwareProfile
{
    QString chip;        // the processor's brand name, or "Apple Silicon" when the system gives none
    int memoryGB = 1;    // installed memory in GiB, rounded, at least 1
    bool isAppleSilicon = false;

    friend bool operator==(const HardwareProfile &, const HardwareProfile &) = default;
};

// The model suggested for a machine, with its size tier.
struct Recommendation
{
    QString tier;
    QString model;
    QString quant;
    QString rationale;

    friend bool operator==(const Recommendation &, const Recommendation &) = default;
};

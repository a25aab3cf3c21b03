#pragma once

#include <QtCore/QString>

#include <optional>

// The model LM Studio reports as loaded (the first line of `lms ps` that names one).
struct LoadedLMStudioModel
{
    QString identifier;         // first column
    QString model;              // the model key, second column
    std::optional<int> context; // loaded context length in tokens, fifth column; none when not a number

    friend bool operator==(const LoadedLMStudioModel &, const LoadedLMStudioModel &) = default;
};

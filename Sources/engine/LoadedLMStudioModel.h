#pragma once

#include <QtCore/QString>

#include <optional>

// The model LM Studio reports as loaded: the first line of `lms ps` that names one, or the first
// loaded instance its server's status lists.
struct LoadedLMStudioModel
{
    QString identifier;         // first column (the server's instance id)
    QString model;              // the model key, second column
    std::optional<int> context; // loaded context length in tokens, the column after the size; none when not a number

    friend bool operator==(const LoadedLMStudioModel &, const LoadedLMStudioModel &) = default;
};

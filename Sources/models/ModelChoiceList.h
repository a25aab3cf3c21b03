#pragma once

#include "models/OpenRouterModel.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The model lists the pickers offer: the built-in OpenRouter list that stands in while the live one
// is empty, and OpenRouter's own model list read from its reply. Pure; callable from any thread.
class ModelChoiceList
{
public:
    ModelChoiceList() = delete;

    // The fourteen OpenRouter models known without asking, in their fixed order (not sorted).
    static const QList<OpenRouterModel> &builtInOpenRouterModels();

    // Ascending by display name, compared as the user's locale does and ignoring letter case;
    // equal names keep their order.
    static QList<OpenRouterModel> sortedByDisplayName(QList<OpenRouterModel> models);

    struct Decoded
    {
        std::optional<QList<OpenRouterModel>> models; // sorted; none when the reply cannot be read
        QString error;                                // why not
    };
    // OpenRouter's {"data": [{"id", "name"}]}: every item needs a text id; items whose id is blank
    // are left out, and so is a repeated id (the first stays); the id keeps its own spelling behind
    // "openrouter/"; a missing or null name shows the bare id.
    static Decoded openRouterModels(const QByteArray &body);
};

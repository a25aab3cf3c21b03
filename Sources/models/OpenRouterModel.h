#pragma once

#include <QtCore/QString>

// One model a picker offers: in the OpenRouter lists "openrouter/" followed by OpenRouter's id, in
// the sign-in list a model of OpenClaw's sign-in runtime.
struct OpenRouterModel
{
    QString id;
    QString displayName;

    friend bool operator==(const OpenRouterModel &, const OpenRouterModel &) = default;
};

#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// The rules over model identifiers ("provider/path", as OpenClaw's configuration names a model):
// what kind a model is, LM Studio's key for it, its display name and legacy repairs. Pure; callable
// from any thread.
class ModelIdentifier
{
public:
    ModelIdentifier() = delete;

    // Models OpenClaw reaches through its own sign-in ("openai-codex/", "openai/",
    // "google-gemini-cli/", "github-copilot/"), blanks around the id allowed.
    static bool isOAuthRuntimeModelID(const QString &id);
    // LM Studio's key for a local model; "" when the id names a cloud or sign-in model.
    static QString localLMStudioModelID(const QString &id);
    // Whether a text can be LM Studio's key of a model ("publisher/name", slug pieces without a
    // quantisation): a catalog's name for people, with its blanks, is none.
    static bool isLMStudioModelKey(const QString &key);
    // "openrouter/openai/gpt-5.4-mini" reads "Gpt 5.4 Mini".
    static QString readableModelName(const QString &id);
    // Kimi ids that no longer resolve become the default OpenRouter model; others come back trimmed.
    static QString repairedLegacyCloudModelID(const QString &id);
    // The id LM Studio reports for a wanted model: the exact key first, else the first id that
    // ends with it (a publisher prefix such as "qwen/"); "" when none.
    static QString localModelMatch(const QString &wanted, const QStringList &reportedIds);
};

/*
 * Answers two questions: what to call a model id, and which model and backend a chat message would
 * get at this moment. Names are looked up in the model lists, with a name made from the id as the
 * last resort. The backend is worked out from the model chatTurnModel returns, so the two answers
 * agree.
 */
#include "modelchoice/ModelsController.h"

#include "models/ModelChoiceList.h"
#include "models/ModelIdentifier.h"

// What a model is called on every screen, and the model a chat turn sent now would use.

namespace {

std::optional<QString> listedName(const QList<OpenRouterModel> &models, const QString &id)
{
    for (const OpenRouterModel &model : models)
        if (model.id == id)
            return model.displayName;
    return std::nullopt;
}

} // namespace

QString ModelsController::modelDisplayName(const QString &id) const
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (trimmed.startsWith(QLatin1String("lmstudio/")))
        return QStringLiteral("Local · ") + ModelIdentifier::localLMStudioModelID(trimmed);
    for (const QList<OpenRouterModel> *models : {&openRouterModelChoices(), &ModelChoiceList::builtInOpenRouterModels(),
                                                 &oauthModelsLive()}) {
        if (const std::optional<QString> name = listedName(*models, trimmed))
            return *name;
    }
    // Outside the loop because this list is built on each call, so there is no lasting object to
    // point at.
    if (const std::optional<QString> name = listedName(runtimeOAuthFallbackModels(), trimmed))
        return *name;
    return ModelIdentifier::readableModelName(trimmed);
}

QString ModelsController::chatTurnModel() const
{
    const ChatResponseMode mode = selectedChatResponseMode();
    const QStringList &local = m_localModels.localLMStudioModels();
    const QString model = selectedChatModel().trimmed();
    if (mode == ChatResponseMode::Fast && inferenceMode() == InferenceMode::Cloud)
        return QStringLiteral("openrouter/openai/gpt-5.4-mini");
    if (mode == ChatResponseMode::Deep && inferenceMode() == InferenceMode::Cloud)
        return QStringLiteral("openrouter/openai/gpt-5.4");
    // Example: in Local mode with "openrouter/x" selected and "a" and "b" listed, the turn uses
    // "lmstudio/a". A prefixed model, or a bare key that is listed, is kept.
    if (mode == ChatResponseMode::Local && !model.startsWith(QLatin1String("lmstudio/")) && !local.contains(model)
        && !local.isEmpty() && !local.first().isEmpty())
        return QStringLiteral("lmstudio/") + local.first();
    return model;
}

ModelsController::InferenceMode ModelsController::chatTurnInferenceMode() const
{
    const QString model = chatTurnModel();
    // A bare key counts as local only while LM Studio lists it; an id that no test recognises
    // falls back to the chosen inference mode.
    if (model.startsWith(QLatin1String("lmstudio/")) || (!model.isEmpty() && m_localModels.localLMStudioModels().contains(model)))
        return InferenceMode::Local;
    if (ModelIdentifier::isOAuthRuntimeModelID(model))
        return InferenceMode::OAuth;
    if (model.startsWith(QLatin1String("openrouter/")))
        return InferenceMode::Cloud;
    return inferenceMode();
}

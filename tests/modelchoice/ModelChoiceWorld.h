#pragma once

#include "core/ApplicationCore.h"
#include "modelchoice/LocalModelsController.h"
#include "modelchoice/ModelsController.h"
#include "recovery/RecoveryService.h"

#include <QtCore/QDir>
#include <QtCore/QUrl>

#include <memory>

// The model choice and what it stands on, made alone as the root makes them: the core, the local
// models (reading the model choice, as the root lets them) and the model choice with the table a
// test fills (an empty one reaches no feature above). No test reaches the network: the catalog and
// OpenRouter are asked on a loopback port nobody listens on. Make it inside a ControllerFixture,
// whose home and preferences it reads.
struct ModelChoiceWorld
{
    explicit ModelChoiceWorld(ModelsController::Dependencies modelsTable = {})
        : localModels(core, localModelsTable())
        , models(core, localModels, std::move(modelsTable))
    {
        keepOffTheNetwork(localModels, models);
    }
    ModelChoiceWorld(const ModelChoiceWorld &) = delete;
    ModelChoiceWorld &operator=(const ModelChoiceWorld &) = delete;

    LocalModelsController::Dependencies localModelsTable()
    {
        LocalModelsController::Dependencies table;
        table.cloudLikeInference = [this] { return models.isCloudLikeInferenceMode(); };
        table.recommendationWorkload = [this] { return models.modelsRecommendationFilter(); };
        return table;
    }

    // The catalog and OpenRouter asked on a loopback port nobody listens on.
    static void keepOffTheNetwork(LocalModelsController &localModels, ModelsController &models)
    {
        localModels.replaceLocalModelCatalogService(std::make_shared<LocalModelCatalogService>(
            LocalModelCatalogService::TrustedOrigin{QStringLiteral("http"), QStringLiteral("127.0.0.1"), 1},
            localModels.localModelCatalogService().cachePath()));
        models.replaceOpenRouterService(std::make_shared<OpenRouterService>(QUrl(QStringLiteral("http://127.0.0.1:1"))));
    }

    // Recovery snapshots of the temporary home (the preferences the root keeps are the root's).
    ApplicationCore core{std::make_shared<RecoveryService>(QDir::homePath())};
    LocalModelsController localModels;
    ModelsController models;
};

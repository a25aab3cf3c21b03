#include "install/InstallController.h"

#include "core/ApplicationCore.h"
#include "install/GuidedSetupRun.h"
#include "modelchoice/LocalModelsController.h"

#include <QtCore/QThreadPool>

// The start of a guided setup run: the options checked once more, the plan made, and the run
// handed to a worker with what it needs of the controller and the model choice.

bool InstallController::guidedSetupLocalRuntimeIsReady(const GuidedSetupPlan &plan, InstallState lmStudioState,
                                                        InstallState modelState)
{
    if (!plan.requiresLMStudio)
        return true;
    const auto usable = [](InstallState state) { return state == InstallState::Ok || state == InstallState::Skip; };
    return usable(lmStudioState) && usable(modelState);
}

std::optional<InstallController::GuidedSetupPlan> InstallController::guidedSetupPlan()
{
    GuidedSetupPlan plan;
    plan.requiresLMStudio = (m_models.inferenceMode() == ModelsController::InferenceMode::Local);
    if (!plan.requiresLMStudio) {
        plan.modelIdentifier = m_models.effectiveModelIdentifier();
        return plan;
    }
    const QString selected = m_localModels.selectedModel().trimmed();
    const QString key = selected.isEmpty() ? m_localModels.recommendation().trimmed() : selected;
    const QMap<QString, QString> queries = m_localModels.modelQueries();
    const QMap<QString, QString> providerIds = m_localModels.localProviderModelIds();
    const QString query = queries.value(key).trimmed();
    const QString providerId = providerIds.value(key).trimmed();
    if (key.isEmpty() || query.isEmpty() || providerId.isEmpty())
        return std::nullopt;
    plan.modelQuery = query;
    plan.modelIdentifier = QStringLiteral("lmstudio/") + providerId;
    return plan;
}

void InstallController::runOpenClawGuidedSetup()
{
    if (m_core.isRunning())
        return;
    const QString validationFailed = QStringLiteral("Setup validation failed");
    if (const QStringList errors = setupValidationErrors(); !errors.isEmpty()) {
        m_core.append(validationFailed);
        for (const QString &error : errors)
            m_core.append(QStringLiteral("  ↳ ") + error);
        return;
    }
    const std::optional<GuidedSetupPlan> plan = guidedSetupPlan();
    if (!plan) {
        m_core.append(validationFailed);
        m_core.append(QStringLiteral("  ↳ The selected local model has no verified LM Studio download or provider identifier."));
        return;
    }
    m_core.setIsRunning(true);
    // What the last run said of its failure and its download describes this run no more.
    noteFailedStep({}, {});
    setModelDownload({});

    GuidedSetupRun::Inputs inputs;
    inputs.plan = *plan;
    // The options screen promises a token for a gateway that has none: a fresh one goes to the
    // writer, which keeps any token or password the configuration already holds.
    const QString gatewayToken = m_models.gatewayToken();
    inputs.gatewayToken = gatewayToken.isEmpty() ? InstallerEngine::freshGatewayToken() : gatewayToken;
    inputs.authProvider = m_models.effectiveAuthProvider();
    // The local path never reads the key.
    if (!plan->requiresLMStudio)
        inputs.providerKey = m_models.requiredProviderKey().trimmed();
    inputs.lmStudioPlaceholderKey = QString::fromLatin1(LocalModelsController::lmStudioPlaceholderKey);
    std::shared_ptr<GuidedSetupActions> actions =
        guidedSetupActions ? guidedSetupActions : std::make_shared<EngineGuidedSetupActions>(engine);
    auto run = std::make_shared<GuidedSetupRun>(this, std::move(actions), std::move(inputs));
    QThreadPool::globalInstance()->start([run] { run->run(); });
}

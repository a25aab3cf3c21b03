/*
 * Holds the constructor and two read-only answers about the install: what blocks a run, and how
 * far the steps have come. Both are computed afresh on each call from the model choice and the
 * status fields, and change nothing.
 */
#include "install/InstallController.h"

#include "core/ApplicationCore.h"
#include "install/InstallSettings.h"
#include "modelchoice/LocalModelsController.h"

// The options' validation and the overall progress of the install steps.

InstallController::InstallController(ApplicationCore &core, ModelsController &models,
                                     LocalModelsController &localModels, UpdatesController &updates,
                                     Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_models(models)
    , m_localModels(localModels)
    , m_updates(updates)
    , m_dependencies(std::move(dependencies))
    , engine(core.engine)
{
}

QStringList InstallController::setupValidationErrors() const
{
    QStringList errors;
    const bool cloudLike = m_models.isCloudLikeInferenceMode();
    // A key is demanded only in cloud-like mode, and neither for OpenAI OAuth nor for a custom
    // provider.
    if (cloudLike && !m_models.isOpenAIOAuthMode() && !(m_models.selectedProvider() == ModelsController::AIProvider::Custom)
        && m_models.requiredProviderKey().isEmpty())
        errors.append(QStringLiteral("Add API key for ") + ModelsController::rawValue(m_models.selectedProvider()));
    // Not trimmed: a name of blanks falls back to the recommendation when the run starts.
    if ((m_models.inferenceMode() == ModelsController::InferenceMode::Local) && m_localModels.selectedModel().isEmpty())
        errors.append(QStringLiteral("Select a local model"));
    // These checks are independent, so one key can give several messages: 12 characters without
    // the prefix reports both the prefix and the length. Blanks around the key are not counted.
    if (cloudLike && (m_models.selectedProvider() == ModelsController::AIProvider::OpenRouter)) {
        if (m_models.selectedOpenRouterModel().trimmed().isEmpty())
            errors.append(QStringLiteral("Select an OpenRouter model"));
        const QString key = m_models.openRouterApiKey().trimmed();
        const QString prefix = InstallSettings::openRouterKeyPrefix();
        if (!key.startsWith(prefix))
            errors.append(QStringLiteral("OpenRouter key should start with '") + prefix + QStringLiteral("'"));
        if (key.size() < 20)
            errors.append(QStringLiteral("OpenRouter key seems too short"));
    }
    return errors;
}

double InstallController::progress() const
{
    int done = 0;
    for (const QString *status : {&m_statusHomebrew, &m_statusLMStudio, &m_statusNode, &m_statusOpenClaw,
                                  &m_statusOpenClawCheck, &m_statusModel}) {
        // "PENDING" and "FAIL" do not count, so a failed step holds the share below 1.
        if (*status == QLatin1String("OK") || *status == QLatin1String("SKIP"))
            ++done;
    }
    // The divisor must match the number of fields listed above; being a double, it keeps the
    // fraction, so three finished steps give 0.5.
    return done / 6.0;
}

/*
 * Wires the controller to the application core and the local models, and holds the small steps
 * that pass state between them. Changes on either side that can alter the chat model label are
 * forwarded as one label signal, and runtime snapshots update the cloud credential flag. The
 * remaining methods save the chat model and publish the outcome of a mode switch.
 */
#include "modelchoice/ModelsController.h"

#include "core/ApplicationCore.h"

// Core and local models are held by reference, so both must outlive this controller.
ModelsController::ModelsController(ApplicationCore &core, LocalModelsController &localModels, Dependencies dependencies,
                                   QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_localModels(localModels)
    , m_dependencies(std::move(dependencies))
{
    for (auto signal : {&ModelsController::inferenceModeChanged, &ModelsController::selectedOpenRouterModelChanged,
                        &ModelsController::selectedOAuthProviderChanged})
        connect(this, signal, this, &ModelsController::openClawChatModelLabelChanged);
    for (auto signal : {&LocalModelsController::activeLocalLMStudioModelChanged, &LocalModelsController::selectedModelChanged,
                        &LocalModelsController::recommendationChanged})
        connect(&m_localModels, signal, this, &ModelsController::openClawChatModelLabelChanged);
    connect(&m_core, &ApplicationCore::currentModelChanged, this, &ModelsController::openClawChatModelLabelChanged);
    // The version is read through from the core and not stored here, so the core's change signal
    // is passed on as this object's own.
    connect(&m_core, &ApplicationCore::openclawInstalledVersionChanged, this, &ModelsController::openclawInstalledVersionChanged);
    connect(&m_core, &ApplicationCore::runtimeSnapshotApplied, this, &ModelsController::followRuntimeSnapshot);
}

QString ModelsController::openclawInstalledVersion() const
{
    return m_core.openclawInstalledVersion();
}

void ModelsController::followRuntimeSnapshot(const RuntimeSnapshot &snapshot)
{
    // A local or missing model says nothing about the cloud credentials the user set up.
    if (snapshot.route == RuntimeRoute::Cloud || snapshot.route == RuntimeRoute::OAuth
        || snapshot.route == RuntimeRoute::Custom)
        setCloudProviderAuthConfigured(snapshot.authReady);
}

QList<QObject *> ModelsController::neighbours() const
{
    return {&m_core, &m_localModels};
}

void ModelsController::storeSelectedChatModel()
{
    const QString model = m_selectedChatModel.trimmed();
    // A blank selection is not written, so the choice saved earlier stays in the preferences.
    if (!model.isEmpty())
        platform::Preferences::standard().set(chatSelectedModelKey, model);
}

void ModelsController::publishModeSwitchStatus(const QString &status, bool succeeded)
{
    // The outcome first: a binding that redraws on the text reads the matching colour.
    setModeSwitchSucceeded(succeeded);
    setModeSwitchStatus(status);
}

#pragma once

#include "core/PublishedField.h"
#include "engine/HardwareProfile.h"
#include "models/LocalModelMatch.h"
#include "models/LocalModelCandidate.h"
#include "models/LocalModelCatalogDocument.h"
#include "models/LocalModelCatalogService.h"
#include "models/ModelHealthRow.h"
#include "engine/LoadedLMStudioModel.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

class ApplicationCore;

// The local models: this machine's hardware and the advice for it, the local-model catalog and
// the advisor's ranking, and LM Studio's models as `lms` lists them, with the credential profile
// older OpenClaw runtimes need for them. The backend selection, the installed OpenClaw version and
// the control centre's log, which it does not own, come through its dependencies.
class LocalModelsController : public QObject
{
    Q_OBJECT

public:
    // What the local models read of the model choice and the features above them: the model choice
    // is built on the local models (it is given them), so they reach it here.
    struct Dependencies
    {
        // The backend selection is a cloud one (cloud or sign-in), for the model health rows: the
        // model choice's.
        std::function<bool()> cloudLikeInference;
        // The workload the Models screen ranks for, which a downloaded catalog's advice follows:
        // the model choice's.
        std::function<LocalModelWorkload()> recommendationWorkload;
    };

    LocalModelsController(ApplicationCore &core, Dependencies dependencies, QObject *parent = nullptr);

    // Hardware and local-model advice.
    QUILLMERE_FIELD(QString, chip, setChip, nullptr);
    QUILLMERE_FIELD(QString, ram, setRam, nullptr);
    QUILLMERE_FIELD(QString, recommendation, setRecommendation, nullptr);
    // Until the hardware probe answers, the machine this application is made for.
    QUILLMERE_FIELD(HardwareProfile, detectedHardwareProfile, setDetectedHardwareProfile, nullptr)
        = HardwareProfile{QStringLiteral("Apple Silicon"), 16, true};
    QUILLMERE_FIELD(QString, selectedModel, setSelectedModel, nullptr);

    // LM Studio, application side.
    QUILLMERE_FIELD(QStringList, localLMStudioModels, setLocalLMStudioModels, nullptr);
    QUILLMERE_FIELD(QString, selectedLocalLMStudioModel, setSelectedLocalLMStudioModel, nullptr);
    QUILLMERE_FIELD(QString, activeLocalLMStudioModel, setActiveLocalLMStudioModel, nullptr);
    QUILLMERE_FIELD(std::optional<int>, activeLocalLMStudioContext, setActiveLocalLMStudioContext, nullptr);
    QUILLMERE_FIELD(QString, localLMStudioSetupStatus, setLocalLMStudioSetupStatus, nullptr);
    QUILLMERE_FIELD(QString, localLMStudioSetupLog, setLocalLMStudioSetupLog, nullptr);
    QUILLMERE_FIELD(bool, localLMStudioSetupInProgress, setLocalLMStudioSetupInProgress, nullptr) = false;
    QUILLMERE_FIELD(bool, localLMStudioRepairInProgress, setLocalLMStudioRepairInProgress, nullptr) = false;

    // The local-model catalog. The downloaded candidates come with the catalog service.
    QUILLMERE_FIELD(QString, localModelCatalogStatus, setLocalModelCatalogStatus, nullptr) = QStringLiteral("Built-in catalog");
    QUILLMERE_FIELD(bool, localModelCatalogIsRefreshing, setLocalModelCatalogIsRefreshing, nullptr) = false;

    // The downloaded local-model catalog.
    QUILLMERE_FIELD(QList<LocalModelCandidate>, remoteLocalModelCandidates, setRemoteLocalModelCandidates, nullptr);

public:
    // --- LM Studio's models
    // Re-reads LM Studio's downloaded and loaded models with `lms` on a worker and publishes them;
    // `then`, when given, runs once that answer is applied (so it reads the new list).
    void refreshLocalLMStudioModels(std::function<void()> then = {});
    // The LM Studio key under which a catalog candidate is already downloaded.
    std::optional<QString> installedLocalModelID(const LocalModelCandidate &candidate) const;
    // The model (in either id form) is loaded in LM Studio and configured for the chat agent.
    bool localLMStudioModelIsReady(const QString &modelID) const;
    // The LM Studio key to configure when the application switches to local inference; "" when
    // LM Studio lists none. Refreshes first, and with `preferLive` asks LM Studio's server which
    // model it serves. Answers on the main thread.
    void resolveLocalLMStudioModelId(bool preferLive, std::function<void(const QString &)> answer);
    // A listing chooses the loaded model over the selection. After the user has chosen `key` (the
    // advisor's "Use", a finished download) the listing that follows is read and the choice kept.
    void keepLocalLMStudioChoice(const QString &key);
    // Before 2026.8.1 OpenClaw accepts a local model only with an "lmstudio" credential profile
    // for the main agent.
    void ensureLMStudioAuthProfileForMainAgent();

    // LM Studio's server has no key check; the profile needs some fixed key.
    static constexpr const char *lmStudioPlaceholderKey = "lm-studio";

    // The installed OpenClaw is 2026.8.1 or later: it scopes sessions by model and needs no LM Studio
    // credential profile. A version text without a number counts as older.
    bool installedOpenClawKeepsModelScopedState() const;
    // The selected profile's state directory; none, after logging "[FAIL] " and `refusal` in the
    // control-centre log, when no single profile can be selected.
    std::optional<QString> selectedStateOrRefuse(const QString &refusal);

    // --- The catalog and the advisor
    // One advisor result: a candidate and the engine's rating of it, identified by the name.
    struct LocalModelRecommendation
    {
        LocalModelCandidate model;
        LocalModelMatch match;
        const QString &id() const { return model.name; }
    };

    // The cached catalog, read and checked on a worker; applied later when it is valid.
    void loadCachedLocalModelCatalog();
    // The same in two steps, for the start-up sequence, which applies its probes in order: the read
    // on a worker, and the application of what it found (nothing when it found none).
    QFuture<std::optional<LocalModelCatalogDocument>> startCachedCatalogProbe() const;
    void applyCachedLocalModelCatalog(const std::optional<LocalModelCatalogDocument> &document);
    // Downloads the catalog; a call while one download runs is dropped.
    Q_INVOKABLE void refreshLocalModelCatalog();
    void applyLocalModelCatalog(const LocalModelCatalogDocument &document);

    // The downloaded candidates, led by the built-in "Latest" ones they lack; the built-in list
    // when nothing was downloaded.
    QList<LocalModelCandidate> localModelCatalog() const;
    // Candidate name to its download query and to its model key; of two equal names the first wins.
    QMap<QString, QString> modelQueries() const;
    QMap<QString, QString> localProviderModelIds() const;
    QStringList modelOptions() const;

    // The candidates ranked for this machine and `workload`, best first. Runs on every redraw.
    QList<LocalModelRecommendation> recommendedLocalModels(LocalModelWorkload workload) const;
    QString localModelAdvisorSummary() const;
    QList<ModelHealthRow> modelHealthRows() const;

    // Tests point the controller at a catalog host of their own.
    void replaceLocalModelCatalogService(std::shared_ptr<LocalModelCatalogService> service);
    const LocalModelCatalogService &localModelCatalogService() const { return *m_localModelCatalogService; }

private:
    struct LMStudioListing
    {
        QStringList models;
        std::optional<LoadedLMStudioModel> loaded;
    };
    void applyLMStudioListing(const LMStudioListing &listing);
    QString resolveLocalLMStudioModelIdAfterLiveAnswer(const QString &liveModel);

    ApplicationCore &m_core;
    const Dependencies m_dependencies;

    int m_lmStudioListingRequest = 0;
    std::shared_ptr<LocalModelCatalogService> m_localModelCatalogService = std::make_shared<LocalModelCatalogService>();
    // Advanced by each download; a replaced service's late answer is dropped.
    int m_localModelCatalogRequest = 0;
};

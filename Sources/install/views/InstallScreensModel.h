#pragma once

#include "core/ApplicationCore.h"
#include "core/FollowedObject.h"
#include "install/InstallController.h"
#include "modelchoice/LocalModelsController.h"
#include "modelchoice/ModelsController.h"
#include "updates/UpdatesController.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// What the guided install's screens show of the install controller and the neighbours it reads
// (the model choice, the local models, the versions and the core), worked out by the screens'
// rules: the options screen's path cards, preflight checks and run button, the progress timeline
// and the ready screen's rows and next steps. It also watches the backend so that a change of its
// value, whoever made it, is brought into line once. Until all five are set it shows nothing.
class InstallScreensModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(InstallController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(ModelsController *modelChoice READ modelChoice WRITE setModelChoice NOTIFY stateChanged)
    Q_PROPERTY(LocalModelsController *localModelChoice READ localModelChoice WRITE setLocalModelChoice NOTIFY stateChanged)
    Q_PROPERTY(UpdatesController *updates READ updates WRITE setUpdates NOTIFY stateChanged)
    Q_PROPERTY(ApplicationCore *core READ core WRITE setCore NOTIFY stateChanged)
    // Only the options screen brings a changed backend into line.
    Q_PROPERTY(bool watchesMode READ watchesMode WRITE setWatchesMode NOTIFY stateChanged)
    // Review pages fix the free disk space: bytes, or -1 for unknown; unset, the volume is asked.
    Q_PROPERTY(QVariant freeBytesOverride MEMBER m_freeBytesOverride NOTIFY changed)

    // Options screen and preflight panel
    Q_PROPERTY(QVariantList pathCards READ pathCards NOTIFY changed)
    Q_PROPERTY(QString modeNote READ modeNote NOTIFY changed)
    Q_PROPERTY(QString machineLine READ machineLine NOTIFY changed)
    Q_PROPERTY(QString recommendedFor READ recommendedFor NOTIFY changed)
    // The local models offered, in catalog order. Each: name, family, summary, size, context, badges.
    Q_PROPERTY(QVariantList localModels READ localModels NOTIFY changed)
    Q_PROPERTY(QVariantList preflightChecks READ preflightChecks NOTIFY changed)
    Q_PROPERTY(int blockingCount READ blockingCount NOTIFY changed)
    Q_PROPERTY(QString preflightHeadline READ preflightHeadline NOTIFY changed)
    Q_PROPERTY(QStringList validationErrors READ validationErrors NOTIFY changed)
    Q_PROPERTY(QString runButtonTitle READ runButtonTitle NOTIFY changed)
    Q_PROPERTY(bool runButtonEnabled READ runButtonEnabled NOTIFY changed)

    // Install progress screen
    Q_PROPERTY(QVariantList timelineRows READ timelineRows NOTIFY changed)
    Q_PROPERTY(bool hasFailedStep READ hasFailedStep NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString downloadLine READ downloadLine NOTIFY changed)
    Q_PROPERTY(QString downloadPercent READ downloadPercent NOTIFY changed)
    // Why a failed step stopped the install; empty while none did.
    Q_PROPERTY(QString failureLine READ failureLine NOTIFY changed)

    // Ready screen
    Q_PROPERTY(QVariantList readyRows READ readyRows NOTIFY changed)
    Q_PROPERTY(QVariantList nextSteps READ nextSteps NOTIFY changed)
    Q_PROPERTY(bool showsOpenLMStudio READ showsOpenLMStudio NOTIFY changed)

    // The "Homebrew Required" alert
    Q_PROPERTY(QString homebrewPromptTitle READ homebrewPromptTitle CONSTANT)
    Q_PROPERTY(QString homebrewPromptText READ homebrewPromptText CONSTANT)
    Q_PROPERTY(bool homebrewInstallOffered READ homebrewInstallOffered CONSTANT)
    // Where Homebrew is not available the alert offers the user's own Node in its place.
    Q_PROPERTY(bool nodeInstallOffered READ nodeInstallOffered CONSTANT)

public:
    using InferenceMode = ModelsController::InferenceMode;

    explicit InstallScreensModel(QObject *parent = nullptr);

    InstallController *state() const { return m_state.get(); }
    void setState(InstallController *state);
    ModelsController *modelChoice() const { return m_models.get(); }
    void setModelChoice(ModelsController *models);
    LocalModelsController *localModelChoice() const { return m_localModels.get(); }
    void setLocalModelChoice(LocalModelsController *localModels);
    UpdatesController *updates() const { return m_updates.get(); }
    void setUpdates(UpdatesController *updates);
    ApplicationCore *core() const { return m_core.get(); }
    void setCore(ApplicationCore *core);
    bool watchesMode() const { return m_watchesMode; }
    void setWatchesMode(bool watches);
    // The backend change of the options screen; by default the install controller's. Tests record.
    std::function<void(InferenceMode)> selectMode;

    QVariantList pathCards() const;
    QString modeNote() const;
    QString machineLine() const;
    QString recommendedFor() const;
    QVariantList localModels() const;
    QVariantList preflightChecks() const;
    int blockingCount() const;
    QString preflightHeadline() const;
    QStringList validationErrors() const;
    QString runButtonTitle() const;
    bool runButtonEnabled() const;

    QVariantList timelineRows() const;
    bool hasFailedStep() const;
    double progress() const;
    QString downloadLine() const;
    QString downloadPercent() const;
    QString failureLine() const;

    QVariantList readyRows() const;
    QVariantList nextSteps() const;
    bool showsOpenLMStudio() const;
    QString homebrewPromptTitle() const;
    QString homebrewPromptText() const;
    bool homebrewInstallOffered() const;
    bool nodeInstallOffered() const;
    // No supported Node, and no npm to install the user's own with.
    bool nodeBlocked() const;

    // A path card or a segment of the Mode picker: the backend of that mode.
    Q_INVOKABLE void choosePath(int mode);
    Q_INVOKABLE void chooseMode(int mode);
    // The preflight panel's "Fix first issue".
    Q_INVOKABLE void fixFirstIssue();
    // The guided run's step under way, how long it has run by the clock now; the view asks once a
    // second while it shows the step.
    Q_INVOKABLE QString stepElapsed() const;

signals:
    void stateChanged();
    void changed();

private:
    // Whether every object the screens read is set.
    bool linked() const { return m_state && m_models && m_localModels && m_updates && m_core; }
    void selectInferenceMode(InferenceMode mode);
    bool apiKeyReady() const;
    std::optional<qint64> freeBytes() const;
    void followInferenceMode();

    FollowedObject<InstallController> m_state{this};
    FollowedObject<ModelsController> m_models{this};
    FollowedObject<LocalModelsController> m_localModels{this};
    FollowedObject<UpdatesController> m_updates{this};
    FollowedObject<ApplicationCore> m_core{this};
    bool m_watchesMode = false;
    QVariant m_freeBytesOverride;
    // The backend last brought into line: every assignment is announced, only a new value acts.
    std::optional<InferenceMode> m_watchedMode;
};

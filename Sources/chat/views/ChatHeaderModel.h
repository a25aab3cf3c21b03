#pragma once

#include "chat/ChatController.h"
#include "core/FollowedObject.h"
#include "modelchoice/LocalModelsController.h"
#include "modelchoice/ModelChoiceModel.h"
#include "modelchoice/ModelsController.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// What the chat screen's header shows and what its pickers call. A model is applied only when the
// user picks one (chooseChatModel), never when the selection changes otherwise: a reconcile, a
// restore or a repair must not rewrite OpenClaw's configuration, restart its gateway or drop its
// stored conversations. It follows the chat (its status and context), and reads and picks the
// model through the two model choice controllers beside it.
class ChatHeaderModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ChatController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(ModelsController *models READ models WRITE setModels NOTIFY modelsChanged)
    Q_PROPERTY(LocalModelsController *localModels READ localModels WRITE setLocalModels NOTIFY localModelsChanged)
    // Its own notification: the header's form reloads only when the backend changes, never while
    // the new form's picker reconciles the chat model as it appears.
    Q_PROPERTY(bool localHeader READ localHeader NOTIFY localHeaderChanged)
    Q_PROPERTY(QString modeText READ modeText NOTIFY changed)
    Q_PROPERTY(QString modelLabel READ modelLabel NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY changed)
    Q_PROPERTY(QString statusColorRole READ statusColorRole NOTIFY changed)
    // OpenClaw is not installed: the header offers the install in place of a ready state.
    Q_PROPERTY(bool offersOpenClawInstall READ offersOpenClawInstall NOTIFY changed)
    Q_PROPERTY(ModelChoiceModel *chatModelChoices READ chatModelChoices CONSTANT)
    Q_PROPERTY(ModelChoiceModel *localChoices READ localChoices CONSTANT)
    Q_PROPERTY(int chatModelIndex READ chatModelIndex NOTIFY changed)
    Q_PROPERTY(int localIndex READ localIndex NOTIFY changed)
    Q_PROPERTY(bool autoSetupEnabled READ autoSetupEnabled NOTIFY changed)
    Q_PROPERTY(bool lmStudioButtonsEnabled READ lmStudioButtonsEnabled NOTIFY changed)
    // The context bar under the transcript.
    Q_PROPERTY(QString contextLabel READ contextLabel NOTIFY contextChanged)
    Q_PROPERTY(QString contextColorRole READ contextColorRole NOTIFY contextChanged)
    Q_PROPERTY(double contextFillWidth READ contextFillWidth NOTIFY contextChanged)

public:
    using InferenceMode = ModelsController::InferenceMode;

    // What the header starts: by default what the chat and the model choice do; tests record.
    struct Actions
    {
        std::function<void()> reconcileChatModel;
        std::function<void()> applyChatModel;
        // The screen is shown: the configured model read back, then the sign-in usage.
        std::function<void()> screenShown;
    };

    explicit ChatHeaderModel(QObject *parent = nullptr);

    ChatController *state() const { return m_state.get(); }
    void setState(ChatController *state);
    ModelsController *models() const { return m_models.get(); }
    void setModels(ModelsController *models);
    LocalModelsController *localModels() const { return m_localModels.get(); }
    void setLocalModels(LocalModelsController *localModels);
    void setActions(Actions actions);

    bool localHeader() const;
    QString modeText() const;
    QString modelLabel() const;
    QString statusText() const;
    QString statusIcon() const;
    QString statusColorRole() const;
    bool offersOpenClawInstall() const;
    ModelChoiceModel *chatModelChoices() { return &m_chatModelChoices; }
    ModelChoiceModel *localChoices() { return &m_localChoices; }
    int chatModelIndex() const;
    int localIndex() const;
    bool autoSetupEnabled() const;
    bool lmStudioButtonsEnabled() const;
    QString contextLabel() const;
    QString contextColorRole() const;
    // The filled part of the 92-point gauge.
    double contextFillWidth() const;

    Q_INVOKABLE void screenShown();
    // The cloud header's chat model picker comes into view.
    Q_INVOKABLE void chatModelPickerShown();
    // The header's "Install OpenClaw": the install screen.
    Q_INVOKABLE void openInstall();
    // The user picks an entry.
    Q_INVOKABLE void chooseChatModel(int row);
    // The local picker's entry becomes the chat's model as well.
    Q_INVOKABLE void chooseLocalModel(int row);
    // The local header's LM Studio buttons.
    Q_INVOKABLE void autoSetup();
    Q_INVOKABLE void scan();
    Q_INVOKABLE void repair();

signals:
    void stateChanged();
    void modelsChanged();
    void localModelsChanged();
    void changed();
    void localHeaderChanged();
    void contextChanged();

private:
    Actions actions() const;
    void updateChoices();
    // The same, announced as a change of the header.
    void updateChoicesAndAnnounce()
    {
        updateChoices();
        emit changed();
    }

    FollowedObject<ChatController> m_state{this};
    FollowedObject<ModelsController> m_models{this};
    FollowedObject<LocalModelsController> m_localModels{this};
    std::optional<Actions> m_actions;
    ModelChoiceModel m_chatModelChoices;
    ModelChoiceModel m_localChoices;
};

#pragma once

#include "chat/ChatController.h"
#include "core/FollowedObject.h"
#include "developer/DeveloperController.h"
#include "modelchoice/LocalModelsController.h"
#include "modelchoice/ModelChoiceModel.h"
#include "modelchoice/ModelsController.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What the developer screen's frame, request chat and side column read and do: every text,
// symbol and enabled state with a branch comes from here, recomputed whenever the workspace, the
// chat (whose turn a request is and whose composer it fills) or the model choice (whose models the
// picker offers) publishes one of the fields it follows.
class DeveloperScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DeveloperController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(ChatController *chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(ModelsController *models READ models WRITE setModels NOTIFY modelsChanged)
    Q_PROPERTY(LocalModelsController *localModels READ localModels WRITE setLocalModels NOTIFY localModelsChanged)
    // Maps of "title", "value", "icon" and "tint" (a palette role).
    Q_PROPERTY(QVariantList statusItems READ statusItems NOTIFY changed)
    Q_PROPERTY(bool previewRunning READ previewRunning NOTIFY changed)
    Q_PROPERTY(bool secondaryTabActive READ secondaryTabActive NOTIFY changed)
    Q_PROPERTY(QString tabContent READ tabContent NOTIFY changed)
    Q_PROPERTY(QString trailingControls READ trailingControls NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(QString sendTooltip READ sendTooltip NOTIFY changed)
    Q_PROPERTY(bool statusIdle READ statusIdle NOTIFY changed)
    Q_PROPERTY(bool showsImage READ showsImage NOTIFY changed)
    Q_PROPERTY(QString gitSubtitle READ gitSubtitle NOTIFY changed)
    Q_PROPERTY(bool cloneEnabled READ cloneEnabled NOTIFY changed)
    Q_PROPERTY(bool workingTreeClean READ workingTreeClean NOTIFY changed)
    Q_PROPERTY(QString syncText READ syncText NOTIFY changed)
    Q_PROPERTY(QString detectedText READ detectedText NOTIFY changed)
    Q_PROPERTY(QString removeMessage READ removeMessage NOTIFY changed)
    Q_PROPERTY(ModelChoiceModel *chatModelChoices READ chatModelChoices CONSTANT)
    Q_PROPERTY(int chatModelIndex READ chatModelIndex NOTIFY changed)

public:
    explicit DeveloperScreenModel(QObject *parent = nullptr);

    DeveloperController *state() const { return m_state.get(); }
    void setState(DeveloperController *state);
    ChatController *chat() const { return m_chat.get(); }
    void setChat(ChatController *chat);
    ModelsController *models() const { return m_models.get(); }
    void setModels(ModelsController *models);
    LocalModelsController *localModels() const { return m_localModels.get(); }
    void setLocalModels(LocalModelsController *localModels);

    QVariantList statusItems() const;
    bool previewRunning() const;
    bool secondaryTabActive() const;
    QString tabContent() const;
    QString trailingControls() const;
    bool sendEnabled() const;
    QString sendTooltip() const;
    bool statusIdle() const;
    bool showsImage() const;
    QString gitSubtitle() const;
    bool cloneEnabled() const;
    bool workingTreeClean() const;
    QString syncText() const;
    QString detectedText() const;
    QString removeMessage() const;
    ModelChoiceModel *chatModelChoices() { return &m_chatModelChoices; }
    int chatModelIndex() const;

    // The screen is shown: the workspace is prepared for it.
    Q_INVOKABLE void screenShown();
    // A status item pressed, by its place in the bar.
    Q_INVOKABLE void showStatusItem(int index);
    Q_INVOKABLE void toggleProjectsPanel();
    Q_INVOKABLE void runOrStopPreview();
    Q_INVOKABLE void refreshPreview();
    Q_INVOKABLE void selectTab(const QString &tab);
    // The side column shows the Git panel (a tab press, the status item, or the screen shown on it).
    Q_INVOKABLE void gitPanelShown();

    // The composer.
    Q_INVOKABLE void sendOrStop();
    Q_INVOKABLE void send();
    Q_INVOKABLE void pasteImage();
    Q_INVOKABLE void attachImage(const QUrl &file);
    Q_INVOKABLE void prepareProjectChecks();
    // "gitSetup", "gitReview", "database", "deploy" or "logs": the request replaces the composer's text.
    Q_INVOKABLE void prepareRequest(const QString &kind);
    Q_INVOKABLE void reviewChanges();

    // The model picker: reconciled when shown, applied on a pick only, its notes in the developer
    // transcript.
    Q_INVOKABLE void chatModelPickerShown();
    Q_INVOKABLE void chooseChatModel(int row);

    // Folders and files.
    Q_INVOKABLE void chooseFolder(const QUrl &folder);
    Q_INVOKABLE void revealProjectFolder();
    Q_INVOKABLE void reveal(const QString &path);
    Q_INVOKABLE void openItem(const QString &path);
    Q_INVOKABLE void openGitHub();
    Q_INVOKABLE void copyGitStatus();
    // The message's text, redacted, onto the clipboard.
    Q_INVOKABLE void copyText(const QString &text);

    // The removal alert: confirming removes the candidate, any closing clears both candidates.
    Q_INVOKABLE void confirmRemove();
    Q_INVOKABLE void closeRemoveAlert();

    // What the screen starts outside the workspace and the chat; tests record.
    struct Actions
    {
        std::function<void()> prepareWorkspace;
        std::function<void()> refreshGitStatus;
        std::function<void()> reconcileChatModel;
        std::function<void(bool useDeveloperSession)> applyChatModel;
        std::function<void(const QString &command)> runShell; // on a worker
        std::function<void(const QString &path)> reveal;
        std::function<void(const QString &path)> open;
    };
    void setActions(Actions actions) { m_actions = std::move(actions); }
    Actions actions() const;

Q_SIGNALS:
    void stateChanged();
    void chatChanged();
    void modelsChanged();
    void localModelsChanged();
    void changed();

private:
    void update();

    FollowedObject<DeveloperController> m_state{this};
    FollowedObject<ChatController> m_chat{this};
    FollowedObject<ModelsController> m_models{this};
    FollowedObject<LocalModelsController> m_localModels{this};
    ModelChoiceModel m_chatModelChoices;
    std::optional<Actions> m_actions;
    bool m_previewRunningShown = false;
};

/*
 * Combines four followed controllers into what the developer screen reads and does. Signals from
 * them reach update(), which refreshes the model choices and emits changed(); QML then reads the
 * getters again, and these work from current controller values, largely through
 * DeveloperScreenRules, with a fallback when a controller is missing. Presses go the other way, to
 * the workspace or the chat, while jobs such as git refreshes, shell commands and opening files
 * pass through actions(), which setActions() can replace as a whole.
 */
#include "developer/views/DeveloperScreenModel.h"

#include "developer/DeveloperCommand.h"
#include "developer/views/DeveloperScreenRules.h"
#include "engine/SecretRedactor.h"
#include "platform/DefaultBrowser.h"

#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

DeveloperScreenModel::DeveloperScreenModel(QObject *parent)
    : QObject(parent)
{
    // A preview server that ends on its own announces nothing: the running state is looked at
    // again each second, and only a change redraws.
    auto *previewWatch = new QTimer(this);
    previewWatch->setInterval(1000);
    connect(previewWatch, &QTimer::timeout, this, [this] {
        // m_previewRunningShown holds the state at the last update(), so a preview that keeps
        // running, or stays stopped, causes no signal here.
        if (previewRunning() != m_previewRunningShown)
            update();
    });
    previewWatch->start();
}

void DeveloperScreenModel::setState(DeveloperController *state)
{
    // A workspace no longer followed leaves the connection to its core behind too.
    if (!m_state.relinkWithNeighbours(state, &DeveloperController::neighbours))
        return;
    if (m_state) {
        for (auto signal : {&DeveloperController::developerProjectNameChanged, &DeveloperController::developerProjectPathChanged,
                            &DeveloperController::developerGitStatusChanged, &DeveloperController::developerPreviewStatusChanged,
                            &DeveloperController::developerActiveTabChanged,
                            &DeveloperController::developerGitActionRunningChanged,
                            &DeveloperController::developerGitRepoInputChanged,
                            &DeveloperController::developerProjectDeleteCandidateNameChanged,
                            &DeveloperController::selectedChatModelChanged})
            connect(m_state.get(), signal, this, &DeveloperScreenModel::update);
        connect(m_state->core(), &ApplicationCore::currentModelChanged, this, &DeveloperScreenModel::update);
    }
    // The model choices are rebuilt before stateChanged goes out, so its listeners already find
    // the new workspace's list.
    update();
    emit stateChanged();
}

// The four signals match what the getters read from the chat: the sending state, input and image
// for sendEnabled(), the image for showsImage() and the status for statusIdle(). A getter that
// reads another chat field needs that field's signal added here.
void DeveloperScreenModel::setChat(ChatController *chat)
{
    if (!m_chat.relink(chat, {&ChatController::chatIsSendingChanged, &ChatController::developerInputChanged,
                             &ChatController::developerImagePathChanged, &ChatController::chatStatusChanged},
                       this, &DeveloperScreenModel::update))
        return;
    update();
    emit chatChanged();
}

// No getter for the screen's texts or states reads this controller. It is followed for its
// signals, which make update() ask the workspace for its available chat models again;
// setLocalModels() works the same way.
void DeveloperScreenModel::setModels(ModelsController *models)
{
    if (!m_models.relink(models, {&ModelsController::inferenceModeChanged,
                                 &ModelsController::openRouterModelsLiveChanged,
                                 &ModelsController::oauthModelsLiveChanged,
                                 &ModelsController::selectedCloudAuthModeChanged}, this, &DeveloperScreenModel::update))
        return;
    update();
    emit modelsChanged();
}

void DeveloperScreenModel::setLocalModels(LocalModelsController *localModels)
{
    if (!m_localModels.relink(localModels, {&LocalModelsController::activeLocalLMStudioModelChanged,
                                           &LocalModelsController::localLMStudioModelsChanged},
                              this, &DeveloperScreenModel::update))
        return;
    update();
    emit localModelsChanged();
}

// Every changed() comes from here, and all properties that notify through it are read again
// together. The choices are replaced first because chatModelIndex() looks the selected model up in
// them.
void DeveloperScreenModel::update()
{
    m_chatModelChoices.setChoices(m_state ? m_state->availableChatModels() : QList<OpenRouterModel>());
    m_previewRunningShown = previewRunning();
    emit changed();
}

// Replacement actions are returned as a complete set, with no mixing in of defaults. The defaults
// are built anew on each call and filled in by position, so their order must match the fields of
// Actions.
DeveloperScreenModel::Actions DeveloperScreenModel::actions() const
{
    if (m_actions)
        return *m_actions;
    // The functions may be kept longer than the workspace lives; the QPointer turns null when it
    // is destroyed, and they then do nothing.
    QPointer<DeveloperController> state = m_state.get();
    return {[state] { if (state) state->prepareDeveloperWorkspace(); },
            // The preparation's git refresher, where one is set, serves the screen's refreshes too.
            [state] {
                if (state && state->developerWorkspaceRefreshers.gitStatus)
                    state->developerWorkspaceRefreshers.gitStatus();
                else if (state)
                    state->refreshDeveloperGitStatus();
            },
            [state] { if (state) state->reconcileChatModel(); },
            [state](bool developer) { if (state) state->applyChatModel(developer); },
            [](const QString &command) {
                // The command is captured by value because the caller's string may be gone by the
                // time the pool runs the task.
                QThreadPool::globalInstance()->start([command] { DeveloperCommand::run(command); });
            },
            [](const QString &path) { platform::revealInFileBrowser(path); },
            [](const QString &path) { platform::openWithDefaultApplication(path); }};
}

QVariantList DeveloperScreenModel::statusItems() const
{
    QVariantList items;
    if (!m_state)
        return items;
    // showStatusItem() receives a position in this list, so a change of order in the rules has to
    // be matched in its cases.
    for (const DeveloperScreenRules::StatusItem &item :
         DeveloperScreenRules::statusItems(m_state->developerProjectName(), m_state->developerGitStatus(), previewRunning()))
        items.append(QVariantMap{{u"title"_s, item.title}, {u"value"_s, item.value}, {u"icon"_s, item.icon}, {u"tint"_s, item.tint}});
    return items;
}

bool DeveloperScreenModel::previewRunning() const
{
    return m_state && m_state->developerPreviewIsRunning();
}

bool DeveloperScreenModel::secondaryTabActive() const
{
    return m_state && DeveloperScreenRules::developerSecondaryTabIsActive(m_state->developerActiveTab());
}

QString DeveloperScreenModel::tabContent() const
{
    // Without a workspace the rules still decide, given an empty tab name; trailingControls()
    // returns an empty string itself instead.
    return DeveloperScreenRules::tabContent(m_state ? m_state->developerActiveTab() : QString());
}

QString DeveloperScreenModel::trailingControls() const
{
    return m_state ? DeveloperScreenRules::trailingControls(m_state->developerActiveTab()) : QString();
}

bool DeveloperScreenModel::sendEnabled() const
{
    return m_chat && DeveloperScreenRules::sendEnabled(m_chat->chatIsSending(), m_chat->developerInput(),
                                                        m_chat->developerImagePath());
}

QString DeveloperScreenModel::sendTooltip() const
{
    return m_state ? DeveloperScreenRules::sendTooltip(m_state->selectedChatModel(), m_state->chatModelLabel())
                   : QString();
}

bool DeveloperScreenModel::statusIdle() const
{
    return m_chat && DeveloperScreenRules::statusIsIdle(m_chat->chatStatus());
}

bool DeveloperScreenModel::showsImage() const
{
    return m_chat && DeveloperScreenRules::showsImage(m_chat->developerImagePath());
}

QString DeveloperScreenModel::gitSubtitle() const
{
    return m_state ? DeveloperScreenRules::gitSubtitle(m_state->developerGitStatus()) : QString();
}

bool DeveloperScreenModel::cloneEnabled() const
{
    return m_state && DeveloperScreenRules::cloneEnabled(m_state->developerGitActionRunning(), m_state->developerGitRepoInput());
}

bool DeveloperScreenModel::workingTreeClean() const
{
    // Without a workspace there are no changed files to report, so this answers true where the
    // other boolean getters answer false.
    return !m_state || m_state->developerGitStatus().changedFiles.isEmpty();
}

QString DeveloperScreenModel::syncText() const
{
    // A default-constructed status stands in for a missing workspace, so the rules word that case
    // too.
    const DeveloperGitStatus git = m_state ? m_state->developerGitStatus() : DeveloperGitStatus{};
    return DeveloperScreenRules::syncText(git.ahead, git.behind);
}

QString DeveloperScreenModel::detectedText() const
{
    return DeveloperScreenRules::detectedText(m_state ? m_state->developerProjectSummary() : QStringList());
}

QString DeveloperScreenModel::removeMessage() const
{
    const QString name = m_state ? m_state->developerProjectDeleteCandidateName() : QString();
    return u"This removes \""_s + name + u"\" from Quillmere's Developer list. The project folder and files are not deleted."_s;
}

int DeveloperScreenModel::chatModelIndex() const
{
    // -1 means no row is current, as is usual for a view's index.
    return m_state ? m_chatModelChoices.indexOf(m_state->selectedChatModel()) : -1;
}

void DeveloperScreenModel::screenShown()
{
    if (!m_state)
        return;
    actions().prepareWorkspace();
}

// Positions 1 and 2 both open the "github" tab, but only 1 asks for a git refresh itself. Other
// positions are ignored.
void DeveloperScreenModel::showStatusItem(int index)
{
    if (!m_state)
        return;
    switch (index) {
    case 0:
        m_state->setDeveloperProjectsPanelVisible(true);
        break;
    case 1:
        m_state->setDeveloperActiveTab(u"github"_s);
        actions().refreshGitStatus();
        break;
    case 2:
        m_state->setDeveloperActiveTab(u"github"_s);
        break;
    case 3:
        m_state->setDeveloperActiveTab(u"preview"_s);
        break;
    default:
        break;
    }
}

void DeveloperScreenModel::toggleProjectsPanel()
{
    if (m_state)
        m_state->setDeveloperProjectsPanelVisible(!m_state->developerProjectsPanelVisible());
}

void DeveloperScreenModel::runOrStopPreview()
{
    if (!m_state)
        return;
    // The running state is asked for afresh rather than taken from m_previewRunningShown, which
    // can lag until the next timer tick after a preview ends by itself.
    if (previewRunning())
        m_state->developerStopPreview();
    else
        m_state->developerRunPreview(true);
}

void DeveloperScreenModel::refreshPreview()
{
    // A new UUID on each press gives the property a different value every time, so a repeated
    // refresh still counts as a change.
    if (m_state)
        m_state->setDeveloperPreviewRefreshID(QUuid::createUuid());
}

void DeveloperScreenModel::selectTab(const QString &tab)
{
    if (m_state)
        m_state->setDeveloperActiveTab(tab);
}

void DeveloperScreenModel::gitPanelShown()
{
    if (m_state)
        actions().refreshGitStatus();
}

void DeveloperScreenModel::sendOrStop()
{
    if (!m_state || !m_chat)
        return;
    // One control serves both purposes: during a turn it stops the generation, otherwise it sends
    // the composer's content.
    if (m_chat->chatIsSending())
        m_chat->stopChatGeneration();
    else
        send();
}

void DeveloperScreenModel::send()
{
    if (!m_state || !m_chat)
        return;
    // The session has to exist first, because the next line reads its ID to address the message.
    m_state->ensureDeveloperChatSession();
    m_chat->sendChatMessage(m_state->activeDeveloperChatSessionID(), true, std::nullopt, std::nullopt, true);
}

void DeveloperScreenModel::pasteImage()
{
    if (m_state && m_chat)
        m_chat->pasteChatImageFromClipboard(ChatController::ChatImageTarget::DeveloperComposer);
}

void DeveloperScreenModel::attachImage(const QUrl &file)
{
    if (m_state)
        m_state->attachDeveloperImage(file.isLocalFile() ? file.toLocalFile() : QString());
}

void DeveloperScreenModel::prepareProjectChecks()
{
    if (m_state && m_chat)
        m_chat->setDeveloperInput(DeveloperScreenRules::projectChecksRequest(m_state->developerProjectPath()));
}

void DeveloperScreenModel::prepareRequest(const QString &kind)
{
    const QString request = DeveloperScreenRules::preparedRequest(kind);
    // An empty request leaves the composer as it is, so text already typed is not wiped.
    if (m_state && m_chat && !request.isEmpty())
        m_chat->setDeveloperInput(request);
}

// Prepares a review without sending it: the request is put in the composer for the user to send.
// Without a chat that step does nothing, yet the git refresh and the switch to the developer
// screen still happen.
void DeveloperScreenModel::reviewChanges()
{
    if (!m_state)
        return;
    actions().refreshGitStatus();
    prepareRequest(u"gitReview"_s);
    m_state->core()->setScreen(ApplicationCore::Screen::Developer);
}

void DeveloperScreenModel::chatModelPickerShown()
{
    if (m_state)
        actions().reconcileChatModel();
}

void DeveloperScreenModel::chooseChatModel(int row)
{
    // With three choices, rows 0 to 2 pass; -1, a view's value for no selection, is turned away
    // before idAt() is called.
    if (!m_state || row < 0 || row >= m_chatModelChoices.rowCount())
        return;
    // The pick is stored before it is applied, because the apply step receives only the session
    // flag and no model ID.
    m_state->selectChatModel(m_chatModelChoices.idAt(row));
    actions().applyChatModel(true);
}

void DeveloperScreenModel::chooseFolder(const QUrl &folder)
{
    if (m_state)
        m_state->developerChooseFolder(folder.isLocalFile() ? folder.toLocalFile() : QString());
}

void DeveloperScreenModel::revealProjectFolder()
{
    if (m_state)
        reveal(m_state->developerProjectPath());
}

// Works without a workspace, since the default action needs nothing but the path. An empty path,
// such as that of an unset project, starts nothing.
void DeveloperScreenModel::reveal(const QString &path)
{
    if (!path.isEmpty())
        actions().reveal(path);
}

void DeveloperScreenModel::openItem(const QString &path)
{
    if (!path.isEmpty())
        actions().open(path);
}

void DeveloperScreenModel::openGitHub()
{
    if (!m_state)
        return;
    const QString url = m_state->developerGitStatus().githubURL();
    // The command is built only from a non-empty address, so a project without a GitHub address
    // starts no shell.
    if (!url.isEmpty())
        actions().runShell(DeveloperScreenRules::openGitHubCommand(url));
}

void DeveloperScreenModel::copyGitStatus()
{
    if (m_state)
        m_state->copyToClipboard(m_state->developerGitContext());
}

void DeveloperScreenModel::copyText(const QString &text)
{
    if (m_state)
        m_state->copyToClipboard(SecretRedactor::redactConfigText(text));
}

void DeveloperScreenModel::confirmRemove()
{
    if (!m_state)
        return;
    // The removal reads the candidate, so it runs before the closing clears it.
    m_state->deletePendingDeveloperProject();
    closeRemoveAlert();
}

void DeveloperScreenModel::closeRemoveAlert()
{
    if (!m_state)
        return;
    // The ID is cleared before the name, the reverse of the order in
    // DeveloperProjectListModel::requestRemove(), so a pending ID is not left with an empty name
    // in between.
    m_state->setDeveloperProjectDeleteCandidateID(QString());
    m_state->setDeveloperProjectDeleteCandidateName(QString());
}

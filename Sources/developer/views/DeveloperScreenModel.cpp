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
        if (previewRunning() != m_previewRunningShown)
            update();
    });
    previewWatch->start();
}

void DeveloperScreenModel::setState(InstallerViewModel *state)
{
    if (!m_state.relink(state))
        return;
    if (m_state) {
        for (auto signal : {&ChatController::chatIsSendingChanged, &ChatController::developerInputChanged,
                            &ChatController::developerImagePathChanged, &ChatController::chatStatusChanged})
            connect(m_state->chat(), signal, this, &DeveloperScreenModel::update);
        connect(m_state.get(), &InstallerViewModel::selectedChatModelChanged, this, &DeveloperScreenModel::update);
        for (auto signal : {&ModelsController::inferenceModeChanged, &ModelsController::openRouterModelsLiveChanged,
                            &ModelsController::oauthModelsLiveChanged, &ModelsController::selectedCloudAuthModeChanged})
            connect(m_state->models(), signal, this, &DeveloperScreenModel::update);
        for (auto signal : {&LocalModelsController::activeLocalLMStudioModelChanged,
                            &LocalModelsController::localLMStudioModelsChanged})
            connect(m_state->localModels(), signal, this, &DeveloperScreenModel::update);
        for (auto signal : {&DeveloperController::developerProjectNameChanged, &DeveloperController::developerProjectPathChanged,
                            &DeveloperController::developerGitStatusChanged, &DeveloperController::developerPreviewStatusChanged,
                            &DeveloperController::developerActiveTabChanged,
                            &DeveloperController::developerGitActionRunningChanged,
                            &DeveloperController::developerGitRepoInputChanged,
                            &DeveloperController::developerProjectDeleteCandidateNameChanged})
            connect(m_state->developer(), signal, this, &DeveloperScreenModel::update);
        connect(m_state->core(), &ApplicationCore::currentModelChanged, this, &DeveloperScreenModel::update);
    }
    update();
    emit stateChanged();
}

void DeveloperScreenModel::update()
{
    m_chatModelChoices.setChoices(m_state ? m_state->availableChatModels() : QList<OpenRouterModel>());
    m_previewRunningShown = previewRunning();
    emit changed();
}

DeveloperScreenModel::Actions DeveloperScreenModel::actions() const
{
    if (m_actions)
        return *m_actions;
    QPointer<InstallerViewModel> state = m_state.get();
    return {[state] { if (state) state->developer()->prepareDeveloperWorkspace(); },
            // The preparation's git refresher, where one is set, serves the screen's refreshes too.
            [state] {
                if (state && state->developer()->developerWorkspaceRefreshers.gitStatus)
                    state->developer()->developerWorkspaceRefreshers.gitStatus();
                else if (state)
                    state->developer()->refreshDeveloperGitStatus();
            },
            [state] { if (state) state->reconcileSelectedChatModelForCurrentMode(); },
            [state](bool developer) { if (state) state->handleChatModelSelectionChanged(developer); },
            [](const QString &command) {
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
    for (const DeveloperScreenRules::StatusItem &item :
         DeveloperScreenRules::statusItems(m_state->developer()->developerProjectName(), m_state->developer()->developerGitStatus(), previewRunning()))
        items.append(QVariantMap{{u"title"_s, item.title}, {u"value"_s, item.value}, {u"icon"_s, item.icon}, {u"tint"_s, item.tint}});
    return items;
}

bool DeveloperScreenModel::previewRunning() const
{
    return m_state && m_state->developer()->developerPreviewIsRunning();
}

bool DeveloperScreenModel::secondaryTabActive() const
{
    return m_state && DeveloperScreenRules::developerSecondaryTabIsActive(m_state->developer()->developerActiveTab());
}

QString DeveloperScreenModel::tabContent() const
{
    return DeveloperScreenRules::tabContent(m_state ? m_state->developer()->developerActiveTab() : QString());
}

QString DeveloperScreenModel::trailingControls() const
{
    return m_state ? DeveloperScreenRules::trailingControls(m_state->developer()->developerActiveTab()) : QString();
}

bool DeveloperScreenModel::sendEnabled() const
{
    return m_state && DeveloperScreenRules::sendEnabled(m_state->chat()->chatIsSending(), m_state->chat()->developerInput(),
                                                        m_state->chat()->developerImagePath());
}

QString DeveloperScreenModel::sendTooltip() const
{
    return m_state ? DeveloperScreenRules::sendTooltip(m_state->selectedChatModel(), m_state->openClawChatModelLabel())
                   : QString();
}

bool DeveloperScreenModel::statusIdle() const
{
    return m_state && DeveloperScreenRules::statusIsIdle(m_state->chat()->chatStatus());
}

bool DeveloperScreenModel::showsImage() const
{
    return m_state && DeveloperScreenRules::showsImage(m_state->chat()->developerImagePath());
}

QString DeveloperScreenModel::gitSubtitle() const
{
    return m_state ? DeveloperScreenRules::gitSubtitle(m_state->developer()->developerGitStatus()) : QString();
}

bool DeveloperScreenModel::cloneEnabled() const
{
    return m_state && DeveloperScreenRules::cloneEnabled(m_state->developer()->developerGitActionRunning(), m_state->developer()->developerGitRepoInput());
}

bool DeveloperScreenModel::workingTreeClean() const
{
    return !m_state || m_state->developer()->developerGitStatus().changedFiles.isEmpty();
}

QString DeveloperScreenModel::syncText() const
{
    const DeveloperGitStatus git = m_state ? m_state->developer()->developerGitStatus() : DeveloperGitStatus{};
    return DeveloperScreenRules::syncText(git.ahead, git.behind);
}

QString DeveloperScreenModel::detectedText() const
{
    return DeveloperScreenRules::detectedText(m_state ? m_state->developer()->developerProjectSummary() : QStringList());
}

QString DeveloperScreenModel::removeMessage() const
{
    const QString name = m_state ? m_state->developer()->developerProjectDeleteCandidateName() : QString();
    return u"This removes \""_s + name + u"\" from Quillmere's Developer list. The project folder and files are not deleted."_s;
}

int DeveloperScreenModel::chatModelIndex() const
{
    return m_state ? m_chatModelChoices.indexOf(m_state->selectedChatModel()) : -1;
}

void DeveloperScreenModel::screenShown()
{
    if (!m_state)
        return;
    actions().prepareWorkspace();
}

void DeveloperScreenModel::showStatusItem(int index)
{
    if (!m_state)
        return;
    switch (index) {
    case 0:
        m_state->developer()->setDeveloperProjectsPanelVisible(true);
        break;
    case 1:
        m_state->developer()->setDeveloperActiveTab(u"github"_s);
        actions().refreshGitStatus();
        break;
    case 2:
        m_state->developer()->setDeveloperActiveTab(u"github"_s);
        break;
    case 3:
        m_state->developer()->setDeveloperActiveTab(u"preview"_s);
        break;
    default:
        break;
    }
}

void DeveloperScreenModel::toggleProjectsPanel()
{
    if (m_state)
        m_state->developer()->setDeveloperProjectsPanelVisible(!m_state->developer()->developerProjectsPanelVisible());
}

void DeveloperScreenModel::runOrStopPreview()
{
    if (!m_state)
        return;
    if (previewRunning())
        m_state->developer()->developerStopPreview();
    else
        m_state->developer()->developerRunPreview(true);
}

void DeveloperScreenModel::refreshPreview()
{
    if (m_state)
        m_state->developer()->setDeveloperPreviewRefreshID(QUuid::createUuid());
}

void DeveloperScreenModel::selectTab(const QString &tab)
{
    if (m_state)
        m_state->developer()->setDeveloperActiveTab(tab);
}

void DeveloperScreenModel::gitPanelShown()
{
    if (m_state)
        actions().refreshGitStatus();
}

void DeveloperScreenModel::sendOrStop()
{
    if (!m_state)
        return;
    if (m_state->chat()->chatIsSending())
        m_state->chat()->stopChatGeneration();
    else
        send();
}

void DeveloperScreenModel::send()
{
    if (!m_state)
        return;
    m_state->developer()->ensureDeveloperChatSession();
    m_state->chat()->sendChatMessage(m_state->developer()->activeDeveloperChatSessionID(), true, std::nullopt, std::nullopt, true);
}

void DeveloperScreenModel::pasteImage()
{
    if (m_state)
        m_state->chat()->pasteChatImageFromClipboard(ChatController::ChatImageTarget::DeveloperComposer);
}

void DeveloperScreenModel::attachImage(const QUrl &file)
{
    if (m_state)
        m_state->developer()->attachDeveloperImage(file.isLocalFile() ? file.toLocalFile() : QString());
}

void DeveloperScreenModel::prepareProjectChecks()
{
    if (m_state)
        m_state->chat()->setDeveloperInput(DeveloperScreenRules::projectChecksRequest(m_state->developer()->developerProjectPath()));
}

void DeveloperScreenModel::prepareRequest(const QString &kind)
{
    const QString request = DeveloperScreenRules::preparedRequest(kind);
    if (m_state && !request.isEmpty())
        m_state->chat()->setDeveloperInput(request);
}

void DeveloperScreenModel::reviewChanges()
{
    if (!m_state)
        return;
    actions().refreshGitStatus();
    prepareRequest(u"gitReview"_s);
    m_state->core()->setScreen(InstallerViewModel::Screen::Developer);
}

void DeveloperScreenModel::chatModelPickerShown()
{
    if (m_state)
        actions().reconcileChatModel();
}

void DeveloperScreenModel::chooseChatModel(int row)
{
    if (!m_state || row < 0 || row >= m_chatModelChoices.rowCount())
        return;
    m_state->setSelectedChatModel(m_chatModelChoices.idAt(row));
    actions().applyChatModel(true);
}

void DeveloperScreenModel::chooseFolder(const QUrl &folder)
{
    if (m_state)
        m_state->developer()->developerChooseFolder(folder.isLocalFile() ? folder.toLocalFile() : QString());
}

void DeveloperScreenModel::revealProjectFolder()
{
    if (m_state)
        reveal(m_state->developer()->developerProjectPath());
}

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
    const QString url = m_state->developer()->developerGitStatus().githubURL();
    if (!url.isEmpty())
        actions().runShell(DeveloperScreenRules::openGitHubCommand(url));
}

void DeveloperScreenModel::copyGitStatus()
{
    if (m_state)
        m_state->clipboard->setPlainText(m_state->developer()->developerGitContext());
}

void DeveloperScreenModel::copyText(const QString &text)
{
    if (m_state)
        m_state->clipboard->setPlainText(SecretRedactor::redactConfigText(text));
}

void DeveloperScreenModel::confirmRemove()
{
    if (!m_state)
        return;
    // The removal reads the candidate, so it runs before the closing clears it.
    m_state->developer()->deletePendingDeveloperProject();
    closeRemoveAlert();
}

void DeveloperScreenModel::closeRemoveAlert()
{
    if (!m_state)
        return;
    m_state->developer()->setDeveloperProjectDeleteCandidateID(QString());
    m_state->developer()->setDeveloperProjectDeleteCandidateName(QString());
}

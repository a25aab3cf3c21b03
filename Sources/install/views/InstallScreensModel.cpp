#include "install/views/InstallScreensModel.h"

#include "install/views/InstallScreenRules.h"
#include "platform/HostSystem.h"
#include "shell/ProviderSetupModel.h"

namespace {

using namespace InstallScreenRules;

QString installScreensTint(Tint tint)
{
    switch (tint) {
    case Tint::Green: return QStringLiteral("green");
    case Tint::Red: return QStringLiteral("red");
    case Tint::Orange: return QStringLiteral("orange");
    case Tint::Accent: return QStringLiteral("accent");
    case Tint::Muted: break;
    }
    return QStringLiteral("muted");
}

QString installScreensMark(Mark mark)
{
    switch (mark) {
    case Mark::Done: return QStringLiteral("done");
    case Mark::Failed: return QStringLiteral("failed");
    case Mark::Neutral: break;
    }
    return QStringLiteral("neutral");
}

ToolVersions installScreensVersions(const InstallerViewModel &state)
{
    const UpdatesController &updates = *state.updates();
    return {updates.brewVersion(), updates.nodeVersion(), updates.openclawInstalledVersion(), updates.lmStudioVersion(),
            updates.nodeUpToDate()};
}

} // namespace

InstallScreensModel::InstallScreensModel(QObject *parent)
    : QObject(parent)
{
}

void InstallScreensModel::setState(InstallerViewModel *state)
{
    if (!m_state.relink(state))
        return;
    if (m_state) {
        InstallerViewModel *linked = m_state.get();
        connect(linked, &InstallerViewModel::modeChanged, this, &InstallScreensModel::changed);
        for (auto signal : {&ModelsController::selectedProviderChanged, &ModelsController::selectedCloudAuthModeChanged,
                            &ModelsController::selectedOpenRouterModelChanged,
                            &ModelsController::hasExistingOpenClawSetupChanged,
                            &ModelsController::openRouterApiKeyChanged, &ModelsController::openAIApiKeyChanged,
                            &ModelsController::anthropicApiKeyChanged, &ModelsController::geminiApiKeyChanged,
                            &ModelsController::xAIApiKeyChanged, &ModelsController::selectedOAuthProviderChanged,
                            &ModelsController::whatsappNumberChanged, &ModelsController::enableWhatsAppChanged})
            connect(linked->models(), signal, this, &InstallScreensModel::changed);
        for (auto signal : {&LocalModelsController::selectedModelChanged, &LocalModelsController::recommendationChanged,
                            &LocalModelsController::chipChanged, &LocalModelsController::ramChanged,
                            &LocalModelsController::localModelCatalogStatusChanged})
            connect(linked->localModels(), signal, this, &InstallScreensModel::changed);
        for (auto signal : {&InstallController::statusHomebrewChanged, &InstallController::statusLMStudioChanged,
                            &InstallController::statusModelChanged, &InstallController::statusNodeChanged,
                            &InstallController::statusOpenClawChanged, &InstallController::statusOpenClawCheckChanged,
                            &InstallController::statusConfigChanged, &InstallController::statusServiceChanged,
                            &InstallController::nodeInstallRunningChanged})
            connect(linked->install(), signal, this, &InstallScreensModel::changed);
        for (auto signal : {&UpdatesController::brewVersionChanged, &UpdatesController::nodeVersionChanged,
                            &UpdatesController::openclawInstalledVersionChanged, &UpdatesController::lmStudioVersionChanged,
                            &UpdatesController::nodeUpToDateChanged})
            connect(linked->updates(), signal, this, &InstallScreensModel::changed);
        for (auto signal : {&ApplicationCore::isRunningChanged, &ApplicationCore::currentDownloadFileChanged,
                            &ApplicationCore::downloadProgressChanged})
            connect(linked->core(), signal, this, &InstallScreensModel::changed);
        connect(linked->models(), &ModelsController::inferenceModeChanged, this, [this] {
            followInferenceMode();
            emit changed();
        });
        m_watchedMode = linked->models()->inferenceMode();
    }
    emit stateChanged();
    emit changed();
}

void InstallScreensModel::setWatchesMode(bool watches)
{
    if (m_watchesMode == watches)
        return;
    m_watchesMode = watches;
    if (m_state)
        m_watchedMode = m_state->models()->inferenceMode();
    emit stateChanged();
}

void InstallScreensModel::followInferenceMode()
{
    const InferenceMode mode = m_state->models()->inferenceMode();
    if (!m_watchesMode || m_watchedMode == mode)
        return;
    m_watchedMode = mode;
    if (selectMode)
        selectMode(mode);
    else
        m_state->selectInferenceModeFromUser(mode);
}

void InstallScreensModel::choosePath(int mode)
{
    if (!m_state)
        return;
    const auto chosen = static_cast<InferenceMode>(mode);
    if (selectMode)
        selectMode(chosen);
    else
        m_state->selectInferenceModeFromUser(chosen);
}

void InstallScreensModel::chooseMode(int mode)
{
    if (m_state)
        m_state->models()->setInferenceMode(static_cast<InferenceMode>(mode));
}

bool InstallScreensModel::apiKeyReady() const
{
    return ProviderSetupModel::installApiKeyReady(m_state->models()->inferenceMode(), m_state->models()->isOpenAIOAuthMode(), m_state->models()->selectedProvider(),
                                                  m_state->models()->requiredProviderKey());
}

std::optional<qint64> InstallScreensModel::freeBytes() const
{
    if (m_freeBytesOverride.isValid()) {
        const qint64 bytes = m_freeBytesOverride.toLongLong();
        return bytes < 0 ? std::nullopt : std::optional<qint64>(bytes);
    }
    return m_state->install()->installDiskSpaceBytes();
}

QVariantList InstallScreensModel::pathCards() const
{
    if (!m_state)
        return {};
    const struct
    {
        InferenceMode mode;
        const char *detail;
        const char *icon;
    } cards[] = {
        {InferenceMode::Cloud, "API key mode with OpenRouter and other providers.", "bolt.fill"},
        {InferenceMode::OAuth, "OpenAI ChatGPT/Codex login, no API key paste.", "person.badge.key"},
        {InferenceMode::Local, "LM Studio local models, more private.", "lock.desktopcomputer"},
    };
    QVariantList result;
    for (const auto &card : cards) {
        result.append(QVariantMap{{QStringLiteral("mode"), int(card.mode)},
                                  {QStringLiteral("title"), InstallerViewModel::rawValue(card.mode)},
                                  {QStringLiteral("detail"), QString::fromUtf8(card.detail)},
                                  {QStringLiteral("icon"), QString::fromUtf8(card.icon)},
                                  {QStringLiteral("selected"),
                                   pathCardSelected(card.mode, m_state->models()->inferenceMode(), m_state->models()->selectedProvider())}});
    }
    return result;
}

QString InstallScreensModel::modeNote() const
{
    return m_state ? InstallScreenRules::modeNote(m_state->models()->inferenceMode()) : QString();
}

QString InstallScreensModel::machineLine() const
{
    return m_state ? InstallScreenRules::machineLine(m_state->localModels()->chip(), m_state->localModels()->ram(), platform::hostSystem()) : QString();
}

QString InstallScreensModel::recommendedFor() const
{
    if (!m_state)
        return {};
    return InstallScreenRules::recommendedFor(m_state->localModels()->chip(), m_state->localModels()->ram(), platform::hostSystem());
}

QVariantList InstallScreensModel::localModels() const
{
    QVariantList result;
    if (!m_state)
        return result;
    for (const LocalModelCandidate &candidate : m_state->localModels()->localModelCatalog())
        result.append(QVariantMap{{QStringLiteral("name"), candidate.name},
                                  {QStringLiteral("family"), candidate.family},
                                  {QStringLiteral("summary"), candidate.summary},
                                  {QStringLiteral("size"), candidate.size()},
                                  {QStringLiteral("context"), candidate.context()},
                                  {QStringLiteral("badges"), candidate.badges}});
    return result;
}

QVariantList InstallScreensModel::preflightChecks() const
{
    if (!m_state)
        return {};
    PreflightInput input;
    input.versions = installScreensVersions(*m_state.get());
    input.macOS = platform::hostIsMacOS();
    input.mode = m_state->models()->inferenceMode();
    input.providerName = InstallerViewModel::rawValue(m_state->models()->selectedProvider());
    input.apiKeyReady = apiKeyReady();
    input.freeBytes = freeBytes();
    input.selectedModel = m_state->localModels()->selectedModel();
    input.selectedOpenRouterModel = m_state->models()->selectedOpenRouterModel();
    input.nodeInstalling = m_state->install()->nodeInstallRunning();
    QVariantList result;
    for (const PreflightCheck &check : InstallScreenRules::preflightChecks(input))
        result.append(QVariantMap{{QStringLiteral("title"), check.title},
                                  {QStringLiteral("passes"), check.passes},
                                  {QStringLiteral("detail"), check.detail}});
    return result;
}

int InstallScreensModel::blockingCount() const
{
    if (!m_state)
        return 0;
    const InferenceMode mode = m_state->models()->inferenceMode();
    return blockingPreflightCount(apiKeyReady(), diskSpaceReady(freeBytes(), mode), mode, m_state->localModels()->selectedModel());
}

QString InstallScreensModel::preflightHeadline() const
{
    return InstallScreenRules::preflightHeadline(blockingCount());
}

QStringList InstallScreensModel::validationErrors() const
{
    return m_state ? m_state->install()->setupValidationErrors() : QStringList();
}

QString InstallScreensModel::runButtonTitle() const
{
    return InstallScreenRules::runButtonTitle(m_state && m_state->core()->isRunning(), blockingCount());
}

bool InstallScreensModel::runButtonEnabled() const
{
    return m_state && InstallScreenRules::runButtonEnabled(m_state->core()->isRunning(), !validationErrors().isEmpty(), blockingCount());
}

void InstallScreensModel::fixFirstIssue()
{
    if (!m_state)
        return;
    const bool nodeInstallable = nodeInstallOffered() && !m_state->updates()->nodeUpToDate();
    switch (InstallScreenRules::fixFirstIssue(nodeInstallable, apiKeyReady(), m_state->models()->inferenceMode(),
                                              m_state->localModels()->selectedModel())) {
    case FixFirstIssue::InstallNode: m_state->install()->installNodeWithUserConsent(); break;
    case FixFirstIssue::OpenProviderURL: m_state->openProviderURL(); break;
    case FixFirstIssue::ChooseRecommendedModel: m_state->localModels()->setSelectedModel(m_state->localModels()->recommendation()); break;
    case FixFirstIssue::ShowHelp: m_state->core()->setScreen(InstallerViewModel::Screen::HealthCenter); break;
    }
}

QVariantList InstallScreensModel::timelineRows() const
{
    if (!m_state)
        return {};
    const InstallerViewModel &state = *m_state.get();
    const InstallController &install = *state.install();
    QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("Homebrew"), install.statusHomebrew()},
        {QStringLiteral("LM Studio"), install.statusLMStudio()},
        {QStringLiteral("Model"), install.statusModel()},
        {QStringLiteral("Node"), install.statusNode()},
        {QStringLiteral("OpenClaw"), install.statusOpenClaw()},
        {QStringLiteral("Gateway + config"), gatewayTimelineState(install.statusService(), install.statusConfig())},
        {QStringLiteral("Final check"), install.statusOpenClawCheck()},
    };
    // Homebrew is a step of the install only where it exists.
    if (!platform::hostIsMacOS())
        rows.removeFirst();
    QVariantList result;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TimelineState shown = timelineState(rows[i].second, state.core()->isRunning());
        result.append(QVariantMap{{QStringLiteral("index"), QStringLiteral("%1/%2").arg(i + 1).arg(rows.size())},
                                  {QStringLiteral("title"), rows[i].first},
                                  {QStringLiteral("icon"), shown.icon},
                                  {QStringLiteral("tint"), installScreensTint(shown.tint)},
                                  {QStringLiteral("label"), shown.label},
                                  {QStringLiteral("settled"), shown.settled}});
    }
    return result;
}

bool InstallScreensModel::hasFailedStep() const
{
    if (!m_state)
        return false;
    const InstallController &install = *m_state->install();
    return InstallScreenRules::hasFailedStep({install.statusHomebrew(), install.statusLMStudio(), install.statusModel(),
                                              install.statusNode(), install.statusOpenClaw(), install.statusOpenClawCheck(),
                                              install.statusConfig(), install.statusService()});
}

double InstallScreensModel::progress() const
{
    return m_state ? m_state->install()->progress() : 0;
}

QString InstallScreensModel::downloadLine() const
{
    return InstallScreenRules::downloadLine(m_state ? m_state->core()->currentDownloadFile() : QString());
}

QString InstallScreensModel::downloadPercent() const
{
    return InstallScreenRules::downloadPercent(m_state ? m_state->core()->downloadProgress() : 0);
}

QVariantList InstallScreensModel::readyRows() const
{
    if (!m_state)
        return {};
    const InstallerViewModel &state = *m_state.get();
    const InstallController &install = *state.install();
    ReadyInput input;
    input.statusHomebrew = install.statusHomebrew();
    input.statusLMStudio = install.statusLMStudio();
    input.statusModel = install.statusModel();
    input.statusNode = install.statusNode();
    input.statusOpenClaw = install.statusOpenClaw();
    input.statusConfig = install.statusConfig();
    input.statusService = install.statusService();
    input.selectedModel = state.localModels()->selectedModel();
    input.versions = installScreensVersions(state);
    input.macOS = platform::hostIsMacOS();
    input.hasExistingOpenClawSetup = state.models()->hasExistingOpenClawSetup();
    QVariantList result;
    for (const StatusRow &row : InstallScreenRules::readyRows(input))
        result.append(QVariantMap{{QStringLiteral("title"), row.title},
                                  {QStringLiteral("label"), row.label},
                                  {QStringLiteral("mark"), installScreensMark(row.mark)},
                                  {QStringLiteral("icon"), markIcon(row.mark)}});
    return result;
}

QVariantList InstallScreensModel::nextSteps() const
{
    if (!m_state)
        return {};
    QVariantList result;
    for (const NextStep &step : InstallScreenRules::nextSteps(m_state->mode()))
        result.append(QVariantMap{{QStringLiteral("number"), step.number},
                                  {QStringLiteral("title"), step.title},
                                  {QStringLiteral("detail"), step.detail}});
    return result;
}

bool InstallScreensModel::showsOpenLMStudio() const
{
    return m_state && InstallScreenRules::showsOpenLMStudio(m_state->mode(), m_state->updates()->lmStudioVersion());
}

QString InstallScreensModel::homebrewPromptTitle() const
{
    return InstallScreenRules::homebrewPromptTitle(platform::hostIsMacOS());
}

QString InstallScreensModel::homebrewPromptText() const
{
    return homebrewPromptMessage(platform::hostIsMacOS());
}

bool InstallScreensModel::homebrewInstallOffered() const
{
    return platform::hostIsMacOS();
}

bool InstallScreensModel::nodeInstallOffered() const
{
    return !platform::hostIsMacOS();
}

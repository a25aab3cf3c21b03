/*
 * Turns the state of five controllers into the texts, numbers and variant lists the install
 * screens bind to, and carries the user's choices back. The getters store no results: they read
 * the linked controllers when called, hand plain values to the InstallScreenRules functions and
 * pack the answer for QML. Bound views therefore depend on changed(), to which the setters tie the
 * controllers' own signals. Code that reads a controller relies on linked() or its own null test,
 * and the private helpers apiKeyReady() and freeBytes() leave that test to their callers. A new
 * inference mode takes one extra step, through followInferenceMode() to the install controller.
 */
#include "install/views/InstallScreensModel.h"

#include "install/views/InstallScreenRules.h"
#include "core/Navigation.h"
#include "platform/HostSystem.h"

#include <QtCore/QDateTime>

namespace {

using namespace InstallScreenRules;

// Muted leaves the switch instead of returning, so the last line also covers a value outside the
// enumerators. Without a default label, compilers can warn when a new Tint has no case here.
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

// The values are matched to ToolVersions by position, so their order must stay that of its fields.
// The OpenClaw version comes from the core, the rest from the updates controller. The preflight
// checks and the ready rows both use this, so they judge the same versions.
ToolVersions installScreensVersions(const UpdatesController &updates, const ApplicationCore &core)
{
    return {updates.brewVersion(), updates.nodeVersion(), core.openclawInstalledVersion(), updates.lmStudioVersion(),
            updates.nodeUpToDate()};
}

} // namespace

InstallScreensModel::InstallScreensModel(QObject *parent)
    : QObject(parent)
{
}

void InstallScreensModel::setState(InstallController *state)
{
    // A getter that starts to read another changing property of the install controller needs its
    // signal in this list, or bound views keep the old result. When relink() returns false, the
    // setter ends without announcing anything.
    if (!m_state.relink(state, {&InstallController::statusHomebrewChanged, &InstallController::statusLMStudioChanged,
                               &InstallController::statusModelChanged, &InstallController::statusNodeChanged,
                               &InstallController::statusOpenClawChanged,
                               &InstallController::statusOpenClawCheckChanged, &InstallController::statusConfigChanged,
                               &InstallController::statusServiceChanged, &InstallController::nodeInstallRunningChanged,
                               &InstallController::npmMissingChanged,
                               &InstallController::installsLocalLLMOnlyChanged, &InstallController::failedStepChanged,
                               &InstallController::failedStepReasonChanged, &InstallController::modelDownloadChanged},
                          this, &InstallScreensModel::changed))
        return;
    // Two signals are needed: stateChanged() covers the link properties, changed() the derived
    // ones. Whichever of the five links is set last makes linked() true, and only then do the
    // lists fill.
    emit stateChanged();
    emit changed();
}

void InstallScreensModel::setModelChoice(ModelsController *models)
{
    // inferenceModeChanged is missing from this list on purpose of order: it gets its own handler
    // below, which must act before the views read again.
    if (!m_models.relink(models, {&ModelsController::selectedProviderChanged,
                                 &ModelsController::selectedCloudAuthModeChanged,
                                 &ModelsController::selectedOpenRouterModelChanged,
                                 &ModelsController::hasExistingOpenClawSetupChanged,
                                 &ModelsController::openRouterApiKeyChanged, &ModelsController::openAIApiKeyChanged,
                                 &ModelsController::anthropicApiKeyChanged, &ModelsController::geminiApiKeyChanged,
                                 &ModelsController::xAIApiKeyChanged, &ModelsController::selectedOAuthProviderChanged,
                                 &ModelsController::whatsappNumberChanged, &ModelsController::enableWhatsAppChanged},
                         this, &InstallScreensModel::changed))
        return;
    if (m_models) {
        // With this object as the context, the connection ends when either the model or this
        // object is destroyed.
        connect(m_models.get(), &ModelsController::inferenceModeChanged, this, [this] {
            // The install controller is told first and changed() follows, so bindings that read
            // again see the state after the selection.
            followInferenceMode();
            emit changed();
        });
        // The mode the new controller already has becomes the baseline, so linking it does not
        // count as a change. With m_watchedMode left empty, the first announcement would trigger a
        // selection even if the mode were the same.
        m_watchedMode = m_models->inferenceMode();
    }
    emit stateChanged();
    emit changed();
}

void InstallScreensModel::setLocalModelChoice(LocalModelsController *localModels)
{
    if (!m_localModels.relink(localModels, {&LocalModelsController::selectedModelChanged,
                                           &LocalModelsController::recommendationChanged,
                                           &LocalModelsController::chipChanged, &LocalModelsController::ramChanged,
                                           &LocalModelsController::localModelCatalogStatusChanged},
                              this, &InstallScreensModel::changed))
        return;
    emit stateChanged();
    emit changed();
}

void InstallScreensModel::setUpdates(UpdatesController *updates)
{
    if (!m_updates.relink(updates, {&UpdatesController::brewVersionChanged, &UpdatesController::nodeVersionChanged,
                                   &UpdatesController::lmStudioVersionChanged, &UpdatesController::nodeUpToDateChanged},
                          this, &InstallScreensModel::changed))
        return;
    emit stateChanged();
    emit changed();
}

void InstallScreensModel::setCore(ApplicationCore *core)
{
    if (!m_core.relink(core, {&ApplicationCore::isRunningChanged, &ApplicationCore::currentDownloadFileChanged,
                             &ApplicationCore::downloadProgressChanged, &ApplicationCore::openclawInstalledVersionChanged},
                       this, &InstallScreensModel::changed))
        return;
    emit stateChanged();
    emit changed();
}

void InstallScreensModel::setWatchesMode(bool watches)
{
    if (m_watchesMode == watches)
        return;
    m_watchesMode = watches;
    // Switching the watch on or off takes the current mode as the new baseline. If the mode went
    // from Cloud to Local while nothing was watched, switching on records Local and selects
    // nothing; only the next different mode acts.
    if (m_models)
        m_watchedMode = m_models->inferenceMode();
    // No derived property reads this flag, so changed() is not needed.
    emit stateChanged();
}

void InstallScreensModel::selectInferenceMode(InferenceMode mode)
{
    // A callback in selectMode takes the request over completely, and the install controller is
    // then not called. With neither present the request is dropped.
    if (selectMode)
        selectMode(mode);
    else if (m_state)
        m_state->selectInferenceMode(mode);
}

// Runs from the inferenceModeChanged connection and reads m_models without a null test, so another
// caller would have to make sure the model is set.
void InstallScreensModel::followInferenceMode()
{
    const InferenceMode mode = m_models->inferenceMode();
    if (!m_watchesMode || m_watchedMode == mode)
        return;
    // The new mode is stored before it is acted on. If the selection makes the model announce the
    // same mode again, the nested call finds the two equal and returns instead of selecting a
    // second time.
    m_watchedMode = mode;
    selectInferenceMode(mode);
}

// Goes straight to the backend selection and does not write the model choice here. The number is
// cast without a range check, so it must be a value of InferenceMode, such as the "mode" entry of
// a path card.
void InstallScreensModel::choosePath(int mode)
{
    if (!linked())
        return;
    selectInferenceMode(static_cast<InferenceMode>(mode));
}

// Writes only the model choice. The install controller hears of it through followInferenceMode(),
// and so only while watchesMode is on and the mode differs from the one last followed. It needs
// just the model, not all five links.
void InstallScreensModel::chooseMode(int mode)
{
    if (m_models)
        m_models->setInferenceMode(static_cast<InferenceMode>(mode));
}

// Reads m_models without a test; the callers have checked linked() before they get here.
bool InstallScreensModel::apiKeyReady() const
{
    return ModelsController::installApiKeyReady(m_models->inferenceMode(), m_models->isOpenAIOAuthMode(), m_models->selectedProvider(),
                                                m_models->requiredProviderKey());
}

std::optional<qint64> InstallScreensModel::freeBytes() const
{
    // A valid override wins over the real volume. An override of -1 gives an empty result, meaning
    // unknown, while 0 is a real answer meaning no space left. An unset override falls through to
    // the install controller, which must be linked by then.
    if (m_freeBytesOverride.isValid()) {
        const qint64 bytes = m_freeBytesOverride.toLongLong();
        return bytes < 0 ? std::nullopt : std::optional<qint64>(bytes);
    }
    return m_state->installDiskSpaceBytes();
}

QVariantList InstallScreensModel::pathCards() const
{
    if (!linked())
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
        // The mode travels as a plain number so that the view can hand it back to choosePath().
        // Whether a card is selected depends on the provider as well as the mode, so comparing
        // modes alone would not do.
        result.append(QVariantMap{{QStringLiteral("mode"), int(card.mode)},
                                  {QStringLiteral("title"), ModelsController::rawValue(card.mode)},
                                  {QStringLiteral("detail"), QString::fromUtf8(card.detail)},
                                  {QStringLiteral("icon"), QString::fromUtf8(card.icon)},
                                  {QStringLiteral("selected"),
                                   pathCardSelected(card.mode, m_models->inferenceMode(), m_models->selectedProvider())}});
    }
    return result;
}

QString InstallScreensModel::modeNote() const
{
    // The namespace must be written out: inside this class a bare modeNote would find the member
    // function and not the rule. The same holds for the other getters that share a name with their
    // rule.
    return linked() ? InstallScreenRules::modeNote(m_models->inferenceMode()) : QString();
}

QString InstallScreensModel::machineLine() const
{
    return linked() ? InstallScreenRules::machineLine(m_localModels->chip(), m_localModels->ram(), platform::hostSystem()) : QString();
}

QString InstallScreensModel::recommendedFor() const
{
    if (!linked())
        return {};
    return InstallScreenRules::recommendedFor(m_localModels->chip(), m_localModels->ram(), platform::hostSystem());
}

QVariantList InstallScreensModel::localModels() const
{
    QVariantList result;
    if (!linked())
        return result;
    // The keys are the contract with QML. A key renamed only here still compiles, but the view
    // then reads undefined.
    for (const LocalModelCandidate &candidate : m_localModels->localModelCatalog())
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
    if (!linked())
        return {};
    // The rule gets a plain snapshot and never touches a controller, so whatever a new check needs
    // has to be added to PreflightInput and filled in here.
    PreflightInput input;
    input.versions = installScreensVersions(*m_updates.get(), *m_core.get());
    input.macOS = platform::hostIsMacOS();
    input.mode = m_models->inferenceMode();
    input.providerName = ModelsController::rawValue(m_models->selectedProvider());
    input.apiKeyReady = apiKeyReady();
    input.freeBytes = freeBytes();
    input.selectedModel = m_localModels->selectedModel();
    input.selectedOpenRouterModel = m_models->selectedOpenRouterModel();
    input.nodeInstalling = m_state->nodeInstallRunning();
    // nodeInstalling and nodeBlocked are not both true in one snapshot, because nodeBlocked() is
    // false while the Node install runs.
    input.nodeBlocked = nodeBlocked();
    QVariantList result;
    for (const PreflightCheck &check : InstallScreenRules::preflightChecks(input))
        result.append(QVariantMap{{QStringLiteral("title"), check.title},
                                  {QStringLiteral("passes"), check.passes},
                                  {QStringLiteral("detail"), check.detail}});
    return result;
}

int InstallScreensModel::blockingCount() const
{
    // Without all links the count is 0, the same as when nothing blocks. A caller that must tell
    // the two apart has to test linked() itself, as runButtonEnabled() does.
    if (!linked())
        return 0;
    const InferenceMode mode = m_models->inferenceMode();
    // Uses the same key, disk and Node answers as preflightChecks(), so that the count and the
    // listed checks rest on the same facts. Change the source of one in both places.
    return blockingPreflightCount(apiKeyReady(), diskSpaceReady(freeBytes(), mode), mode, m_localModels->selectedModel(),
                                  nodeBlocked());
}

// False on macOS, where nodeInstallOffered() is false. Elsewhere, an unsupported Node with npm
// missing gives true, and starting the Node install turns it false until that run ends. linked()
// has to stay first, since the later terms read the controllers.
bool InstallScreensModel::nodeBlocked() const
{
    // While the user's Node installs, npm may be what it finds missing: the check waits for its end.
    return linked() && nodeInstallOffered() && !m_updates->nodeUpToDate() && m_state->npmMissing()
           && !m_state->nodeInstallRunning();
}

QString InstallScreensModel::preflightHeadline() const
{
    return InstallScreenRules::preflightHeadline(blockingCount());
}

QStringList InstallScreensModel::validationErrors() const
{
    return linked() ? m_state->setupValidationErrors() : QStringList();
}

QString InstallScreensModel::runButtonTitle() const
{
    return InstallScreenRules::runButtonTitle(linked() && m_core->isRunning(), blockingCount());
}

bool InstallScreensModel::runButtonEnabled() const
{
    // linked() comes first for two reasons: it keeps m_core from being read while unset, and it
    // holds the button off although blockingCount() is 0 at that point.
    return linked() && InstallScreenRules::runButtonEnabled(m_core->isRunning(), !validationErrors().isEmpty(), blockingCount());
}

QString InstallScreensModel::stepElapsed() const
{
    // The result moves with the clock and no signal announces that, so a view gets a newer text
    // only by calling again.
    return linked() ? InstallScreenRules::stepElapsed(m_state->guidedSetupStepStartedAt(), QDateTime::currentMSecsSinceEpoch())
                    : QString();
}

void InstallScreensModel::fixFirstIssue()
{
    if (!linked())
        return;
    // Wider than nodeBlocked(): neither npm nor a running install is asked about, so this is true
    // for any Node that is not up to date on a host other than macOS.
    const bool nodeInstallable = nodeInstallOffered() && !m_updates->nodeUpToDate();
    // The rule picks a single action for each call, so several open issues take several calls.
    switch (InstallScreenRules::fixFirstIssue(nodeInstallable, apiKeyReady(), m_models->inferenceMode(),
                                              m_localModels->selectedModel())) {
    case FixFirstIssue::InstallNode: m_state->installNodeWithUserConsent(); break;
    case FixFirstIssue::OpenProviderURL: m_state->openProviderURL(); break;
    case FixFirstIssue::ChooseRecommendedModel: m_localModels->setSelectedModel(m_localModels->recommendation()); break;
    // This case changes no setting; it only switches the application to another screen.
    case FixFirstIssue::ShowHelp: m_core->setScreen(Navigation::Screen::HealthCenter); break;
    }
}

QVariantList InstallScreensModel::timelineRows() const
{
    if (!linked())
        return {};
    const InstallController &install = *m_state.get();
    // Homebrew must stay the first entry, because it is dropped by position below. Service and
    // config are two statuses of the controller but share one row, merged by
    // gatewayTimelineState().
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
    // Numbering starts after Homebrew may have been dropped, so LM Studio shows as "2/7" on macOS
    // and "1/6" elsewhere.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TimelineState shown = timelineState(rows[i].second, m_core->isRunning());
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
    if (!linked())
        return false;
    const InstallController &install = *m_state.get();
    // Takes the raw statuses, with config and service apart, so a failure of either is seen by
    // itself and not through the merged timeline row. Homebrew is passed on every platform, even
    // where the timeline has no row for it.
    return InstallScreenRules::hasFailedStep({install.statusHomebrew(), install.statusLMStudio(), install.statusModel(),
                                              install.statusNode(), install.statusOpenClaw(), install.statusOpenClawCheck(),
                                              install.statusConfig(), install.statusService()});
}

double InstallScreensModel::progress() const
{
    return linked() ? m_state->progress() : 0;
}

QString InstallScreensModel::downloadLine() const
{
    // The rule is asked even without links, so the wording for having no download stays in one
    // place.
    if (!linked())
        return InstallScreenRules::downloadLine({});
    return InstallScreenRules::downloadLine(m_core->currentDownloadFile(), m_state->modelDownload());
}

QString InstallScreensModel::failureLine() const
{
    if (!linked())
        return {};
    // In the order of the steps above the line.
    static const QStringList order = {QStringLiteral("Homebrew"), QStringLiteral("LM Studio"), QStringLiteral("Model"),
                                      QStringLiteral("Node"), QStringLiteral("OpenClaw"), QStringLiteral("Gateway + config"),
                                      QStringLiteral("Final check")};
    // A local list is sorted, so the controller's own record keeps its order.
    QList<std::pair<QString, QString>> steps = m_state->failedSteps();
    std::stable_sort(steps.begin(), steps.end(), [](const auto &left, const auto &right) {
        // Sorts by position in the list above: failures in Final check (6), Node (3) and LM Studio
        // (1) come out as LM Studio, Node, Final check. The names must match exactly, as an
        // unknown one gives -1 and moves to the front. The stable sort keeps several entries of
        // one step in the order they were reported.
        return order.indexOf(left.first) < order.indexOf(right.first);
    });
    return InstallScreenRules::failureLines(steps);
}

QString InstallScreensModel::downloadPercent() const
{
    return InstallScreenRules::downloadPercent(linked() ? m_core->downloadProgress() : 0);
}

QVariantList InstallScreensModel::readyRows() const
{
    if (!linked())
        return {};
    const InstallController &install = *m_state.get();
    // The rows are judged from the statuses of the run together with the installed versions and
    // any existing setup. The status of the final check is not part of this input.
    ReadyInput input;
    input.statusHomebrew = install.statusHomebrew();
    input.statusLMStudio = install.statusLMStudio();
    input.statusModel = install.statusModel();
    input.statusNode = install.statusNode();
    input.statusOpenClaw = install.statusOpenClaw();
    input.statusConfig = install.statusConfig();
    input.statusService = install.statusService();
    input.selectedModel = m_localModels->selectedModel();
    input.versions = installScreensVersions(*m_updates.get(), *m_core.get());
    input.macOS = platform::hostIsMacOS();
    input.hasExistingOpenClawSetup = m_models->hasExistingOpenClawSetup();
    QVariantList result;
    // The mark's name and its icon both come from row.mark, so the two cannot disagree.
    for (const StatusRow &row : InstallScreenRules::readyRows(input))
        result.append(QVariantMap{{QStringLiteral("title"), row.title},
                                  {QStringLiteral("label"), row.label},
                                  {QStringLiteral("mark"), installScreensMark(row.mark)},
                                  {QStringLiteral("icon"), markIcon(row.mark)}});
    return result;
}

QVariantList InstallScreensModel::nextSteps() const
{
    if (!linked())
        return {};
    QVariantList result;
    // The steps depend on one flag alone, whether the install covers only the local model.
    for (const NextStep &step : InstallScreenRules::nextSteps(m_state->installsLocalLLMOnly()))
        result.append(QVariantMap{{QStringLiteral("number"), step.number},
                                  {QStringLiteral("title"), step.title},
                                  {QStringLiteral("detail"), step.detail}});
    return result;
}

bool InstallScreensModel::showsOpenLMStudio() const
{
    return linked() && InstallScreenRules::showsOpenLMStudio(m_state->installsLocalLLMOnly(), m_updates->lmStudioVersion());
}

// This and the other alert properties are declared CONSTANT, so QML does not expect them to
// change. They may depend only on the host platform, and for that reason they work before any
// controller is linked.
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

// The exact opposite of homebrewInstallOffered(), so one of the two offers holds on every host.
// nodeBlocked() and fixFirstIssue() build on it too.
bool InstallScreensModel::nodeInstallOffered() const
{
    return !platform::hostIsMacOS();
}

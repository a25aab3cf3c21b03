#include "shell/InstallerViewModel.h"

#include "shell/InstallerPreferences.h"
#include "shell/OrderedSteps.h"
#include "shell/StartupProbes.h"
#include "engine/GatewayStatusService.h"
#include "platform/WorkerCall.h"
#include "updates/QuillmereSelfUpdater.h"

#include <QtCore/QDir>

// The start-up sequence. Every probe runs on a worker and they all start together; the steps are
// applied on the main thread in their order, each once it and every step before it have answered,
// so the window never waits for a child process and the fields still change in sequence. A probe
// that several steps read (Homebrew, Node, OpenClaw) runs once.

namespace {

// The probe's answer; `otherwise` when it failed, which counts as not present.
template <typename Result>
Result startupAnswer(const QFuture<Result> &future, Result otherwise)
{
    try {
        if (future.resultCount() > 0)
            return future.result();
    } catch (...) {
    }
    return otherwise;
}

QString startupStepState(bool present, const char *whenPresent)
{
    return present ? QString::fromLatin1(whenPresent) : QStringLiteral("PENDING");
}

} // namespace

void InstallerViewModel::bootstrap()
{
    const int generation = ++m_bootstrapGeneration;
    if (m_startupSteps) { // its answers are no longer wanted; it may be applying one right now
        m_startupSteps->disconnect(this);
        m_startupSteps->deleteLater();
    }
    auto *steps = new OrderedSteps(this);
    m_startupSteps = steps;

    // The first screen is not chosen here: the state object chose it when it was made, and the
    // window has shown it (and the user may already have left it) before the sequence begins.

    const std::shared_ptr<InstallerEngine> probeEngine = engine;
    QThreadPool &pool = StartupProbes::pool();
    const QFuture<HardwareProfile> hardware = WorkerCall::start(pool, [probeEngine] { return probeEngine->detectHardware(); });
    const QFuture<bool> brew = WorkerCall::start(pool, [probeEngine] { return probeEngine->hasCommand(QStringLiteral("brew")); });
    const QFuture<bool> lmStudio = WorkerCall::start(pool, [probeEngine] { return probeEngine->isLMStudioPresent(); });
    const QFuture<bool> node = WorkerCall::start(pool, [probeEngine] {
        return InstallerEngine::isNodeVersionSupported(probeEngine->installedVersion(QStringLiteral("node")));
    });
    const QFuture<bool> openClaw =
        WorkerCall::start(pool, [probeEngine] { return probeEngine->hasCommand(QStringLiteral("openclaw")); });
    const QFuture<std::optional<LocalModelCatalogDocument>> cachedCatalog = m_localModels->startCachedCatalogProbe();
    const QFuture<SavedEnvironmentProbe> saved = startSavedEnvironmentProbe();
    const QFuture<QString> label = startBuildLabelProbe();
    const QFuture<std::optional<QString>> token = startGatewayTokenProbe();

    // Each step applies only for the latest sequence: a superseded one may still hear its probes.
    const auto step = [this, generation, steps](const QList<QFuture<void>> &waits, std::function<void()> apply) {
        steps->add(waits, [this, generation, apply = std::move(apply)] {
            if (generation == m_bootstrapGeneration)
                apply();
        });
    };

    step({QFuture<void>(hardware)}, [this, hardware] {
        const HardwareProfile profile = startupAnswer(hardware, m_localModels->detectedHardwareProfile());
        m_localModels->setChip(profile.chip);
        m_localModels->setRam(QString::number(profile.memoryGB) + QStringLiteral(" GB"));
        m_localModels->setDetectedHardwareProfile(profile);
    });
    step({QFuture<void>(cachedCatalog)}, [this, cachedCatalog] {
        m_localModels->applyCachedLocalModelCatalog(startupAnswer(cachedCatalog, std::optional<LocalModelCatalogDocument>()));
    });
    step({}, [this] { m_install->refreshMachineDetails(); }); // answers by itself
    step({}, [this] { applyRecommendation(); });
    step({}, [this] { m_localModels->refreshLocalModelCatalog(); }); // answers by itself
    step({QFuture<void>(brew), QFuture<void>(lmStudio), QFuture<void>(node), QFuture<void>(openClaw)},
         [this, brew, lmStudio, node, openClaw] {
             const bool hasBrew = startupAnswer(brew, false);
             const bool supportedNode = startupAnswer(node, false);
             const bool hasOpenClaw = startupAnswer(openClaw, false);
             m_install->setStatusHomebrew(startupStepState(hasBrew, "SKIP"));
             m_install->setStatusLMStudio(startupStepState(startupAnswer(lmStudio, false), "SKIP"));
             m_install->setStatusNode(startupStepState(supportedNode, "SKIP"));
             m_models->setHasExistingOpenClawSetup(hasOpenClaw);
             m_install->setStatusOpenClaw(startupStepState(hasOpenClaw, "SKIP"));
             m_install->setStatusOpenClawCheck(QStringLiteral("PENDING"));
             m_install->setOcStepNode(startupStepState(supportedNode, "OK"));
             m_install->setOcStepCli(startupStepState(hasOpenClaw, "OK"));
             m_install->setOcStepRepair(QStringLiteral("PENDING"));
             m_install->setOcStepVerify(QStringLiteral("PENDING"));
             // Whether the chosen model is installed is known only for catalog models with a
             // download query; without the downloaded catalog no model has one.
             m_install->setStatusModel(startupStepState(m_mode == InstallMode::OpenClawOnly, "SKIP"));
         });
    step({QFuture<void>(saved)}, [this, saved] {
        if (saved.resultCount() > 0)
            applySavedEnvironment(saved.result());
    });
    step({}, [this] { m_models->refreshOpenRouterModels(); }); // answers by itself
    step({QFuture<void>(label)},
         [this, label] { m_updates->setQuillmereBuildLabel(startupAnswer(label, QStringLiteral("build unknown"))); });
    step({}, [this] { m_install->refreshVersionsAtStart(); }); // answers by itself
    // Started here, in their place; they publish when they answer and the sequence does not wait.
    step({}, [this] { m_core->refreshRuntimeSnapshot(); });
    // What only the gateway's status knows (its service, versions, the configuration audit), once
    // per start: shared with the status Home reads when the probe does not answer, and the only one
    // of the start when it does.
    step({QFuture<void>(openClaw)}, [openClaw] {
        if (startupAnswer(openClaw, false))
            GatewayStatusService::readServiceFacts(true);
    });
    step({}, [this] { recovery()->refreshRecoveryPoints(); });
    step({QFuture<void>(token)}, [this, token] { applyGatewayToken(startupAnswer(token, std::optional<QString>())); });
    step({}, [this] { m_install->refreshUninstallInventory(); }); // answers by itself
    step({}, [this] { m_models->loadOpenRouterModelFromConfig(); }); // answers by itself
    step({QFuture<void>(brew), QFuture<void>(node)}, [this, brew, node] {
        if (!startupAnswer(brew, false) && !startupAnswer(node, false))
            m_core->setShowHomebrewPrompt(true);
    });

    connect(steps, &OrderedSteps::finished, this, &InstallerViewModel::bootstrapFinished);
    steps->start();
}

void InstallerViewModel::applyFirstScreen()
{
    if (m_arguments.contains(QStringLiteral("--self-update-completed"))
        || QuillmereSelfUpdater::launchFailureMessage(m_arguments, QDir::homePath()))
        m_core->setScreen(Screen::Updates);
    else if (platform::Preferences::standard().get(InstallerPreferences::onboardingCompleted))
        m_core->setScreen(Screen::Home);
    else
        m_core->setScreen(Screen::Onboarding);
}

void InstallerViewModel::applyRecommendation()
{
    QList<LocalModelScoringInput> inputs;
    for (const LocalModelCandidate &candidate : m_localModels->localModelCatalog())
        inputs.append(candidate.scoringInput());
    const QList<LocalModelMatch> ranked
        = InstallerEngine::rankLocalModels(inputs, m_localModels->detectedHardwareProfile(), LocalModelWorkload::Automatic);
    QString model;
    if (!ranked.isEmpty()) {
        model = ranked.constFirst().model.name;
    } else {
        const Recommendation builtIn = InstallerEngine::recommend(m_localModels->detectedHardwareProfile());
        model = builtIn.model + QLatin1Char(' ') + builtIn.quant;
    }
    m_localModels->setRecommendation(model);
    m_localModels->setSelectedModel(model);
}

void InstallerViewModel::refreshQuillmereBuildLabel()
{
    WorkerCall::whenAnswered(this, startBuildLabelProbe(), [this](const QString &label) { m_updates->setQuillmereBuildLabel(label); });
}

QFuture<QString> InstallerViewModel::startBuildLabelProbe()
{
    const std::shared_ptr<InstallerEngine> probeEngine = engine;
    const QString home = QDir::homePath();
    const platform::Environment environment = platform::currentEnvironment();
    return WorkerCall::start(StartupProbes::pool(), [probeEngine, home, environment] {
        return StartupProbes::buildLabel(*probeEngine, home, environment);
    });
}

void InstallerViewModel::loadExistingConfigIfPresent()
{
    WorkerCall::whenAnswered(this, startSavedEnvironmentProbe(),
                             [this](const SavedEnvironmentProbe &probe) { applySavedEnvironment(probe); });
}

void InstallerViewModel::loadTokenFromConfig()
{
    WorkerCall::whenAnswered(this, startGatewayTokenProbe(),
                             [this](const std::optional<QString> &token) { applyGatewayToken(token); });
}

QFuture<std::optional<QString>> InstallerViewModel::startGatewayTokenProbe()
{
    const QString home = QDir::homePath();
    const platform::Environment environment = platform::currentEnvironment();
    return WorkerCall::start(StartupProbes::pool(),
                             [home, environment] { return ModelsController::configuredGatewayToken(home, environment); });
}

void InstallerViewModel::applyGatewayToken(const std::optional<QString> &token)
{
    // The configuration's token wins over the environment files' and over one the user generated.
    if (token)
        m_models->setGatewayToken(*token);
}

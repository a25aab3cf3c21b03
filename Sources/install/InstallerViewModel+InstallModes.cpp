/*
 * Choosing a mode resets the statuses that depend on it, picks the next screen and, for the modes
 * that install OpenClaw, asks a worker whether it is already there. The answer comes back later
 * and counts only while that choice is still the latest. Validation and progress change nothing:
 * they work out their results from the current options and step statuses on each call.
 */
#include "shell/InstallerViewModel.h"

#include "install/InstallSettings.h"
#include "platform/WorkerCall.h"

// The install mode, the options' validation and the overall progress of the install steps.

void InstallerViewModel::chooseMode(InstallMode mode)
{
    // Advanced before the switch, so that even UpdateOnly, which returns early, outdates a probe
    // still running.
    const int generation = ++m_chooseModeGeneration;
    setMode(mode);
    const QString pending = QStringLiteral("PENDING");
    const QString skip = QStringLiteral("SKIP");
    bool probeOpenClaw = false;
    switch (mode) {
    case InstallMode::LLMOnly:
        setStatusModel(pending);
        setStatusOpenClawCheck(skip);
        break;
    case InstallMode::OpenClawOnly:
        setStatusModel(skip);
        setStatusOpenClawCheck(pending);
        probeOpenClaw = true;
        break;
    case InstallMode::UpdateOnly:
        m_core->setScreen(Screen::Updates);
        return;
    case InstallMode::FullInstall:
        setStatusModel(pending);
        setStatusOpenClawCheck(pending);
        probeOpenClaw = true;
        break;
    }
    m_core->setScreen(Screen::Options);
    if (!probeOpenClaw)
        return;
    // The worker holds its own reference, so the engine outlives the probe without the worker
    // touching the view model.
    const std::shared_ptr<InstallerEngine> probeEngine = engine;
    WorkerCall::whenAnswered(this,
                             WorkerCall::start(*QThreadPool::globalInstance(),
                                               [probeEngine] { return probeEngine->hasCommand(QStringLiteral("openclaw")); }),
                             [this, generation](bool present) {
                                 // FullInstall (1) followed by LLMOnly (2): the answer for 1 finds
                                 // 2 here and is dropped.
                                 if (generation == m_chooseModeGeneration)
                                     setHasExistingOpenClawSetup(present);
                             });
}

QStringList InstallerViewModel::setupValidationErrors() const
{
    QStringList errors;
    const bool cloudLike = isCloudLikeInferenceMode();
    if (cloudLike && !isOpenAIOAuthMode() && m_selectedProvider != AIProvider::Custom && requiredProviderKey().isEmpty())
        errors.append(QStringLiteral("Add API key for ") + rawValue(m_selectedProvider));
    // Not trimmed: a name of blanks falls back to the recommendation when the run starts.
    if (m_inferenceMode == InferenceMode::Local && m_selectedModel.isEmpty())
        errors.append(QStringLiteral("Select a local model"));
    // An OpenRouter choice left over in local mode blocks nothing.
    if (cloudLike && m_selectedProvider == AIProvider::OpenRouter) {
        if (m_selectedOpenRouterModel.trimmed().isEmpty())
            errors.append(QStringLiteral("Select an OpenRouter model"));
        const QString key = m_openRouterApiKey.trimmed();
        const QString prefix = InstallSettings::openRouterKeyPrefix();
        if (!key.startsWith(prefix))
            errors.append(QStringLiteral("OpenRouter key should start with '") + prefix + QStringLiteral("'"));
        // Independent of the prefix check: "sk-or-abc" fails only here with 9 characters, an empty
        // key fails both.
        if (key.size() < 20)
            errors.append(QStringLiteral("OpenRouter key seems too short"));
    }
    return errors;
}

double InstallerViewModel::progress() const
{
    int done = 0;
    for (const QString *status : {&m_statusHomebrew, &m_statusLMStudio, &m_statusNode, &m_statusOpenClaw,
                                  &m_statusOpenClawCheck, &m_statusModel}) {
        if (*status == QLatin1String("OK") || *status == QLatin1String("SKIP"))
            ++done;
    }
    // The divisor must match the list above; as a double it keeps fractions, so 3 finished steps
    // give 0.5.
    return done / 6.0;
}

/*
 * Applies an install mode by marking the model and OpenClaw steps as pending or skipped and then
 * switching the screen. Modes that include OpenClaw also look for its command on a worker, and the
 * answer arrives after the options are already on show. A generation counter ties each answer to
 * the choice that asked for it.
 */
#include "shell/InstallerViewModel.h"

#include "platform/WorkerCall.h"

// The install mode: the choice of what to install, which sets the install steps it skips, shows
// the options and asks whether OpenClaw is already there.

void InstallerViewModel::chooseMode(InstallMode mode)
{
    // Raised for every choice, even one that starts no probe, so an answer still on its way for an
    // earlier choice no longer matches.
    const int generation = ++m_chooseModeGeneration;
    setMode(mode);
    const QString pending = QStringLiteral("PENDING");
    const QString skip = QStringLiteral("SKIP");
    bool probeOpenClaw = false;
    switch (mode) {
    case InstallMode::LLMOnly:
        m_install->setStatusModel(pending);
        m_install->setStatusOpenClawCheck(skip);
        break;
    case InstallMode::OpenClawOnly:
        m_install->setStatusModel(skip);
        m_install->setStatusOpenClawCheck(pending);
        probeOpenClaw = true;
        break;
    case InstallMode::UpdateOnly:
        m_core->setScreen(Screen::Updates);
        // Leaves the step statuses as they were and skips the options and the probe.
        return;
    case InstallMode::FullInstall:
        m_install->setStatusModel(pending);
        m_install->setStatusOpenClawCheck(pending);
        probeOpenClaw = true;
        break;
    }
    m_core->setScreen(Screen::Options);
    if (!probeOpenClaw)
        return;
    const std::shared_ptr<InstallerEngine> probeEngine = engine;
    WorkerCall::whenAnswered(this,
                             WorkerCall::start(*QThreadPool::globalInstance(),
                                               [probeEngine] { return probeEngine->hasCommand(QStringLiteral("openclaw")); }),
                             [this, generation](bool present) {
                                 // If choice 1 starts a probe and choice 2 follows, the first
                                 // answer carries 1 against a counter of 2 and is dropped.
                                 if (generation == m_chooseModeGeneration)
                                     m_models->setHasExistingOpenClawSetup(present);
                             });
}

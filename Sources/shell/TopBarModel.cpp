/*
 * Derives what the top bar shows from the linked state object on each read, keeping no copy of it.
 * One signal, changed, covers the mode, pill, switch, status and version line, so a source that
 * can alter one of them has to be connected to it. Choosing a backend runs through three actions,
 * the linked object's own or a set given from outside: the block check, then the selection, which
 * receives the apply step as its continuation.
 */
#include "shell/TopBarModel.h"

#include "maintenance/OpenClawRuntimeMaintenance.h"

TopBarModel::TopBarModel(QObject *parent)
    : QObject(parent)
{
    // The maintenance lock is taken and given back on workers: the switch looks again each time,
    // here, by when the lock reads as it is then.
    connect(&OpenClawRuntimeMaintenance::lock(), &MaintenanceLock::heldChanged, this, &TopBarModel::changed,
            Qt::QueuedConnection);
}

void TopBarModel::setState(InstallerViewModel *state)
{
    if (!m_state.relink(state))
        return;
    if (state) {
        for (auto signal : {&ModelsController::inferenceModeChanged, &ModelsController::modeSwitchInProgressChanged,
                            &ModelsController::modeSwitchStatusChanged, &ModelsController::modeSwitchSucceededChanged})
            connect(state->models(), signal, this, &TopBarModel::changed);
        connect(state->core(), &ApplicationCore::isRunningChanged, this, &TopBarModel::changed);
        connect(state->chat(), &ChatController::chatIsSendingChanged, this, &TopBarModel::changed);
        for (auto signal : {&UpdatesController::installerCurrentVersionChanged, &UpdatesController::installerBuildNumberChanged})
            connect(state->updates(), signal, this, &TopBarModel::changed);
    }
    emit stateChanged();
    emit changed();
}

void TopBarModel::setBackendActions(BackendActions actions)
{
    m_actions = std::move(actions);
    emit changed();
}

int TopBarModel::mode() const
{
    // Without a state object the mode reads as Cloud, so the pill shows that and pillIsLocal is
    // false.
    return int(m_state ? m_state->models()->inferenceMode() : InferenceMode::Cloud);
}

QString TopBarModel::pillText() const
{
    return InstallerViewModel::rawValue(InferenceMode(mode())).toUpper();
}

bool TopBarModel::pillIsLocal() const
{
    return InferenceMode(mode()) == InferenceMode::Local;
}

TopBarModel::BackendActions TopBarModel::actions() const
{
    // Actions given from outside win even with no state object linked, though chooseBackend still
    // needs one.
    if (m_actions)
        return *m_actions;
    InstallerViewModel *state = m_state.get();
    // With nothing linked the switch reports itself blocked, which disables it, and the other two
    // actions do nothing.
    if (!state)
        return {[] { return true; }, [](InferenceMode, std::function<void()>) {}, [] {}};
    // These hold the bare pointer, so the set is built afresh for each use and not stored in the
    // model.
    return {[state] { return state->models()->modelSwitchIsBlocked(); },
            [state](InferenceMode mode, std::function<void()> selected) { state->models()->selectInferenceModeFromUser(mode, std::move(selected)); },
            [state] { state->models()->applyInferenceModeSwitch(); }};
}

bool TopBarModel::switchEnabled() const
{
    return !actions().isBlocked();
}

bool TopBarModel::statusShown() const
{
    return m_state && (m_state->models()->modeSwitchInProgress() || !m_state->models()->modeSwitchStatus().isEmpty());
}

QString TopBarModel::statusText() const
{
    if (!m_state)
        return {};
    // A running switch hides any status text still held; statusTone gives progress the same
    // precedence.
    return m_state->models()->modeSwitchInProgress() ? QStringLiteral("Switching...") : m_state->models()->modeSwitchStatus();
}

TopBarModel::StatusTone TopBarModel::statusTone() const
{
    if (!m_state || m_state->models()->modeSwitchInProgress())
        return StatusTone::Progress;
    return m_state->models()->modeSwitchSucceeded() ? StatusTone::Success : StatusTone::Failure;
}

QString TopBarModel::versionLine() const
{
    if (!m_state)
        return {};
    // Version 1.2 with build number 34 reads "Version 1.2 (build 34)".
    return QStringLiteral("Version ") + m_state->updates()->installerCurrentVersion() + QStringLiteral(" (build ")
           + m_state->updates()->installerBuildNumber() + QLatin1Char(')');
}

void TopBarModel::chooseBackend(int mode)
{
    const BackendActions backend = actions();
    // Checked here as well as in switchEnabled, so a call that arrives while the switch is blocked
    // selects nothing.
    if (!m_state || backend.isBlocked())
        return;
    const auto chosen = InferenceMode(mode);
    // The selection may complete after the state object is gone, so the continuation tests this
    // guarded pointer before it calls apply, whose default holds a bare one.
    QPointer<InstallerViewModel> state(m_state.get());
    backend.select(chosen, [state, chosen, apply = backend.apply] {
        // OAuth needs a sign-in first: without one the mode stays selected and nothing is applied.
        if (!state || (chosen == InferenceMode::OAuth && !state->models()->cloudProviderAuthConfigured()))
            return;
        apply();
    });
}

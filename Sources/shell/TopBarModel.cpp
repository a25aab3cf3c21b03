#include "shell/TopBarModel.h"

TopBarModel::TopBarModel(QObject *parent)
    : QObject(parent)
{
}

void TopBarModel::setState(InstallerViewModel *state)
{
    if (!m_state.relink(state))
        return;
    if (m_state) {
        for (auto signal : {&InstallerViewModel::inferenceModeChanged, &InstallerViewModel::modeSwitchInProgressChanged,
                            &InstallerViewModel::modeSwitchStatusChanged, &InstallerViewModel::modeSwitchSucceededChanged,
                            &InstallerViewModel::installerCurrentVersionChanged,
                            &InstallerViewModel::installerBuildNumberChanged})
            connect(m_state.get(), signal, this, &TopBarModel::changed);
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
    return int(m_state ? m_state->inferenceMode() : InferenceMode::Cloud);
}

QString TopBarModel::pillText() const
{
    return InstallerViewModel::rawValue(InferenceMode(mode())).toUpper();
}

bool TopBarModel::pillIsLocal() const
{
    return InferenceMode(mode()) == InferenceMode::Local;
}

bool TopBarModel::switchEnabled() const
{
    return !m_actions.isBlocked();
}

bool TopBarModel::statusShown() const
{
    return m_state && (m_state->modeSwitchInProgress() || !m_state->modeSwitchStatus().isEmpty());
}

QString TopBarModel::statusText() const
{
    if (!m_state)
        return {};
    return m_state->modeSwitchInProgress() ? QStringLiteral("Switching...") : m_state->modeSwitchStatus();
}

TopBarModel::StatusTone TopBarModel::statusTone() const
{
    if (!m_state || m_state->modeSwitchInProgress())
        return StatusTone::Progress;
    return m_state->modeSwitchSucceeded() ? StatusTone::Success : StatusTone::Failure;
}

QString TopBarModel::versionLine() const
{
    if (!m_state)
        return {};
    return QStringLiteral("Version ") + m_state->installerCurrentVersion() + QStringLiteral(" (build ")
           + m_state->installerBuildNumber() + QLatin1Char(')');
}

void TopBarModel::chooseBackend(int mode)
{
    if (!m_state || m_actions.isBlocked())
        return;
    const auto chosen = InferenceMode(mode);
    m_actions.select(chosen);
    // OAuth needs a sign-in first: without one the mode stays selected and nothing is applied.
    if (chosen == InferenceMode::OAuth && !m_state->cloudProviderAuthConfigured())
        return;
    m_actions.apply();
}

#include "shell/InstallerViewModel.h"

#include <utility>

void InstallerViewModel::followPluginRecoveryPresentation()
{
    if (!m_core->recovery()->showPluginRecovery()) {
        if (std::exchange(m_pluginRecoveryPresented, false))
            m_pluginRecoveryModel->close();
        return;
    }
    if (std::exchange(m_pluginRecoveryPresented, true))
        return;
    // Every presentation starts waiting for the user. An earlier model that was used stays until
    // its preparation and watch have ended, then goes.
    if (m_pluginRecoveryModel->wasUsed()) {
        m_pluginRecoveryModel->retire();
        m_pluginRecoveryModel = new PluginRecoveryModel(this);
        Q_EMIT pluginRecoveryModelChanged();
    }
}

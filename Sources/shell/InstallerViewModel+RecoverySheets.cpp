#include "shell/InstallerViewModel.h"

#include "maintenance/MaintenanceFailureRouting.h"

#include <utility>

void InstallerViewModel::presentMaintenanceFailure(const QString &failure)
{
    const std::optional<MaintenanceFailureRouting::Route> route = MaintenanceFailureRouting::route(failure);
    if (!route)
        return;
    switch (route->sheet) {
    case MaintenanceFailureRouting::Sheet::PluginRecovery:
        setPluginRecoveryDiagnostic(route->diagnostic);
        setShowPluginRecovery(true);
        return;
    case MaintenanceFailureRouting::Sheet::StorageRecovery:
        setStorageRecoveryDiagnostic(route->diagnostic);
        setShowStorageRecovery(true);
        return;
    }
}

void InstallerViewModel::followPluginRecoveryPresentation()
{
    if (!m_showPluginRecovery) {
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

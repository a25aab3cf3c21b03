#pragma once

#include "commandcenter/CommandCenterViewModel.h"
#include "shell/InstallerViewModel.h"
#include "shell/StateObjectLink.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the Control Center screen shows and what its controls do: the screen's own state (the two
// tabs and the advanced group), the command centre it shows, and the screen's rules over the
// shared runtime snapshot and the command centre's fields. The views bind to it and call it.
//
// The window gives it the command centre of the run, which outlives the screen. Without one it
// makes its own, which lives as long as this screen, except that flows it still runs (a gateway
// start, a repair) finish after the screen goes: it is discarded, never deleted, here.
class CommandCenterScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(InstallerViewModel *state READ state WRITE setState NOTIFY stateChanged)
    // Set once, as the screen is made; an empty value keeps the screen's own.
    Q_PROPERTY(CommandCenterViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)

    // Screen state: "overview" or "operations"; "logs" or "resources".
    Q_PROPERTY(QString workspaceTab READ workspaceTab WRITE setWorkspaceTab NOTIFY tabsChanged)
    Q_PROPERTY(QString rightTab READ rightTab WRITE setRightTab NOTIFY tabsChanged)
    Q_PROPERTY(bool showAdvancedActions READ showAdvancedActions WRITE setShowAdvancedActions NOTIFY tabsChanged)
    // The pickers' segments, in order: the raw values shown, and the position of the current tab.
    Q_PROPERTY(QStringList workspaceTabs READ workspaceTabs CONSTANT)
    Q_PROPERTY(QStringList rightTabs READ rightTabs CONSTANT)
    Q_PROPERTY(int workspaceIndex READ workspaceIndex NOTIFY tabsChanged)
    Q_PROPERTY(int rightIndex READ rightIndex NOTIFY tabsChanged)
    // What the logs and resources panel shows: 0 the log, 1 the dashboard, 2 the monitoring opt-in.
    Q_PROPERTY(int rightContentIndex READ rightContentIndex NOTIFY tabsChanged)

    // From the shared runtime snapshot
    Q_PROPERTY(QString runtimeStatusLabel READ runtimeStatusLabel NOTIFY runtimeChanged)
    Q_PROPERTY(QString runtimeHealthColor READ runtimeHealthColor NOTIFY runtimeChanged)
    Q_PROPERTY(QVariantMap mainAction READ mainAction NOTIFY runtimeChanged)
    Q_PROPERTY(QVariantList healthTiles READ healthTiles NOTIFY runtimeChanged)

    // From the command centre
    Q_PROPERTY(QVariantList healthCheckRows READ healthCheckRows NOTIFY healthCheckChanged)
    Q_PROPERTY(QString healthCheckSummaryColor READ healthCheckSummaryColor NOTIFY healthCheckChanged)
    Q_PROPERTY(bool showsRepairFailedItems READ showsRepairFailedItems NOTIFY healthCheckChanged)
    Q_PROPERTY(QVariantList gauges READ gauges NOTIFY resourcesChanged)
    Q_PROPERTY(QVariantList processGroups READ processGroups NOTIFY resourcesChanged)
    Q_PROPERTY(QVariantList heavyProcessRows READ heavyProcessRows NOTIFY resourcesChanged)

public:
    static constexpr int shownHeavyProcesses = 10;

    explicit CommandCenterScreenModel(QObject *parent = nullptr);
    ~CommandCenterScreenModel() override;

    InstallerViewModel *state() const { return m_state.get(); }
    void setState(InstallerViewModel *state);
    CommandCenterViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(CommandCenterViewModel *viewModel);

    QString workspaceTab() const { return m_workspaceTab; }
    void setWorkspaceTab(const QString &tab);
    QString rightTab() const { return m_rightTab; }
    void setRightTab(const QString &tab);
    bool showAdvancedActions() const { return m_showAdvancedActions; }
    void setShowAdvancedActions(bool show);
    static QStringList workspaceTabs();
    static QStringList rightTabs();
    static QStringList workspaceTabIds();
    static QStringList rightTabIds();
    int workspaceIndex() const { return int(workspaceTabIds().indexOf(m_workspaceTab)); }
    int rightIndex() const { return int(rightTabIds().indexOf(m_rightTab)); }
    int rightContentIndex() const;
    Q_INVOKABLE void selectWorkspace(int index);
    Q_INVOKABLE void selectRightTab(int index);

    QString runtimeStatusLabel() const;
    QString runtimeHealthColor() const;
    QVariantMap mainAction() const;
    QVariantList healthTiles() const;
    QVariantList healthCheckRows() const;
    QString healthCheckSummaryColor() const;
    bool showsRepairFailedItems() const;
    QVariantList gauges() const;
    QVariantList processGroups() const;
    QVariantList heavyProcessRows() const;

    // The screen is shown: a fresh runtime snapshot is asked for, then the monitoring note logged.
    Q_INVOKABLE void appeared();
    // The screen goes away: monitoring stops, if it runs.
    Q_INVOKABLE void disappeared();
    Q_INVOKABLE void back();
    Q_INVOKABLE void openModels();
    // The next-actions main button, decided by the status word at the press.
    Q_INVOKABLE void pressMainAction();
    Q_INVOKABLE void fixIssues();
    Q_INVOKABLE void repairFailedItems();
    Q_INVOKABLE void repairFromActions();
    Q_INVOKABLE void fixAuth();
    Q_INVOKABLE void openLogs();
    Q_INVOKABLE void startMonitoringFromObservability();
    Q_INVOKABLE void toggleMonitoring();

    static QString monitoringNote();

Q_SIGNALS:
    void stateChanged();
    void viewModelChanged();
    void tabsChanged();
    void runtimeChanged();
    void healthCheckChanged();
    void resourcesChanged();

private:
    RuntimeSnapshot snapshot() const;
    void switchToRepair();
    void followViewModel();

    StateObjectLink m_state{this};
    QPointer<CommandCenterViewModel> m_viewModel;
    bool m_ownsViewModel = true;
    QString m_workspaceTab = QStringLiteral("overview");
    QString m_rightTab = QStringLiteral("resources");
    bool m_showAdvancedActions = false;
};

/*
 * Joins the core's runtime snapshot with the command centre's checks, usage figures and monitoring
 * state, and hands the screen finished labels, colours and row maps. Changes in those sources are
 * passed on as a few grouped signals, and the getters work out their values afresh at each read.
 * Actions run the other way, into the view model or the core, and several also switch a tab so
 * that the outcome is in view. The view model is either made here or handed in through
 * setViewModel(), and ownership decides who discards it.
 */
#include "commandcenter/CommandCenterScreenModel.h"

#include "commandcenter/CommandCenterScreenRules.h"

using namespace CommandCenterScreenRules;

// Starts with a view model of its own, so the getters and actions have one to work with before
// setViewModel() is called.
CommandCenterScreenModel::CommandCenterScreenModel(QObject *parent)
    : QObject(parent)
    , m_viewModel(new CommandCenterViewModel)
{
    followViewModel();
}

// Runs for each view model taken on. The previous one must be disconnected first, or its signals
// would go on refreshing this screen.
void CommandCenterScreenModel::followViewModel()
{
    connect(m_viewModel, &CommandCenterViewModel::healthChecksChanged, this, &CommandCenterScreenModel::healthCheckChanged);
    connect(m_viewModel, &CommandCenterViewModel::healthCheckSummaryChanged, this,
            &CommandCenterScreenModel::healthCheckChanged);
    // Monitoring is passed on twice because it affects both the health tiles and the content
    // chosen by rightContentIndex().
    connect(m_viewModel, &CommandCenterViewModel::isMonitoringChanged, this, &CommandCenterScreenModel::runtimeChanged);
    connect(m_viewModel, &CommandCenterViewModel::isMonitoringChanged, this, &CommandCenterScreenModel::tabsChanged);
    connect(m_viewModel, &CommandCenterViewModel::usageSnapshotChanged, this, &CommandCenterScreenModel::resourcesChanged);
    connect(m_viewModel, &CommandCenterViewModel::heavyProcessesChanged, this, &CommandCenterScreenModel::resourcesChanged);
}

CommandCenterScreenModel::~CommandCenterScreenModel()
{
    // A view model that was handed in stays with its owner, so it can outlive this screen.
    if (m_viewModel && m_ownsViewModel)
        m_viewModel->discard();
}

void CommandCenterScreenModel::setViewModel(CommandCenterViewModel *viewModel)
{
    // Null leaves the current view model in place. Handing back the current one also returns here,
    // before the ownership flag is cleared, so a view model made here is still discarded later.
    if (!viewModel || viewModel == m_viewModel)
        return;
    if (m_viewModel) {
        // Disconnected before the discard, so that nothing the old view model still reports
        // reaches this screen.
        disconnect(m_viewModel, nullptr, this, nullptr);
        if (m_ownsViewModel)
            m_viewModel->discard();
    }
    m_viewModel = viewModel;
    m_ownsViewModel = false;
    followViewModel();
    // The new view model may already hold checks, usage figures or running monitoring, for which
    // it sends no fresh signal, so each group is announced here.
    Q_EMIT viewModelChanged();
    Q_EMIT healthCheckChanged();
    Q_EMIT runtimeChanged();
    Q_EMIT tabsChanged();
    Q_EMIT resourcesChanged();
}

void CommandCenterScreenModel::setState(InstallerViewModel *state)
{
    if (!m_state.relink(state))
        return;
    if (state)
        connect(state->core(), &ApplicationCore::runtimeSnapshotChanged, this, &CommandCenterScreenModel::runtimeChanged);
    Q_EMIT stateChanged();
    // The snapshot depends on the state: without one, snapshot() falls back to the "checking"
    // value, so the runtime looks change along with the link.
    Q_EMIT runtimeChanged();
}

void CommandCenterScreenModel::setWorkspaceTab(const QString &tab)
{
    // Ids outside the list are ignored and the current tab stays.
    if (tab == m_workspaceTab || !workspaceTabIds().contains(tab))
        return;
    m_workspaceTab = tab;
    Q_EMIT tabsChanged();
}

void CommandCenterScreenModel::setRightTab(const QString &tab)
{
    if (tab == m_rightTab || !rightTabIds().contains(tab))
        return;
    m_rightTab = tab;
    Q_EMIT tabsChanged();
}

void CommandCenterScreenModel::setShowAdvancedActions(bool show)
{
    if (show == m_showAdvancedActions)
        return;
    m_showAdvancedActions = show;
    Q_EMIT tabsChanged();
}

// The order must match workspaceTabs(), since the screen selects by position: index 1 is titled
// "Operations" there and means "operations" here.
QStringList CommandCenterScreenModel::workspaceTabIds()
{
    return {QStringLiteral("overview"), QStringLiteral("operations")};
}

// Kept in the same order as rightTabs(), for the same reason.
QStringList CommandCenterScreenModel::rightTabIds()
{
    return {QStringLiteral("logs"), QStringLiteral("resources")};
}

void CommandCenterScreenModel::selectWorkspace(int index)
{
    // value() answers an index out of range, such as -1, with an empty text, which the setter
    // refuses as an unknown tab.
    setWorkspaceTab(workspaceTabIds().value(index));
}

void CommandCenterScreenModel::selectRightTab(int index)
{
    setRightTab(rightTabIds().value(index));
}

// Gives 0 for the logs, 1 for the resources while monitoring runs, and 2 for the resources while
// it is off or no view model is left.
int CommandCenterScreenModel::rightContentIndex() const
{
    if (m_rightTab == QLatin1String("logs"))
        return 0;
    return m_viewModel && m_viewModel->isMonitoring() ? 1 : 2;
}

QStringList CommandCenterScreenModel::workspaceTabs()
{
    return {QStringLiteral("Overview"), QStringLiteral("Operations")};
}

QStringList CommandCenterScreenModel::rightTabs()
{
    return {QStringLiteral("Logs"), QStringLiteral("Resources")};
}

RuntimeSnapshot CommandCenterScreenModel::snapshot() const
{
    return m_state ? m_state->core()->runtimeSnapshot() : RuntimeSnapshot::checking();
}

QString CommandCenterScreenModel::runtimeStatusLabel() const
{
    return CommandCenterScreenRules::runtimeStatusLabel(snapshot().health);
}

QString CommandCenterScreenModel::runtimeHealthColor() const
{
    return CommandCenterScreenRules::runtimeHealthColor(snapshot().health);
}

QVariantMap CommandCenterScreenModel::mainAction() const
{
    const MainAction action = nextActionsMain(snapshot());
    return {{QStringLiteral("repair"), action.repair},     {QStringLiteral("icon"), action.icon},
            {QStringLiteral("title"), action.title},       {QStringLiteral("subtitle"), action.subtitle},
            {QStringLiteral("color"), action.color}};
}

QVariantList CommandCenterScreenModel::healthTiles() const
{
    QVariantList tiles;
    // Without a view model, monitoring counts as off.
    for (const HealthTile &tile : CommandCenterScreenRules::healthTiles(snapshot(), m_viewModel && m_viewModel->isMonitoring()))
        tiles.append(QVariantMap{{QStringLiteral("title"), tile.title},
                                 {QStringLiteral("value"), tile.value},
                                 {QStringLiteral("icon"), tile.icon},
                                 {QStringLiteral("color"), tile.color}});
    return tiles;
}

QVariantList CommandCenterScreenModel::healthCheckRows() const
{
    // Built once and shared by later calls. A state missing from the table would get an empty icon
    // and colour from value() below, so a new state needs a row here.
    static const QHash<HealthCheckItem::State, QPair<QString, QString>> looks{
        {HealthCheckItem::State::Ok, {QStringLiteral("checkmark.circle.fill"), QStringLiteral("green")}},
        {HealthCheckItem::State::Warning, {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("orange")}},
        {HealthCheckItem::State::Failed, {QStringLiteral("xmark.circle.fill"), QStringLiteral("red")}},
    };
    QVariantList rows;
    if (!m_viewModel)
        return rows;
    for (const HealthCheckItem &item : m_viewModel->healthChecks()) {
        const auto look = looks.value(item.state);
        rows.append(QVariantMap{{QStringLiteral("title"), item.title},
                                {QStringLiteral("detail"), item.detail},
                                {QStringLiteral("state"), item.stateText()},
                                {QStringLiteral("hint"), item.repairHintText()},
                                {QStringLiteral("icon"), look.first},
                                {QStringLiteral("color"), look.second},
                                {QStringLiteral("outlineOpacity"), item.state == HealthCheckItem::State::Ok ? 0.12 : 0.35}});
    }
    return rows;
}

QString CommandCenterScreenModel::healthCheckSummaryColor() const
{
    return CommandCenterScreenRules::healthCheckSummaryColor(m_viewModel ? m_viewModel->healthCheckSummary() : QString());
}

bool CommandCenterScreenModel::showsRepairFailedItems() const
{
    return m_viewModel && CommandCenterScreenRules::showsRepairFailedItems(m_viewModel->healthChecks());
}

QVariantList CommandCenterScreenModel::gauges() const
{
    // Without a view model a default snapshot stands in, so the three gauges keep their places.
    const SystemUsageSnapshot usage = m_viewModel ? m_viewModel->usageSnapshot() : SystemUsageSnapshot{};
    QVariantList list;
    for (const Gauge &gauge : {cpuGauge(usage.cpuPercent), memoryGauge(usage.memoryUsedGB, usage.memoryTotalGB),
                               swapGauge(usage.swapUsedGB, usage.swapTotalGB)})
        list.append(QVariantMap{{QStringLiteral("label"), gauge.label},
                                {QStringLiteral("value"), gauge.valueText},
                                {QStringLiteral("ratio"), gauge.ratio},
                                {QStringLiteral("color"), gauge.color}});
    return list;
}

QVariantList CommandCenterScreenModel::processGroups() const
{
    const SystemUsageSnapshot usage = m_viewModel ? m_viewModel->usageSnapshot() : SystemUsageSnapshot{};
    // The titles are read as Latin-1, so other characters would come out wrong.
    const auto group = [](const char *title, qint64 megabytes) {
        return QVariantMap{{QStringLiteral("title"), QString::fromLatin1(title)},
                           {QStringLiteral("value"), QStringLiteral("%1 MB").arg(megabytes)}};
    };
    return {group("LM Studio", usage.lmStudioMemoryMB), group("OpenClaw", usage.openclawMemoryMB),
            group("Node", usage.nodeMemoryMB)};
}

QVariantList CommandCenterScreenModel::heavyProcessRows() const
{
    QVariantList rows;
    if (!m_viewModel)
        return rows;
    // mid() copes with a shorter list and takes what there is. The rows keep the view model's
    // order, as nothing is sorted here. The processor share is rounded to one decimal: 12.34
    // becomes "12.3%".
    for (const ProcessUsageItem &item : m_viewModel->heavyProcesses().mid(0, shownHeavyProcesses))
        rows.append(QVariantMap{{QStringLiteral("pid"), item.pid},
                                {QStringLiteral("pidText"), QStringLiteral("#%1").arg(item.pid)},
                                {QStringLiteral("cpu"), QString::asprintf("%.1f%%", item.cpuPercent)},
                                {QStringLiteral("memory"), QStringLiteral("%1MB").arg(item.memoryMB)},
                                {QStringLiteral("command"), item.command}});
    return rows;
}

QString CommandCenterScreenModel::monitoringNote()
{
    return QStringLiteral("Monitoring is off by default. Click Start Monitoring when you want live resource checks.");
}

void CommandCenterScreenModel::appeared()
{
    // The refreshed snapshot reaches the screen through the runtimeSnapshotChanged link made in
    // setState().
    if (m_state)
        m_state->core()->refreshRuntimeSnapshot();
    m_viewModel->addLog(CommandCenterViewModel::LogLevel::Info, monitoringNote());
}

void CommandCenterScreenModel::disappeared()
{
    // The log outlives the visit: a visit that never monitored leaves no line saying it stopped.
    if (m_viewModel->isMonitoring())
        m_viewModel->stopMonitoring();
}

void CommandCenterScreenModel::back()
{
    // returnToHome is a signal of the core, raised here from outside; its listeners do the
    // navigation.
    if (m_state)
        Q_EMIT m_state->core()->returnToHome();
}

void CommandCenterScreenModel::openModels()
{
    if (m_state)
        Q_EMIT m_state->core()->openModelsCenter();
}

// Both tabs are set before the repair starts, so the log is already in view when its first lines
// arrive.
void CommandCenterScreenModel::switchToRepair()
{
    setWorkspaceTab(QStringLiteral("operations"));
    setRightTab(QStringLiteral("logs"));
    m_viewModel->repairOpenClawConnection();
}

void CommandCenterScreenModel::pressMainAction()
{
    // Asks the same rule that labels the button in mainAction(), but on the snapshot as it is now:
    // if that has changed since the label was drawn, the press follows the newer one.
    if (nextActionsMain(snapshot()).repair) {
        switchToRepair();
        return;
    }
    if (m_state)
        m_state->core()->refreshRuntimeSnapshot();
    // The health check needs no state object, so it runs even when the refresh above is skipped.
    m_viewModel->runHealthCheck();
}

// Leads to the Operations tab and starts no repair; the user picks the action there.
void CommandCenterScreenModel::fixIssues()
{
    setWorkspaceTab(QStringLiteral("operations"));
}

void CommandCenterScreenModel::repairFailedItems()
{
    switchToRepair();
}

// Leaves the workspace tab as it is, unlike switchToRepair(), and brings just the logs forward.
void CommandCenterScreenModel::repairFromActions()
{
    m_viewModel->repairOpenClawConnection();
    setRightTab(QStringLiteral("logs"));
}

void CommandCenterScreenModel::fixAuth()
{
    // Logged before the call, so this line stands ahead of those the repair writes. The repair is
    // the same one the other repair actions start.
    m_viewModel->addLog(CommandCenterViewModel::LogLevel::Command,
                        QStringLiteral("Repairing authentication and Gateway binding safely..."));
    m_viewModel->repairOpenClawConnection();
}

void CommandCenterScreenModel::openLogs()
{
    setRightTab(QStringLiteral("logs"));
    m_viewModel->addLog(CommandCenterViewModel::LogLevel::Info, QStringLiteral("Logs opened from Operations."));
}

void CommandCenterScreenModel::startMonitoringFromObservability()
{
    // Once monitoring is on, the resources tab shows content 1 instead of 2; should that happen
    // after the tab switch, the isMonitoringChanged link updates it.
    m_viewModel->startMonitoring();
    setRightTab(QStringLiteral("resources"));
}

void CommandCenterScreenModel::toggleMonitoring()
{
    // Asks the view model instead of keeping a flag here, so the switch stays right when
    // monitoring was started by another action or before this screen took the view model on.
    if (m_viewModel->isMonitoring())
        m_viewModel->stopMonitoring();
    else
        m_viewModel->startMonitoring();
}

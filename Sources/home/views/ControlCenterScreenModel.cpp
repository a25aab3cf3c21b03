/*
 * Presents the home controller's and the model catalogue's current values as rows, texts and flags
 * for a QML screen. Nothing derived is stored: each getter computes its answer from the linked
 * objects when it is read. setState and setModels route the sources' change signals into the
 * single changed signal, which makes QML read all the derived properties again. The two links may
 * be set in either order or be missing, and the getters then fall back to empty or neutral values.
 * In the other direction, chooseModel writes the picked id to the home controller, whose selection
 * signal is among those followed.
 */
#include "home/views/ControlCenterScreenModel.h"

#include "home/ControlCenterRules.h"
#include "platform/HostSystem.h"

namespace {

using ControlRules = ControlCenterRules;

// The ratio is a share of one, so a CPU load of 45 percent arrives as 0.45. It goes unchanged to
// both rules, which settle the bar's length and its colour separately.
QVariantMap controlGaugeRow(const QString &title, const QString &value, double ratio)
{
    return {{QStringLiteral("kind"), QStringLiteral("gauge")},
            {QStringLiteral("title"), title},
            {QStringLiteral("value"), value},
            {QStringLiteral("ratio"), ControlRules::gaugeRatio(ratio)},
            {QStringLiteral("tint"), ControlRules::gaugeTint(ratio)}};
}

QVariantMap controlValueRow(const QString &title, const QString &value)
{
    return {{QStringLiteral("kind"), QStringLiteral("value")}, {QStringLiteral("title"), title}, {QStringLiteral("value"), value}};
}

// The text travels under "title". Value and note rows carry no ratio or tint, so a delegate has to
// look at "kind" before using those keys.
QVariantMap controlNoteRow(const QString &text)
{
    return {{QStringLiteral("kind"), QStringLiteral("note")}, {QStringLiteral("title"), text}};
}

double controlShare(double used, double total)
{
    // A total of zero, as before the first sample or on a machine without swap, gives an empty
    // gauge instead of a division by zero.
    return total > 0 ? used / total : 0;
}

} // namespace

ControlCenterScreenModel::ControlCenterScreenModel(QObject *parent)
    : QObject(parent)
{
}

void ControlCenterScreenModel::setState(HomeController *state)
{
    // When relinking reports false, nothing is connected or announced, so the signals below are
    // not connected again for that call.
    if (!m_state.relinkWithNeighbours(state, &HomeController::neighbours))
        return;
    if (m_state) {
        // A braced list needs one common type, so it can hold only signals with the same class and
        // signature; that is why the core's signals have a loop of their own. A getter that starts
        // to read another field needs that field's signal added here, or QML keeps showing the old
        // value.
        for (auto signal : {&HomeController::machineCPUPercentChanged, &HomeController::machineMemoryUsedGBChanged,
                            &HomeController::machineMemoryAvailableGBChanged, &HomeController::machineMemoryTotalGBChanged,
                            &HomeController::machineSwapUsedGBChanged, &HomeController::machineSwapTotalGBChanged,
                            &HomeController::machineLMStudioMBChanged, &HomeController::machineOpenclawMBChanged,
                            &HomeController::machineNodeMBChanged, &HomeController::topProcessesChanged,
                            &HomeController::selectedControlModelChanged, &HomeController::controlCenterActionRunningChanged})
            connect(m_state.get(), signal, this, &ControlCenterScreenModel::changed);
        // The gateway, current model and log fields belong to the core, so it is the sender here
        // and not the home controller.
        for (auto signal : {&ApplicationCore::gatewayIsRunningChanged, &ApplicationCore::gatewayHasAnsweredChanged,
                            &ApplicationCore::gatewayNotAnsweringChanged, &ApplicationCore::gatewayForeignPortChanged,
                            &ApplicationCore::currentModelChanged,
                            &ApplicationCore::controlCenterLogsChanged})
            connect(m_state->core(), signal, this, &ControlCenterScreenModel::changed);
    }
    // Both are emitted for a null state too: the property itself changed, and every value derived
    // from the former object is out of date.
    emit stateChanged();
    emit changed();
}

void ControlCenterScreenModel::setModels(ModelsController *models)
{
    // The relink call takes the signal to follow and connects it to changed itself, so no separate
    // connect is needed as in setState.
    if (!m_models.relink(models, {&ModelsController::openRouterModelsLiveChanged}, this, &ControlCenterScreenModel::changed))
        return;
    emit modelsChanged();
    emit changed();
}

QList<OpenRouterModel> ControlCenterScreenModel::catalogue() const
{
    return m_models ? m_models->openRouterModelsLive() : QList<OpenRouterModel>();
}

QString ControlCenterScreenModel::gatewayValue() const
{
    // Without a state the gateway counts as Offline, here and in gatewayTint, so an unlinked
    // screen shows "Offline" in red.
    switch (m_state ? m_state->core()->gatewayState() : GatewayState::Offline) {
    case GatewayState::Checking: return QStringLiteral("Checking...");
    case GatewayState::Online: return QStringLiteral("Online");
    case GatewayState::NotAnswering: return QStringLiteral("Not answering");
    case GatewayState::Offline: break;
    }
    return QStringLiteral("Offline");
}

QString ControlCenterScreenModel::gatewayTint() const
{
    switch (m_state ? m_state->core()->gatewayState() : GatewayState::Offline) {
    case GatewayState::Checking:
    // A gateway that does not answer is coloured like one still being checked; red is left for
    // Offline.
    case GatewayState::NotAnswering: return QStringLiteral("gray");
    case GatewayState::Online: return QStringLiteral("green");
    case GatewayState::Offline: break;
    }
    return QStringLiteral("red");
}

QVariantList ControlCenterScreenModel::machineRows() const
{
    if (!m_state)
        return {};
    const HomeController &home = *m_state.get();
    // Every real sample knows the machine's memory: until the first one, nothing is shown as measured.
    const bool measured = home.machineMemoryTotalGB() > 0;
    const QString measuring = QStringLiteral("Measuring...");
    // Replaces only the texts. The gauge ratios below still come from the fields, where a memory
    // total of zero already gives a share of 0 through controlShare.
    const auto sampled = [&measured, &measuring](const QString &text) { return measured ? text : measuring; };
    return {
        controlGaugeRow(QStringLiteral("CPU"), sampled(ControlRules::cpuText(home.machineCPUPercent())), home.machineCPUPercent() / 100),
        controlGaugeRow(QStringLiteral("Memory"), sampled(ControlRules::memoryText(home.machineMemoryUsedGB(), home.machineMemoryTotalGB())),
                        controlShare(home.machineMemoryUsedGB(), home.machineMemoryTotalGB())),
        controlValueRow(QStringLiteral("Memory available (incl. cache)"),
                        sampled(ControlRules::availableText(home.machineMemoryAvailableGB()))),
        controlNoteRow(QStringLiteral("Whole ") + platform::machineNoun()
                       + QStringLiteral(" memory used, excluding reclaimable file cache. Available memory includes that cache.")),
        controlGaugeRow(QStringLiteral("Swap"), sampled(ControlRules::swapText(home.machineSwapUsedGB(), home.machineSwapTotalGB())),
                        controlShare(home.machineSwapUsedGB(), home.machineSwapTotalGB())),
        controlValueRow(QStringLiteral("LM Studio"), sampled(ControlRules::processMemory(home.machineLMStudioMB()))),
        controlValueRow(QStringLiteral("OpenClaw"), sampled(ControlRules::processMemory(home.machineOpenclawMB()))),
        controlValueRow(QStringLiteral("Node"), sampled(ControlRules::processMemory(home.machineNodeMB()))),
        controlNoteRow(QStringLiteral("Process groups show resident RAM (RSS), which differs from ") + platform::systemMonitorName()
                       + QStringLiteral("\u2019s Memory column. Groups may overlap; Node includes OpenClaw when hosted by Node.")),
    };
}

QVariantList ControlCenterScreenModel::processRows() const
{
    if (!m_state)
        return {};
    QVariantList rows;
    // Keeps the controller's order and takes the first entries; a shorter list is used whole. The
    // row holds the plain pid beside its display text, so an action can be given the number
    // without parsing it back.
    for (const ProcessUsageItem &process : m_state->topProcesses().mid(0, ControlRules::shownProcesses))
        rows.append(QVariantMap{{QStringLiteral("pid"), process.pid},
                                {QStringLiteral("pidText"), ControlRules::processPid(process.pid)},
                                {QStringLiteral("cpu"), ControlRules::processCpu(process.cpuPercent)},
                                {QStringLiteral("memory"), ControlRules::processMemory(process.memoryMB)},
                                {QStringLiteral("command"), process.command}});
    return rows;
}

QVariantList ControlCenterScreenModel::modelEntries() const
{
    if (!m_state)
        return {};
    QVariantList entries;
    for (const ControlRules::ModelEntry &entry :
         ControlRules::modelEntries(catalogue(), m_state->selectedControlModel()))
        entries.append(QVariantMap{{QStringLiteral("label"), entry.label}, {QStringLiteral("value"), entry.value}});
    return entries;
}

int ControlCenterScreenModel::modelIndex() const
{
    if (!m_state)
        return -1;
    // Built with the same arguments as modelEntries, so the index fits the list that getter
    // returns. The comparison is by value, not label, and the first match wins.
    const QList<ControlRules::ModelEntry> entries =
        ControlRules::modelEntries(catalogue(), m_state->selectedControlModel());
    for (qsizetype index = 0; index < entries.size(); ++index)
        if (entries[index].value == m_state->selectedControlModel())
            return int(index);
    return -1;
}

QString ControlCenterScreenModel::modelCount() const
{
    // Needs a state even though the catalogue comes from the models object; without one the count
    // is that of an empty catalogue.
    return ControlRules::modelCountText(m_state ? catalogue().size() : 0);
}

bool ControlCenterScreenModel::canApply() const
{
    // The home controller owns the rule. Since a catalogue change also raises changed, the answer
    // is read again once the models arrive.
    return m_state && m_state->canApplyControlModel();
}

QString ControlCenterScreenModel::output() const
{
    const QString logs = m_state ? m_state->core()->controlCenterLogs() : QString();
    return logs.isEmpty() ? QStringLiteral("No actions yet. Click a button above.") : logs;
}

bool ControlCenterScreenModel::actionsEnabled() const
{
    // Also false without a state, so the actions stay unavailable until there is a controller to
    // run them.
    return m_state && !m_state->controlCenterActionRunning();
}

void ControlCenterScreenModel::chooseModel(int index)
{
    if (!m_state || catalogue().isEmpty())
        return;
    // The index is a position in catalogue(). With three models, 0 to 2 select one, while -1 or 3
    // leaves the selection as it was.
    if (index >= 0 && index < catalogue().size())
        m_state->setSelectedControlModel(catalogue().at(index).id);
}

QString ControlCenterScreenModel::gatewayPortNotice() const
{
    // The core words the notice; an empty text stands for no state. A change of the foreign port
    // reaches QML through the signal connected in setState.
    return m_state ? m_state->core()->gatewayPortNotice() : QString();
}

/*
 * Turns the controllers' raw state into the words, tints, fractions and lists the Home screen
 * binds to. setState and setModels link the controllers' signals to one shared changed signal,
 * after which bindings call the getters again; much of the wording comes from HomeDashboardRules.
 * The health detail takes its own path: it also ages with the clock, so it is cached and refreshed
 * by a timer. The getters work without a controller by returning a neutral value, and the targets
 * handed out in rows and action items come back through open.
 */
#include "home/views/HomeDashboardModel.h"

#include "agents/SkillsController.h"
#include "automation/CronController.h"
#include "channels/ChannelsController.h"
#include "core/Navigation.h"
#include "home/HomeDashboardRules.h"
#include "updates/UpdatesController.h"

#include <algorithm>
#include <cmath>

namespace {

using HomeRules = HomeDashboardRules;
using HomeScreenValue = Navigation::Screen;

// The braces fill HomeRules::Screens by position, so the order must follow its fields. The screens
// go in as plain ints; an action item carries one back as its target, which open turns into a
// screen again.
const HomeRules::Screens homeScreens{int(HomeScreenValue::Models), int(HomeScreenValue::HealthCenter), int(HomeScreenValue::ChannelSetup),
                                 int(HomeScreenValue::Skills), int(HomeScreenValue::CronJobs)};

// Packs one row for the view, which reads it by these keys. The target must be something open
// accepts: a screen's number or HomeRules::openChatTarget.
QVariantMap homeWorkingRow(const QString &title, const QString &value, const QString &icon, bool healthy, int target)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("value"), value},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("healthy"), healthy},
            {QStringLiteral("target"), target}};
}

} // namespace

HomeDashboardModel::HomeDashboardModel(QObject *parent)
    : QObject(parent)
{
    // One tick for each change of the words, none between: a precise timer, so that a tick is not
    // taken early and wasted on words that have not changed yet.
    m_freshnessTimer.setSingleShot(true);
    m_freshnessTimer.setTimerType(Qt::PreciseTimer);
    // updateHealthDetail starts the timer again for the next change, so the single shots form a
    // chain that lasts while the detail is shown.
    connect(&m_freshnessTimer, &QTimer::timeout, this, &HomeDashboardModel::updateHealthDetail);
    // Any change may bring a new snapshot and so a new age. Connected here, before anyone outside
    // can connect, this runs ahead of later direct listeners of changed, which then find the
    // detail up to date.
    connect(this, &HomeDashboardModel::changed, this, &HomeDashboardModel::updateHealthDetail);
}

// Starts or ends the chain of ticks. While hidden, the detail is still refreshed whenever changed
// is emitted; only the clock stops driving it.
void HomeDashboardModel::setFreshnessShown(bool shown)
{
    if (shown == m_freshnessShown)
        return;
    // Set before updateHealthDetail runs, since that starts the timer only when this flag is
    // already true.
    m_freshnessShown = shown;
    if (shown)
        updateHealthDetail(); // what it says now, not what it said when it was last shown
    else
        m_freshnessTimer.stop();
    Q_EMIT freshnessShownChanged();
}

void HomeDashboardModel::updateHealthDetail()
{
    // Read once and used for both the words and the wait. With two readings the words could turn
    // in between, and the timer would then wait for the change after the one that was missed.
    const platform::ReferenceDate now = platform::ReferenceDate::now();
    const QString detail = m_state ? HomeRules::healthDetail(m_state->core()->runtimeSnapshot(), now) : QString();
    if (m_freshnessShown) {
        // Woken when the age next reads otherwise (a few milliseconds after, so that the clock has
        // surely passed it), not on every second.
        const std::optional<double> until =
            m_state ? m_state->core()->runtimeSnapshot().secondsUntilFreshnessChanges(now) : std::nullopt;
        // With 0.2504 seconds left, 250.4 ms rounds up to 251 and the timer waits 256. The cap of
        // 3600000 ms, one hour, keeps a long wait within an int; a tick that comes early because
        // of it finds the same words and sets the next one. Starting a running timer restarts it,
        // so no more than one tick is pending. No value means no change is due.
        if (until)
            m_freshnessTimer.start(int(std::min(std::ceil(*until * 1000), 3600000.0)) + 5);
        else
            m_freshnessTimer.stop();
    }
    // This also runs for unrelated changes, such as a new CPU reading, so identical words end here
    // without a signal. The timer is dealt with before this return because the wait must be
    // renewed even when the words stay the same.
    if (detail == m_healthDetail)
        return;
    m_healthDetail = detail;
    Q_EMIT healthDetailChanged();
}

// Follows a new home controller and, through it, the controllers it leads to. The connections made
// here decide when the getters are read again: a getter that starts to use another input needs
// that input's signal added, or the screen keeps showing the old value.
void HomeDashboardModel::setState(HomeController *state)
{
    // A controller no longer followed leaves the connections to its neighbours behind too.
    if (!m_state.relinkWithNeighbours(state, &HomeController::neighbours))
        return;
    // A null controller skips the connections but still signals below, so the screen falls back to
    // its neutral values. The neighbours are used without a test, so a controller must have them
    // before it is set here.
    if (m_state) {
        // A range for over a braced list needs one type for all its elements, so each loop holds
        // signals of one class and one signature. They are linked signal to signal, with no slot
        // between.
        for (auto signal : {&HomeController::isRefreshingHomeChanged, &HomeController::usageLogsChanged,
                            &HomeController::selectedHomeUsageWindowChanged,
                            &HomeController::modelUsageRecordsChanged, &HomeController::hasMachineUsageSnapshotChanged,
                            &HomeController::machineCPUPercentChanged, &HomeController::machineMemoryUsedGBChanged,
                            &HomeController::machineMemoryTotalGBChanged, &HomeController::machineSwapUsedGBChanged,
                            &HomeController::machineSwapTotalGBChanged, &HomeController::machineLMStudioMBChanged,
                            &HomeController::machineOpenclawMBChanged, &HomeController::machineNodeMBChanged})
            connect(m_state.get(), signal, this, &HomeDashboardModel::changed);
        // The chat model's words, as the model choice Home reads derives them.
        connect(m_state->models(), &ModelsController::openClawChatModelLabelChanged, this, &HomeDashboardModel::changed);
        connect(m_state->cron(), &CronController::cronJobsChanged, this, &HomeDashboardModel::changed);
        for (auto signal : {&ApplicationCore::gatewayIsRunningChanged, &ApplicationCore::gatewayHasAnsweredChanged,
                            &ApplicationCore::gatewayNotAnsweringChanged, &ApplicationCore::gatewayForeignPortChanged,
                            &ApplicationCore::currentModelChanged,
                            &ApplicationCore::runtimeSnapshotChanged, &ApplicationCore::healthLogsChanged,
                            &ApplicationCore::openclawInstalledVersionChanged})
            connect(m_state->core(), signal, this, &HomeDashboardModel::changed);
        for (auto signal : {&ChannelsController::channelsChanged, &ChannelsController::channelsStatusChanged,
                            &ChannelsController::channelSetupLogsChanged})
            connect(m_state->channels(), signal, this, &HomeDashboardModel::changed);
        for (auto signal : {&SkillsController::skillsStatusChanged, &SkillsController::skillsLogChanged})
            connect(m_state->skills(), signal, this, &HomeDashboardModel::changed);
        // The skill list is a model of its own.
        QAbstractItemModel *skills = m_state->skills()->installedSkillsModel();
        // Rows added, removed or edited can alter the skill counts that actionItems and
        // workingRows show. These signals carry arguments, which Qt drops because changed takes
        // none.
        connect(skills, &QAbstractItemModel::modelReset, this, &HomeDashboardModel::changed);
        connect(skills, &QAbstractItemModel::rowsInserted, this, &HomeDashboardModel::changed);
        connect(skills, &QAbstractItemModel::rowsRemoved, this, &HomeDashboardModel::changed);
        connect(skills, &QAbstractItemModel::dataChanged, this, &HomeDashboardModel::changed);
    }
    emit stateChanged();
    // Makes the derived properties be read from the new controller and, through the constructor's
    // connection, refreshes the health detail too.
    emit changed();
}

// Follows the controller that gives modeText and modeIcon their mode and activityItems its apply
// status. Unlike setState, it hands the signals to relink together with the signal to emit. When
// relink returns false, nothing is announced.
void HomeDashboardModel::setModels(ModelsController *models)
{
    // The chat model's words come from the model choice the home controller reads.
    if (!m_models.relink(models, {&ModelsController::inferenceModeChanged, &ModelsController::modelsApplyStatusChanged},
                         this, &HomeDashboardModel::changed))
        return;
    emit modelsChanged();
    emit changed();
}

QString HomeDashboardModel::refreshTitle() const
{
    return m_state && m_state->isRefreshingHome() ? QStringLiteral("Refreshing...") : QStringLiteral("Refresh");
}

QString HomeDashboardModel::gatewayValue() const
{
    // No controller counts as Offline, which leaves the switch for the shared return at its end.
    // There is no default case, so a compiler can warn when a new state is not handled.
    switch (m_state ? m_state->core()->gatewayState() : GatewayState::Offline) {
    case GatewayState::Checking: return QStringLiteral("Checking");
    case GatewayState::Online: return QStringLiteral("Online");
    case GatewayState::NotAnswering: return QStringLiteral("Not answering");
    case GatewayState::Offline: break;
    }
    return QStringLiteral("Offline");
}

// Gray covers both states in which the gateway is neither confirmed nor plainly down, so the tint
// alone does not tell them apart; gatewayValue does.
QString HomeDashboardModel::gatewayTint() const
{
    switch (m_state ? m_state->core()->gatewayState() : GatewayState::Offline) {
    case GatewayState::Checking:
    case GatewayState::NotAnswering: return QStringLiteral("gray");
    case GatewayState::Online: return QStringLiteral("green");
    case GatewayState::Offline: break;
    }
    return QStringLiteral("orange");
}

QString HomeDashboardModel::modelLabel() const
{
    return m_state ? m_state->models()->openClawChatModelLabel() : QString();
}

QString HomeDashboardModel::healthTitle() const
{
    return m_state ? m_state->core()->runtimeSnapshot().statusTitle() : QString();
}

QString HomeDashboardModel::healthTint() const
{
    return HomeRules::healthTint(m_state ? m_state->core()->runtimeSnapshot().health : RuntimeHealth::Checking);
}

QString HomeDashboardModel::healthWord() const
{
    return HomeRules::healthWord(m_state ? m_state->core()->runtimeSnapshot().health : RuntimeHealth::Checking);
}

// Counts connected channels only, while channelsDetail passes on the number of all channels. With
// three channels of which two are connected, this reads "2 active".
QString HomeDashboardModel::channelsValue() const
{
    return QString::number(m_state ? HomeRules::connectedChannels(m_state->channels()->channels()) : 0) + QStringLiteral(" active");
}

QString HomeDashboardModel::channelsDetail() const
{
    if (!m_state)
        return HomeRules::channelsCardDetail(0, 0);
    const QList<ChannelInfo> &channels = m_state->channels()->channels();
    return HomeRules::channelsCardDetail(int(channels.size()), HomeRules::accountCount(channels));
}

QVariantList HomeDashboardModel::usageWindows() const
{
    // Rows follow the order of allUsageWindows. usageWindowIndex and chooseUsageWindow convert
    // between the window and its number by a plain cast, so the enum's values must equal the
    // positions in this list.
    QVariantList windows;
    for (const ModelUsage::UsageWindow window : ModelUsage::allUsageWindows())
        windows.append(QVariantMap{{QStringLiteral("label"), ModelUsage::usageWindowText(window)}});
    return windows;
}

int HomeDashboardModel::usageWindowIndex() const
{
    return m_state ? int(m_state->selectedHomeUsageWindow()) : 0;
}

QString HomeDashboardModel::usageTotal() const
{
    return ModelUsage::formatTokenCount(m_state ? m_state->selectedHomeUsageSummary().totalTokens : 0);
}

QString HomeDashboardModel::usageDetail() const
{
    return HomeRules::usageDetail(m_state ? m_state->selectedHomeUsageSummary() : ModelUsage::UsageSummary{});
}

QString HomeDashboardModel::routeLine() const
{
    return m_state ? m_state->core()->runtimeSnapshot().routeLine() : QString();
}

// Without a controller the checks are those of a checking snapshot, so the panel keeps its rows
// instead of going empty.
QVariantList HomeDashboardModel::readinessChecks() const
{
    QVariantList checks;
    for (const HomeRules::ReadinessCheck &check : HomeRules::readinessChecks(m_state ? m_state->core()->runtimeSnapshot() : RuntimeSnapshot::checking()))
        checks.append(QVariantMap{{QStringLiteral("title"), check.title}, {QStringLiteral("ok"), check.ready}});
    return checks;
}

QString HomeDashboardModel::readinessButtonTitle() const
{
    return HomeRules::readinessButtonTitle(m_state ? m_state->core()->runtimeSnapshot().health : RuntimeHealth::Checking);
}

// Combines the snapshot with the counts of connected channels, active skills and active jobs, and
// leaves it to the rules which actions to offer. Without a controller there is nothing to act on,
// so the list is empty.
QVariantList HomeDashboardModel::actionItems() const
{
    if (!m_state)
        return {};
    QVariantList items;
    for (const HomeRules::ActionItem &item :
         HomeRules::actionItems(m_state->core()->runtimeSnapshot(), HomeRules::connectedChannels(m_state->channels()->channels()),
                                HomeRules::activeSkills(m_state->skills()->installedSkills()),
                                HomeRules::activeCronJobs(m_state->cron()->cronJobs()), homeScreens))
        items.append(QVariantMap{{QStringLiteral("title"), item.title},
                                 {QStringLiteral("detail"), item.detail},
                                 {QStringLiteral("icon"), item.icon},
                                 {QStringLiteral("tint"), item.tint},
                                 {QStringLiteral("target"), item.target}});
    return items;
}

QVariantList HomeDashboardModel::activityItems() const
{
    HomeRules::FeedTexts texts;
    // Filled by position, so the order must match the fields of FeedTexts. The apply status comes
    // from the separately set models controller, which may be absent while the home controller is
    // there. Without a home controller the texts stay empty and activityFeed decides what to show.
    if (m_state)
        texts = {m_state->channels()->channelSetupLogs(), m_state->skills()->skillsLog(), m_state->core()->healthLogs(),
                 m_state->usageLogs(), m_models ? m_models->modelsApplyStatus() : QString()};
    QVariantList items;
    for (const HomeRules::FeedItem &item : HomeRules::activityFeed(texts))
        items.append(QVariantMap{{QStringLiteral("source"), item.source},
                                 {QStringLiteral("text"), item.text},
                                 {QStringLiteral("detail"), item.detail},
                                 {QStringLiteral("icon"), item.icon},
                                 {QStringLiteral("tint"), item.tint}});
    return items;
}

// Each row pairs a summary with a health flag of its own. For channels, skills and jobs one active
// entry is enough: five installed skills with none active give a row that is not healthy. Chat
// needs the Ready health, and the model row asks the rules about the snapshot, not about the label
// it shows.
QVariantList HomeDashboardModel::workingRows() const
{
    if (!m_state)
        return {};
    const RuntimeSnapshot &snapshot = m_state->core()->runtimeSnapshot();
    const int connected = HomeRules::connectedChannels(m_state->channels()->channels());
    const int skills = HomeRules::activeSkills(m_state->skills()->installedSkills());
    const int jobs = HomeRules::activeCronJobs(m_state->cron()->cronJobs());
    return {
        homeWorkingRow(QStringLiteral("Chat"), HomeRules::healthWord(snapshot.health), QStringLiteral("message.badge.waveform"),
                       snapshot.health == RuntimeHealth::Ready, HomeRules::openChatTarget),
        homeWorkingRow(QStringLiteral("Channels"), HomeRules::channelsSummary(connected, int(m_state->channels()->channels().size())),
                       QStringLiteral("bubble.left.and.bubble.right.fill"), connected > 0, int(HomeScreenValue::ChannelSetup)),
        homeWorkingRow(QStringLiteral("Skills"), HomeRules::skillsSummary(skills, int(m_state->skills()->installedSkills().size())),
                       QStringLiteral("wand.and.stars"), skills > 0, int(HomeScreenValue::Skills)),
        homeWorkingRow(QStringLiteral("Models"), m_state->models()->openClawChatModelLabel(), QStringLiteral("cpu.fill"),
                       !HomeRules::modelNeedsSetup(snapshot), int(HomeScreenValue::Models)),
        homeWorkingRow(QStringLiteral("Automation"), HomeRules::cronSummary(jobs, int(m_state->cron()->cronJobs().size())),
                       QStringLiteral("calendar.badge.clock"), jobs > 0, int(HomeScreenValue::CronJobs)),
    };
}

// Lets the view tell a real zero from a missing measurement, since the fractions and labels below
// also use 0 without a controller.
bool HomeDashboardModel::measured() const
{
    return m_state && m_state->hasMachineUsageSnapshot();
}

double HomeDashboardModel::cpuFraction() const
{
    // Scales the percentage so that 100 becomes 1. The RAM and swap fractions instead hand their
    // used and total amounts to the rules.
    return m_state ? m_state->machineCPUPercent() / 100 : 0;
}

QString HomeDashboardModel::cpuLabel() const
{
    return HomeRules::cpuLabel(m_state ? m_state->machineCPUPercent() : 0);
}

double HomeDashboardModel::ramFraction() const
{
    return m_state ? HomeRules::fraction(m_state->machineMemoryUsedGB(), m_state->machineMemoryTotalGB()) : 0;
}

QString HomeDashboardModel::ramLabel() const
{
    return m_state ? HomeRules::memoryLabel(m_state->machineMemoryUsedGB(), m_state->machineMemoryTotalGB())
                   : HomeRules::memoryLabel(0, 0);
}

double HomeDashboardModel::swapFraction() const
{
    return m_state ? HomeRules::fraction(m_state->machineSwapUsedGB(), m_state->machineSwapTotalGB()) : 0;
}

QString HomeDashboardModel::swapLabel() const
{
    return m_state ? HomeRules::swapLabel(m_state->machineSwapUsedGB(), m_state->machineSwapTotalGB())
                   : HomeRules::swapLabel(0, 0);
}

// Depends on the amount of swap used alone, not on its share of the total as swapFraction does.
QString HomeDashboardModel::swapTint() const
{
    return HomeRules::swapTint(m_state ? m_state->machineSwapUsedGB() : 0);
}

QString HomeDashboardModel::openclawMemory() const
{
    return HomeRules::megabytes(m_state ? m_state->machineOpenclawMB() : 0);
}

QString HomeDashboardModel::lmStudioMemory() const
{
    return HomeRules::megabytes(m_state ? m_state->machineLMStudioMB() : 0);
}

QString HomeDashboardModel::nodeMemory() const
{
    return HomeRules::megabytes(m_state ? m_state->machineNodeMB() : 0);
}

QString HomeDashboardModel::channelsStatus() const
{
    return m_state ? m_state->channels()->channelsStatus() : QString();
}

QString HomeDashboardModel::skillsStatus() const
{
    return m_state ? m_state->skills()->skillsStatus() : QString();
}

// Without a models controller this reads as Cloud, and modeIcon falls back to the cloud symbol, so
// the word and the icon agree.
QString HomeDashboardModel::modeText() const
{
    return ModelsController::rawValue(m_models ? m_models->inferenceMode() : ModelsController::InferenceMode::Cloud);
}

QString HomeDashboardModel::modeIcon() const
{
    return m_models && m_models->inferenceMode() == ModelsController::InferenceMode::Local
             ? QStringLiteral("desktopcomputer")
             : QStringLiteral("cloud.fill");
}

QString HomeDashboardModel::appVersion() const
{
    // Returning early avoids a bare "v" and "build" with no numbers. With version 1.2.0 and build
    // 45 the text is "v1.2.0 · build 45".
    if (!m_state)
        return {};
    return QLatin1Char('v') + m_state->updates()->installerCurrentVersion() + QStringLiteral(" · build ")
         + m_state->updates()->installerBuildNumber();
}

QString HomeDashboardModel::openclawVersion() const
{
    return m_state ? m_state->core()->openclawInstalledVersion() : QString();
}

void HomeDashboardModel::open(int target)
{
    if (!m_state)
        return;
    // The chat target is tested first because it is not a screen's number. Anything else is cast
    // to a screen without a check, so it must be a Navigation::Screen value, as in the rows built
    // here.
    if (target == HomeRules::openChatTarget)
        m_state->openChat();
    else
        m_state->core()->setScreen(HomeScreenValue(target));
}

void HomeDashboardModel::readinessAction()
{
    if (!m_state)
        return;
    // Asks the health again instead of relying on the button's title, which may have been drawn
    // for an earlier snapshot. After a refresh, a changed snapshot reaches the screen through
    // runtimeSnapshotChanged.
    if (HomeRules::readinessButtonOpensHelp(m_state->core()->runtimeSnapshot().health))
        m_state->core()->setScreen(HomeScreenValue::HealthCenter);
    else
        m_state->core()->refreshRuntimeSnapshot();
}

void HomeDashboardModel::chooseUsageWindow(int index)
{
    // Indices 0 to 3 are accepted; -1 or 4 is ignored, so the cast below never makes a window from
    // a number outside that range. The limit has to grow with the list of windows.
    if (m_state && index >= 0 && index < 4)
        m_state->setSelectedHomeUsageWindow(HomeController::UsageWindow(index));
}

void HomeDashboardModel::chooseFullInstall()
{
    if (m_state)
        m_state->chooseFullInstall();
}

// Passes on the core's own text unaltered; empty without a controller.
QString HomeDashboardModel::gatewayPortNotice() const
{
    return m_state ? m_state->core()->gatewayPortNotice() : QString();
}

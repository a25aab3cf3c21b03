/*
 * Wires Home to the controllers it was handed, mirrors the core's runtime health as display text,
 * and saves the usage window and usage records to the standard preferences. Health arrives by
 * signal: each applied snapshot sets healthStatus. The two store methods are the change hooks of
 * their fields, whereas a restore goes around its hook.
 */
#include "home/HomeController.h"

#include "agents/SkillsController.h"
#include "chat/ChatController.h"
#include "modelchoice/ModelsController.h"
#include "models/ModelUsageStore.h"

#include <utility>

// The window chosen on Home and the usage records it sums, as the preferences store them.

const platform::PreferenceKey<QString> HomeController::usageWindowKey{"quillmere.home.usageWindow.v1", {}};

HomeController::HomeController(ApplicationCore &core, ModelsController &models, ChatController &chat,
                               SkillsController &skills, ChannelsController &channels, CronController &cron,
                               UpdatesController &updates, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_models(models)
    , m_chat(chat)
    , m_skills(skills)
    , m_channels(channels)
    , m_cron(cron)
    , m_updates(updates)
    , m_dependencies(std::move(dependencies))
{
    // The controllers are held by reference and not owned, so they must outlive this object.
    connect(&m_core, &ApplicationCore::runtimeSnapshotApplied, this, &HomeController::followRuntimeSnapshot);
}

void HomeController::followRuntimeSnapshot(const RuntimeSnapshot &snapshot)
{
    // There is no default branch: a value outside these four would leave the previous healthStatus
    // standing.
    switch (snapshot.health) {
    case RuntimeHealth::Checking: setHealthStatus(QStringLiteral("Checking")); break;
    case RuntimeHealth::Ready: setHealthStatus(QStringLiteral("Healthy")); break;
    case RuntimeHealth::Attention: setHealthStatus(QStringLiteral("Warning")); break;
    case RuntimeHealth::Blocked: setHealthStatus(QStringLiteral("Critical")); break;
    }
}

QList<QObject *> HomeController::neighbours() const
{
    // The installed skills model is listed beside its controller because it is a QObject with
    // signals of its own.
    return {&m_core, &m_models, &m_skills, m_skills.installedSkillsModel(), &m_channels, &m_cron, &m_updates};
}

void HomeController::openChat()
{
    m_chat.openOpenClawChat();
}

void HomeController::refreshOpenRouterModels()
{
    m_models.refreshOpenRouterModels();
}

// These texts are both the stored preference and the source of the share text's window line, where
// "3 days" becomes "3 Days"; rewording one also changes what is saved.
QString HomeController::rawValue(UsageWindow value)
{
    switch (value) {
    case UsageWindow::Today: return QStringLiteral("Today");
    case UsageWindow::ThreeDays: return QStringLiteral("3 days");
    case UsageWindow::SevenDays: return QStringLiteral("7 days");
    case UsageWindow::ThirtyDays: return QStringLiteral("30 days");
    }
    // Reached only by a number cast to the enum that matches no window.
    return {};
}

void HomeController::storeHomeUsageWindow()
{
    platform::Preferences::standard().set(usageWindowKey, rawValue(m_selectedHomeUsageWindow));
}

void HomeController::persistModelUsageRecords()
{
    ModelUsageStore::persistModelUsageRecords(platform::Preferences::standard(), m_modelUsageRecords);
}

void HomeController::restoreModelUsageRecords(const QList<ModelUsageRecord> &records)
{
    // Assigning the member skips the setter and its persist hook, so the change signal has to be
    // emitted by hand.
    m_modelUsageRecords = records;
    Q_EMIT modelUsageRecordsChanged();
}

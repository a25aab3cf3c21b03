#pragma once

#include "agents/AgentsController.h"
#include "agents/SkillsController.h"
#include "automation/CronController.h"
#include "channels/ChannelsController.h"
#include "chat/ChatController.h"
#include "core/ViewModelUtilities.h"
#include "home/HomeController.h"
#include "modelchoice/ModelChoiceWorld.h"
#include "updates/UpdatesController.h"

#include <QtCore/QThreadPool>

#include <algorithm>
#include <atomic>

// Home and the control centre with their neighbours, made alone as the root makes them: the model
// choice (whose status line and notices reach the chat, and whose model change reaches the control
// centre's refresh and picker, as the root lets them), the chat on it with no developer workspace,
// the skills, channels, agents and scheduled jobs Home loads once, the updates whose versions the
// health report reads, and Home on all of them. The agents load the jobs once as the root has them
// do. Home's own table stands in for the features above it: it counts the version checks Home asks
// of the install controller, and choosing the full install (the root's install path) does
// nothing. Make it inside a ControllerFixture, whose home and preferences it reads.
struct HomeWorld
{
    HomeWorld()
        : choice(modelsTable())
        , chat(choice.core, choice.models, choice.localModels, ChatDeveloperWorkspace(), {})
        , channels(choice.core)
        , agents(choice.models, agentsTable())
        , cron(choice.core, agents, channels)
        , updates(choice.core, choice.models, {})
        , home(choice.core, choice.models, chat, skills, channels, cron, updates, homeTable())
    {
        // As many workers as the root gives the pool: a refresh's status and list loads wait side by
        // side, and on a small machine would queue behind one another.
        QThreadPool *workers = QThreadPool::globalInstance();
        workers->setMaxThreadCount(std::max(workers->maxThreadCount(), 8));
        updates.setInstallerCurrentVersion(ViewModelUtilities::detectAppVersion());
        updates.setInstallerBuildNumber(ViewModelUtilities::detectBuildNumber().trimmed());
    }
    HomeWorld(const HomeWorld &) = delete;
    HomeWorld &operator=(const HomeWorld &) = delete;

    ModelsController::Dependencies modelsTable()
    {
        ModelsController::Dependencies table;
        table.setChatStatus = [this](const QString &status) { chat.setChatStatus(status); };
        table.appendChatSystemMessageOnce = [this](const QString &text) { chat.appendChatSystemMessageOnce(text); };
        table.refreshControlCenter = [this](std::function<void()> then) { home.refreshControlCenter(std::move(then)); };
        table.selectedControlModel = [this] { return home.selectedControlModel(); };
        return table;
    }

    AgentsController::Dependencies agentsTable()
    {
        AgentsController::Dependencies table;
        table.loadScheduledJobsOnce = [this] {
            if (cron.cronJobsStatus() == QLatin1String("Not loaded"))
                cron.refreshCronJobs(true);
        };
        return table;
    }

    HomeController::Dependencies homeTable()
    {
        HomeController::Dependencies table;
        table.refreshVersions = [this] { ++versionRefreshes; };
        table.chooseFullInstall = [] {};
        return table;
    }

    ApplicationCore &core() { return choice.core; }
    ModelsController &models() { return choice.models; }
    RecoveryController &recovery() { return *choice.core.recovery(); }

    std::atomic<int> versionRefreshes = 0; // asked from a worker's answer
    ModelChoiceWorld choice;
    ChatController chat;
    SkillsController skills;
    ChannelsController channels;
    AgentsController agents;
    CronController cron;
    UpdatesController updates;
    HomeController home;
};

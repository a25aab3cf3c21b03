#pragma once

#include "agents/AgentsWorld.h"
#include "automation/CronController.h"
#include "board/BoardController.h"
#include "board/KanbanBoardStore.h"
#include "channels/ChannelsController.h"
#include "platform/Environment.h"

#include <QtCore/QDir>

// The scheduled jobs and the board, and what they stand on, made alone as the root makes them: the
// agents on their model choice and the channels, whose lists the job form and the cards offer, the
// scheduled jobs, and the board on all three. The agents reach the jobs and the board above them as
// the root lets them: the Agents screen loads the jobs once, silently, and every change of the jobs
// or the cards hands the agents the ids they name. The board is stored under the profile selected
// when the world is made, as the start-up's reading of the records sets it, so that the whole
// application started afterwards reads back what the board stored. Make it inside a
// ControllerFixture, whose home and preferences it reads.
struct AutomationWorld
{
    AutomationWorld()
        : agentsWorld(agentsTable())
    {
        board.setKanbanStorageIdentity(KanbanBoardStore::kanbanStorageIdentity(QDir::homePath(), platform::currentEnvironment()));
        const auto handJobs = [this] {
            QStringList agentIDs;
            for (const CronJobInfo &job : cron.cronJobs())
                agentIDs << job.agentID.value_or(QString());
            agents().setJobAgentIDs(agentIDs);
        };
        const auto handCards = [this] {
            QStringList agentIDs;
            for (const KanbanCard &card : board.kanbanCards())
                agentIDs << card.agentID;
            agents().setCardAgentIDs(agentIDs);
        };
        QObject::connect(&cron, &CronController::cronJobsChanged, &agents(), handJobs);
        QObject::connect(&board, &BoardController::kanbanColumnsChanged, &agents(), handCards);
        handJobs();
        handCards();
    }
    AutomationWorld(const AutomationWorld &) = delete;
    AutomationWorld &operator=(const AutomationWorld &) = delete;

    AgentsController::Dependencies agentsTable()
    {
        AgentsController::Dependencies table;
        table.loadScheduledJobsOnce = [this] {
            if (cron.cronJobsStatus() == QLatin1String("Not loaded"))
                cron.refreshCronJobs(true);
        };
        return table;
    }

    ApplicationCore &core() { return agentsWorld.core(); }
    AgentsController &agents() { return agentsWorld.agents; }

    AgentsWorld agentsWorld;
    ChannelsController channels{agentsWorld.core()};
    CronController cron{agentsWorld.core(), agentsWorld.agents, channels};
    BoardController board{agentsWorld.core(), agentsWorld.agents, channels, cron};
};

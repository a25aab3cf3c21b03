#include "shell/InstallerViewModel.h"

#include "developer/DeveloperProjectStore.h"
#include "models/ModelUsageStore.h"

#include <QtCore/QDir>

// The stored records other than the conversations: developer projects, model usage, automation
// receipts and the task board. Each store reads element by element and keeps unreadable bytes
// aside before anything overwrites them.

namespace {

platform::Preferences &recordPreferences()
{
    return platform::Preferences::standard();
}

} // namespace

void InstallerViewModel::restoreDeveloperProjects()
{
    const auto projects = DeveloperProjectStore::restoreDeveloperProjects(recordPreferences());
    if (!projects)
        return;
    setDeveloperProjects(*projects);
    const QString selected = recordPreferences().get(DeveloperProjectStore::selectedProjectKey);
    const auto chosen = std::find_if(projects->cbegin(), projects->cend(),
                                     [&selected](const DeveloperProject &project) { return project.id == selected; });
    if (selected.isEmpty() || chosen == projects->cend())
        return;
    setSelectedDeveloperProjectID(chosen->id);
    setDeveloperProjectName(chosen->name);
    setDeveloperProjectPath(chosen->path);
}

void InstallerViewModel::restoreModelUsageRecords()
{
    if (const auto records = ModelUsageStore::restoreModelUsageRecords(recordPreferences()))
        setModelUsageRecords(*records);
}

void InstallerViewModel::persistModelUsageRecords()
{
    ModelUsageStore::persistModelUsageRecords(recordPreferences(), m_modelUsageRecords);
}

void InstallerViewModel::storeAutomationReceipts()
{
    AutomationReceiptStore::save(m_automationReceipts, recordPreferences());
}

void InstallerViewModel::restoreKanbanBoard()
{
    const KanbanBoardStore::Restored restored =
        KanbanBoardStore::restoreKanbanBoard(recordPreferences(), QDir::homePath(), platform::currentEnvironment());
    m_kanbanStorageIdentity = restored.identity;
    setKanbanColumns(restored.columns);
    if (restored.status)
        setKanbanStatus(*restored.status);
}

void InstallerViewModel::persistKanbanBoard()
{
    KanbanBoardStore::persistKanbanBoard(recordPreferences(), m_kanbanStorageIdentity, m_kanbanColumns);
}

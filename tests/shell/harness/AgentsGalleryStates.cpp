#include "shell/harness/AgentsGalleryStates.h"

#include "shell/InstallerViewModel.h"

#include <QtQml/qqml.h>

namespace viewtest {

void AgentsGalleryStates::registerForPages()
{
    static const bool registered = [] {
        qmlRegisterSingletonType<AgentsGalleryStates>("Quillmere.ViewTest", 1, 0, "AgentsStates",
                                                      [](QQmlEngine *, QJSEngine *) -> QObject * { return new AgentsGalleryStates; });
        return true;
    }();
    Q_UNUSED(registered);
}

void AgentsGalleryStates::showAgents(InstallerViewModel *state)
{
    AgentInfo main;
    main.id = QStringLiteral("main");
    main.identityName = QStringLiteral("House assistant");
    main.identityEmoji = QStringLiteral("\u26A1");
    main.isDefault = true;
    main.goal = QStringLiteral("Answer questions and run the household's errands.");
    main.model = QStringLiteral("openrouter/qwen/qwen3.8-flash");
    main.workspace = QStringLiteral("~/.openclaw/workspace");
    AgentInfo support;
    support.id = QStringLiteral("support");
    support.identityName = QStringLiteral("Support agent");
    support.identityEmoji = QStringLiteral("\U0001F4AC");
    support.bindings = 2;
    support.goal = QStringLiteral("Answer customer tickets from the shop's Telegram channel, politely and briefly.");
    support.model = QStringLiteral("lmstudio/google/gemma-4-e2b");
    support.workspace = QStringLiteral("~/.openclaw/workspaces/support");
    AgentInfo writer;
    writer.id = QStringLiteral("writer");
    writer.model = QStringLiteral("lmstudio/google/gemma-4-e2b");
    writer.workspace = QStringLiteral("~/.openclaw/workspaces/writer");
    state->agents()->setAgents({main, support, writer});
    state->agents()->setAgentsIsLoading(false);
    state->agents()->setAgentLogs(QString());
    state->agents()->setAgentsStatus(AgentInfo::inventoryStatus(state->agents()->agents()));

    CronJobInfo digest;
    digest.agentID = QStringLiteral("support");
    CronJobInfo backup;
    state->cron()->setCronJobs({digest, digest, backup});
    state->cron()->setCronJobsStatus(QStringLiteral("3 jobs"));
    // The default board again, so that each appearance shows the same one card.
    QList<KanbanColumn> columns = KanbanColumn::defaults();
    if (!columns.isEmpty()) {
        KanbanCard card;
        card.title = QStringLiteral("Reply to open tickets");
        card.agentID = QStringLiteral("support");
        columns.first().cards.append(card);
        state->board()->setKanbanColumns(columns);
    }
}

void AgentsGalleryStates::showNoAgents(InstallerViewModel *state)
{
    state->agents()->setAgents({});
    state->agents()->setAgentsIsLoading(false);
    state->agents()->setAgentLogs(QString());
    state->cron()->setCronJobs({});
    state->agents()->setShowAgentSetupPanel(false);
}

void AgentsGalleryStates::showNoSkills(InstallerViewModel *state)
{
    state->skills()->setInstalledSkills({});
    state->skills()->setClawHubSkills({});
    state->skills()->setSkillsIsLoading(false);
    state->skills()->setSkillsLog(QString());
    state->skills()->setSkillsCatalogFilter(QStringLiteral("Installed"));
    state->skills()->setSkillsSearchQuery(QString());
    state->skills()->setInstallingSkillName(QString());
}

void AgentsGalleryStates::showInstalledSkills(InstallerViewModel *state)
{
    auto skill = [](const char *name, const char *description, std::optional<bool> disabled, std::optional<bool> eligible,
                    std::optional<QString> emoji) {
        OpenClawSkill entry;
        entry.name = QString::fromUtf8(name);
        entry.description = description ? std::optional<QString>(QString::fromUtf8(description)) : std::nullopt;
        entry.disabled = disabled;
        entry.eligible = eligible;
        entry.emoji = std::move(emoji);
        entry.source = QStringLiteral("openclaw-bundled");
        entry.bundled = true;
        entry.missing = SkillMissingRequirements{QStringList(), QStringList(), QStringList(), QStringList(), QStringList()};
        return entry;
    };
    OpenClawSkill github = skill("github", "Work with GitHub issues, pull requests and runs through the gh command line.", {}, false,
                                 QStringLiteral("\U0001F419"));
    github.missing->bins = QStringList{QStringLiteral("gh")};
    OpenClawSkill notion = skill("notion", "Read and write Notion pages and databases.", true, true, QStringLiteral("\U0001F4DD"));
    OpenClawSkill summarize = skill("summarize", nullptr, {}, {}, {});
    summarize.source = QStringLiteral("openclaw-workspace");
    summarize.bundled = false;
    state->skills()->setInstalledSkills({skill("weather", "Current weather and forecasts for any place, without a key.", false, true,
                                     QStringLiteral("\u2600\uFE0F")),
                               github, notion, summarize});
    state->skills()->setSkillsStatus(QStringLiteral("4 skills"));
    state->skills()->setSkillsIsLoading(false);
    state->skills()->setSkillsLog(QString());
}

void AgentsGalleryStates::showClawHubResults(InstallerViewModel *state)
{
    const OpenClawHubSkill calendar{QStringLiteral("calendar-sync"), QStringLiteral("Calendar sync"),
                                    QStringLiteral("Keeps your calendars in step and answers what is next."),
                                    QStringLiteral("1.2.0"), QStringLiteral("ana")};
    const OpenClawHubSkill pdf{QStringLiteral("pdf-tools"), {}, {}, {}, {}};
    state->skills()->setClawHubSkills({calendar.asSkill(), pdf.asSkill()});
}

} // namespace viewtest

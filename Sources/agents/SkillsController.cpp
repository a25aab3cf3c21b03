/*
 * Runs the openclaw skill commands and turns their output into models, a status line and a log.
 * Each command goes through OpenClawAction::start() with two functions: the first runs the command
 * and returns its result, the second receives that result and updates the controller. List and
 * search output passes from the first JSON found in it through strict decoding to skill records. A
 * failed list or search replaces status and log but leaves the skills already shown in place.
 */
#include "agents/SkillsController.h"

#include "agents/AgentCommandLines.h"
#include "core/OpenClawAction.h"
#include "engine/InstallerEngine.h"

#include <algorithm>

// The chat agent's skills: the installed list and its filter, ClawHub search and install, and the
// test and repair of one skill. Skills load when the Skills or Home screen asks, never at start-up.

namespace {

// What the agent-bound skill commands give back: none when the chat agent could not be named.
struct AgentBoundRun
{
    // Empty means that no command was run, which the callbacks tell apart from a command that ran
    // and failed.
    std::optional<ShellResult> result;
};

// The decoded value, or the failure's description followed by the start of the output.
template <typename Response>
std::optional<Response> decodedOrReported(const ShellResult &result, QString &report)
{
    // When there is no JSON the report stays untouched. Both callers rule that case out first, so
    // an empty return means to them that decoding failed and the report is filled.
    const std::optional<QByteArray> data = InstallerEngine::firstJSONData(result.output);
    if (!data)
        return std::nullopt;
    SkillDecoding<Response> decoded = Response::decode(*data);
    if (auto *response = std::get_if<Response>(&decoded))
        return std::move(*response);
    // The limit of 1200 characters applies to the output alone, so the description of the failure
    // is kept whole.
    report = std::get<QString>(decoded) + QStringLiteral("\n\n") + OpenClawAction::shown(result.output).left(1200);
    return std::nullopt;
}

} // namespace

SkillsController::SkillsController(QObject *parent)
    : QObject(parent)
{
}

void SkillsController::setInstalledSkills(const QList<OpenClawSkill> &skills)
{
    // The order matters: the visible list is computed from the stored skills and their texts,
    // matched by index, so both must be new before the refresh.
    m_installedSkillsModel.setSkills(skills);
    m_installedSkillSearchTexts = OpenClawSkill::searchTexts(skills);
    refreshVisibleInstalledSkills();
}

QList<OpenClawSkill> SkillsController::visibleInstalledSkills() const
{
    // The filter and the query are read afresh on each call. The query is the same text that
    // searchClawHubSkills() sends, so it narrows the installed list too.
    return OpenClawSkill::visible(installedSkills(), m_installedSkillSearchTexts, m_skillsCatalogFilter, m_skillsSearchQuery);
}

void SkillsController::refreshVisibleInstalledSkills()
{
    // The visible model holds a computed result, not a live view, so this must run again after a
    // change to the skills, the filter or the query.
    m_visibleInstalledSkillsModel.setSkills(visibleInstalledSkills());
}

OpenClawSkill SkillsController::skillNamed(const QString &name) const
{
    // Installed skills are searched first, so a name found in both lists gives the installed
    // record with its flags. The comparison is exact, including letter case and blanks.
    for (const QList<OpenClawSkill> *list : {&installedSkills(), &clawHubSkills()}) {
        for (const OpenClawSkill &skill : *list) {
            if (skill.name == name)
                return skill;
        }
    }
    // An unknown name still gives a usable record: installing needs no more than the name, and a
    // test reports it as "Limited" with source "Unknown".
    OpenClawSkill bare;
    bare.name = name;
    return bare;
}

void SkillsController::refreshSkills()
{
    // One load at a time: a request made while another runs is dropped, not queued.
    if (m_skillsIsLoading)
        return;
    setSkillsIsLoading(true);
    setSkillsStatus(QStringLiteral("Loading skills..."));
    setSkillsLog(QStringLiteral("Running openclaw skills list..."));
    OpenClawAction::start(
        this,
        [](InstallerEngine &engine) {
            AgentBoundRun run;
            // The list belongs to an agent, so without a resolved one the command is skipped and
            // the result stays empty.
            if (const std::optional<QString> agentID = engine.resolvedChatAgentID())
                run.result = OpenClawAction::run(AgentCommandLines::listSkills(*agentID), OpenClawAction::limits().listing);
            return run;
        },
        [this](const AgentBoundRun &run) {
            // Cleared before any of the early returns below; a failure path that left it set would
            // block all later refreshes.
            setSkillsIsLoading(false);
            if (!run.result) {
                setSkillsStatus(QStringLiteral("Unable to load skills"));
                setSkillsLog(QStringLiteral("Select a valid OpenClaw system agent for this profile before listing skills."));
                return;
            }
            const ShellResult &result = *run.result;
            // Output without JSON counts as a failure even with exit code 0. The output itself
            // goes to the log, as there is nothing to decode.
            if (result.exitCode != 0 || !InstallerEngine::firstJSONData(result.output)) {
                setSkillsStatus(QStringLiteral("Unable to load skills"));
                setSkillsLog(OpenClawAction::shown(result.output));
                return;
            }
            QString report;
            std::optional<OpenClawSkillsListResponse> response = decodedOrReported<OpenClawSkillsListResponse>(result, report);
            if (!response) {
                setSkillsStatus(QStringLiteral("Skills JSON parse failed"));
                setSkillsLog(report);
                return;
            }
            // Sorted before it is stored, since the search texts follow the list's order and the
            // visible list keeps it.
            OpenClawSkill::sortInstalled(response->skills);
            setInstalledSkills(response->skills);
            // Counts the eligible flag alone. An eligible but disabled skill is included here,
            // although isActive() is false for it.
            const auto ready = std::count_if(response->skills.begin(), response->skills.end(),
                                             [](const OpenClawSkill &skill) { return skill.eligible.value_or(false); });
            setSkillsStatus(QStringLiteral("%1 skills found \u00B7 %2 ready").arg(response->skills.size()).arg(ready));
            setSkillsLog(QStringLiteral("Workspace: ") + response->workspaceDir.value_or(QStringLiteral("unknown"))
                         + QStringLiteral("\nManaged skills: ")
                         + response->managedSkillsDir.value_or(QStringLiteral("unknown")));
        });
}

void SkillsController::searchClawHubSkills()
{
    const QString query = m_skillsSearchQuery.trimmed();
    // A blank query clears earlier hits without running a command.
    if (query.isEmpty()) {
        setClawHubSkills({});
        return;
    }
    setSkillsStatus(QStringLiteral("Searching ClawHub..."));
    OpenClawAction::start(
        this,
        [query](InstallerEngine &) {
            return OpenClawAction::run(AgentCommandLines::searchSkills(query), OpenClawAction::limits().listing);
        },
        [this](const ShellResult &result) {
            if (result.exitCode != 0 || !InstallerEngine::firstJSONData(result.output)) {
                setSkillsStatus(QStringLiteral("ClawHub search failed"));
                setSkillsLog(OpenClawAction::shown(result.output));
                return;
            }
            QString report;
            const std::optional<OpenClawSkillsSearchResponse> response =
                decodedOrReported<OpenClawSkillsSearchResponse>(result, report);
            if (!response) {
                setSkillsStatus(QStringLiteral("ClawHub JSON parse failed"));
                setSkillsLog(report);
                return;
            }
            // Hits become ordinary skill records, so the same rows and skillNamed() can work with
            // them. They keep the order in which the search returned them.
            QList<OpenClawSkill> hits;
            for (const OpenClawHubSkill &hit : response->results)
                hits.append(hit.asSkill());
            setClawHubSkills(hits);
            setSkillsStatus(hits.isEmpty() ? QStringLiteral("No ClawHub result")
                                           : QString::number(hits.size()) + QStringLiteral(" ClawHub results"));
        });
}

void SkillsController::installSkill(const QString &name)
{
    // A name in neither list is still passed on, as a bare record.
    installSkill(skillNamed(name));
}

void SkillsController::installSkill(const OpenClawSkill &skill)
{
    const QString slug = skill.name.trimmed();
    // The name of the skill being installed doubles as the lock: while it is set, further installs
    // are ignored.
    if (slug.isEmpty() || !m_installingSkillName.isEmpty())
        return;
    // A slug that begins with "-" would reach OpenClaw as an option, not as a skill.
    if (AgentCommandLines::looksLikeOption(slug)) {
        setSkillsStatus(QStringLiteral("Install failed for ") + slug);
        return;
    }
    setInstallingSkillName(slug);
    setSkillsStatus(QStringLiteral("Installing ") + slug + QStringLiteral("..."));
    setSkillsLog(QStringLiteral("Running openclaw skills install ") + slug);
    OpenClawAction::start(
        this,
        [slug](InstallerEngine &engine) {
            AgentBoundRun run;
            if (const std::optional<QString> agentID = engine.resolvedChatAgentID())
                run.result = OpenClawAction::run(AgentCommandLines::installSkill(slug, *agentID),
                                                 OpenClawAction::limits().install);
            return run;
        },
        [this, slug](const AgentBoundRun &run) {
            // Released first, so that every outcome below allows the next install.
            setInstallingSkillName(QString());
            if (!run.result) {
                setSkillsStatus(QStringLiteral("Install failed for ") + slug);
                setSkillsLog(QStringLiteral("Select a valid OpenClaw system agent for this profile before installing skills."));
                return;
            }
            setSkillsLog(OpenClawAction::shown(run.result->output));
            const bool installed = run.result->exitCode == 0;
            setSkillsStatus((installed ? QStringLiteral("Installed ") : QStringLiteral("Install failed for ")) + slug);
            // Only a successful install changes the inventory, so only then is the list loaded
            // again.
            if (installed)
                refreshSkills();
        });
}

void SkillsController::testSkill(const QString &name)
{
    testSkill(skillNamed(name));
}

void SkillsController::testSkill(const OpenClawSkill &skill)
{
    // Runs no command: the report and the verdict come from the record passed in, so they are as
    // current as the last load.
    const QString name = skill.name.trimmed();
    if (name.isEmpty())
        return;
    setTestingSkillName(name);
    setSkillsStatus(QStringLiteral("Testing ") + name + QStringLiteral("..."));
    setSkillsLog(skill.testReport());
    // The verdict follows isActive(), while the report's status line follows disabled and
    // eligible. A skill merely visible to the model is "ready" here and "Limited" in the report.
    setSkillsStatus(name + (skill.isActive() ? QStringLiteral(" ready") : QStringLiteral(" needs attention")));
    setTestingSkillName(QString());
}

void SkillsController::repairSkill(const QString &name)
{
    repairSkill(skillNamed(name));
}

void SkillsController::repairSkill(const OpenClawSkill &skill)
{
    const QString name = skill.name.trimmed();
    if (name.isEmpty())
        return;
    setSkillsStatus(QStringLiteral("Repair check for ") + name + QStringLiteral("..."));
    setSkillsLog(QStringLiteral("Repair check: ") + name
                 + QStringLiteral("\nQuillmere refreshed the OpenClaw skill inventory.\nIf this skill still shows missing "
                                  "requirements, install the dependency listed in the skill details or reinstall it "
                                  "from ClawHub."));
    // The repair itself changes nothing in the skill; it asks for a new list, and a load already
    // under way serves instead of a second one.
    refreshSkills();
}

/*
 * Checks the rules that turn an agent's plain fields into what the agents screen shows: badges,
 * role line, outline tint, counts, setup panel texts, model picker entries, delete message and
 * docs command. Each test builds AgentInfo values by hand, passes them straight to the
 * AgentScreenRules functions and compares the returned text, symbol and tint. Nothing is started
 * and no state passes between tests, so they can run in any order. The route tests first gather
 * the assignments of jobs and cards into one value, which the routes of an agent are then worked
 * out from.
 */
#include "agents/AgentScreenRules.h"

#include <gtest/gtest.h>


namespace {

// The defaults describe an isolated agent: not the default one, no bindings and no model. A
// missing model (nullopt) differs from an empty string, and the counts test relies on that
// difference.
AgentInfo agentOf(const QString &id, bool isDefault = false, int bindings = 0, std::optional<QString> model = {})
{
    AgentInfo agent;
    agent.id = id;
    agent.isDefault = isDefault;
    agent.bindings = bindings;
    agent.model = std::move(model);
    return agent;
}

// The three strings fill Badge by position, so their order here must follow the order of its
// fields: label, icon, tint.
AgentScreenRules::Badge agentBadge(const char *label, const char *icon, const char *tint)
{
    return {QString::fromUtf8(label), QString::fromUtf8(icon), QString::fromUtf8(tint)};
}

QStringList agentTexts(const std::vector<const char *> &items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Keeps only the labels, in order. The route table can then state which badges appear and with
// what numbers, while symbols and tints are compared once, in the test of the whole badges.
QStringList agentLabels(const QList<AgentScreenRules::Badge> &badges)
{
    QStringList list;
    for (const AgentScreenRules::Badge &badge : badges)
        list << badge.label;
    return list;
}

} // namespace

TEST(AgentScreenRules, RoutesFollowTheMainAgentTheAssignmentsAndTheBindings)
{
    // Two jobs without an agent or with blanks, one for "main" (spaced), one for "Main", two for
    // "support", one for the default agent's own id; cards likewise.
    const AgentScreenRules::Assignments assignments = AgentScreenRules::Assignments::of(
        {QString(), QStringLiteral("   "), QStringLiteral(" main "), QStringLiteral("Main"), QStringLiteral("support"),
         QStringLiteral("support\n"), QStringLiteral("chief")},
        {QStringLiteral("main"), QStringLiteral("support"), QStringLiteral("chief"), QStringLiteral("chief")});
    // Ids are trimmed before they are compared, but case still counts. For "main" the two blank
    // jobs and " main " give Cron Jobs 3, while "Main" stays out. The default agent "chief" takes
    // those three and its own job, so 4, and the "main" card plus its own two, so 3. "support"
    // gets 2 because "support\n" is trimmed to the same id. A count of zero or less gives no
    // badge, and a blank id does not collect the blank jobs.
    const struct
    {
        const char *name;
        AgentInfo agent;
        std::vector<const char *> routes;
    } cases[] = {
        {"main, not the default", agentOf(QStringLiteral("main")), {"OpenClaw Chat", "Developer", "Cron Jobs 3", "Kanban 1"}},
        {"spaced main", agentOf(QStringLiteral(" main ")), {"OpenClaw Chat", "Developer", "Cron Jobs 3", "Kanban 1"}},
        // Items assigned to the default agent's own id count for it: no other agent could take them.
        {"default not main", agentOf(QStringLiteral("chief"), true), {"OpenClaw Chat", "Developer", "Cron Jobs 4", "Kanban 3"}},
        {"routed, spaced id", agentOf(QStringLiteral(" support "), false, 3), {"Cron Jobs 2", "Kanban 1", "Routes 3"}},
        {"Main takes only its exact id", agentOf(QStringLiteral("Main")), {"Cron Jobs 1"}},
        {"blank id takes nothing", agentOf(QStringLiteral("  ")), {}},
        {"negative bindings", agentOf(QStringLiteral("other"), false, -2), {}},
        {"isolated", agentOf(QStringLiteral("writer")), {}},
    };
    // The lists are compared as a whole, so an extra badge or a changed order fails as well as a
    // wrong number.
    for (const auto &c : cases)
        EXPECT_EQ(agentLabels(AgentScreenRules::routes(c.agent, assignments)), agentTexts(c.routes)) << c.name;
}

TEST(AgentScreenRules, RouteBadgesCarryTheirSymbolsAndColours)
{
    // This agent is "main" and the default at once, and its items must still be counted once:
    // "main" and the blank job make 2, the blank card makes 1. With one binding, all five route
    // badges appear together.
    const QList<AgentScreenRules::Badge> all = AgentScreenRules::routes(agentOf(QStringLiteral("main"), true, 1),
                                    AgentScreenRules::Assignments::of({QStringLiteral("main"), QString()}, {QString()}));
    const QList<AgentScreenRules::Badge> expected = {
        agentBadge("OpenClaw Chat", "bubble.left.and.bubble.right.fill", "blue"),
        agentBadge("Developer", "curlybraces.square.fill", "accent"),
        agentBadge("Cron Jobs 2", "calendar.badge.clock", "purple"),
        agentBadge("Kanban 1", "rectangle.3.group.fill", "green"),
        agentBadge("Routes 1", "arrow.triangle.branch", "orange"),
    };
    EXPECT_EQ(all, expected);
    // The badge for an agent without routes comes from a separate function; routes() itself
    // returns an empty list for such an agent.
    EXPECT_EQ(AgentScreenRules::notAssignedBadge(), agentBadge("Not assigned yet", "circle.dashed", "muted"));
}

TEST(AgentScreenRules, BadgeRoleAndOutlineOfEachKindOfAgent)
{
    // Being the default is decided before the bindings: "chief" has 4 bindings and still shows
    // "Active default", not "Active route". Of the others, one with bindings above zero is routed,
    // and 0 or -1 both leave it isolated. In each row the outline has the same tint as the status
    // badge.
    const struct
    {
        AgentInfo agent;
        AgentScreenRules::Badge badge;
        const char *role;
        const char *outline;
    } cases[] = {
        {agentOf(QStringLiteral("main"), true, 0), agentBadge("Active default", "star.fill", "green"), "Main assistant", "green"},
        {agentOf(QStringLiteral("chief"), true, 4), agentBadge("Active default", "star.fill", "green"), "Main assistant", "green"},
        {agentOf(QStringLiteral("support"), false, 2), agentBadge("Active route", "point.3.connected.trianglepath.dotted", "green"),
         "Routed agent", "green"},
        {agentOf(QStringLiteral("writer"), false, 0), agentBadge("Available", "circle", "accent"), "Isolated agent", "accent"},
        {agentOf(QStringLiteral("odd"), false, -1), agentBadge("Available", "circle", "accent"), "Isolated agent", "accent"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AgentScreenRules::statusBadge(c.agent), c.badge) << qPrintable(c.agent.id);
        EXPECT_EQ(AgentScreenRules::roleLine(c.agent), QString::fromUtf8(c.role)) << qPrintable(c.agent.id);
        EXPECT_EQ(AgentScreenRules::outlineTint(c.agent), QString::fromUtf8(c.outline)) << qPrintable(c.agent.id);
    }
}

// The first number is how many agents there are and the last how many distinct models they name.
// An agent without a model adds nothing to the last, so three agents can give 1. The models "",
// "x" and "X" give 3, because an empty string is a value and case matters. With no default agent
// and no bindings the two middle numbers are 0.
TEST(AgentScreenRules, TheFourCounts)
{
    EXPECT_EQ(AgentScreenRules::counts({}), (AgentScreenRules::Counts{0, 0, 0, 0}));
    // Two agents share a model and one has none: one model.
    EXPECT_EQ(AgentScreenRules::counts({agentOf(QStringLiteral("main"), true, 0, QStringLiteral("lmstudio/qwen")),
                      agentOf(QStringLiteral("support"), false, 2, QStringLiteral("lmstudio/qwen")),
                      agentOf(QStringLiteral("writer"))}),
              (AgentScreenRules::Counts{3, 2, 1, 1}));
    // An empty model is a value of its own; a model differing only in case is another.
    EXPECT_EQ(AgentScreenRules::counts({agentOf(QStringLiteral("a"), false, 0, QString()), agentOf(QStringLiteral("b"), false, 0, QStringLiteral("x")),
                      agentOf(QStringLiteral("c"), false, 0, QStringLiteral("X"))}),
              (AgentScreenRules::Counts{3, 0, 0, 3}));
}

// An empty editing id means a new agent, and that alone decides between the "New agent" and "Edit
// agent" texts. A running save overrides both button labels with "Saving...".
TEST(AgentScreenRules, SetupPanelTitlesLabelsAndStatus)
{
    EXPECT_EQ(AgentScreenRules::setupHeader(QString()).label, QStringLiteral("New agent"));
    EXPECT_EQ(AgentScreenRules::setupHeader(QString()).icon, QStringLiteral("person.badge.plus"));
    EXPECT_EQ(AgentScreenRules::setupHeader(QStringLiteral("support")).label, QStringLiteral("Edit agent"));
    EXPECT_EQ(AgentScreenRules::setupHeader(QStringLiteral("support")).icon, QStringLiteral("slider.horizontal.3"));
    EXPECT_EQ(AgentScreenRules::saveLabel(QString(), false), QStringLiteral("Create Agent"));
    EXPECT_EQ(AgentScreenRules::saveLabel(QStringLiteral("support"), false), QStringLiteral("Save Agent"));
    EXPECT_EQ(AgentScreenRules::saveLabel(QStringLiteral("support"), true), QStringLiteral("Saving..."));

    EXPECT_EQ(AgentScreenRules::setupStatusText(QString()), QStringLiteral("Create and configure OpenClaw agents without leaving Quillmere."));
    // Failure is read from the wording of the status, whatever its case. The refusal about
    // lowercase letters does not say that anything failed, so it is not shown as a failure.
    // Changing the text of a status can therefore change how it is displayed.
    const struct
    {
        const char *status;
        bool failure;
    } statuses[] = {
        {"Failed to create agent: exit 1", true},
        {"Identity update FAILED", true},
        {"Agent created. Identity saved.", false},
        {"Agent ID must use lowercase letters, numbers, and hyphens.", false},
        {"", false},
    };
    for (const auto &c : statuses)
        EXPECT_EQ(AgentScreenRules::setupStatusIsFailure(QString::fromUtf8(c.status)), c.failure) << c.status;
}

// "OpenClaw default" is put in front of the choices, so each choice sits one further on:
// "lmstudio/gemma" is at position 1 in the list and at index 2 in the picker. An empty model
// selects index 0. A model typed only in part matches nothing and gives -1, so the picker does not
// claim a selection the text does not have.
TEST(AgentScreenRules, ModelPickerSelectsTheTypedModelAmongItsChoices)
{
    const QStringList choices = {QStringLiteral("lmstudio/qwen"), QStringLiteral("lmstudio/gemma")};
    EXPECT_EQ(AgentScreenRules::modelPickerEntries(choices), agentTexts({"OpenClaw default", "lmstudio/qwen", "lmstudio/gemma"}));
    EXPECT_EQ(AgentScreenRules::modelPickerEntries({}), agentTexts({"OpenClaw default"}));
    EXPECT_EQ(AgentScreenRules::modelPickerIndex(choices, QString()), 0);
    EXPECT_EQ(AgentScreenRules::modelPickerIndex(choices, QStringLiteral("lmstudio/gemma")), 2);
    EXPECT_EQ(AgentScreenRules::modelPickerIndex(choices, QStringLiteral("lmstudio/gem")), -1);
}

TEST(AgentScreenRules, DeleteMessageAndDocsCommand)
{
    EXPECT_EQ(AgentScreenRules::deleteMessage(QStringLiteral("Support agent"), QStringLiteral("support")),
              QStringLiteral("Deleting Support agent also removes its OpenClaw state/workspace and any routes that depend on "
                             "it. This cannot be undone."));
    // Without a name the message falls back to the id, so the user still sees which agent is about
    // to go.
    EXPECT_TRUE(AgentScreenRules::deleteMessage(QString(), QStringLiteral("support")).startsWith(QStringLiteral("Deleting support also")));
    // Both the program and the address are put in single quotes, so the shell takes each as one
    // word. The closing "|| true" makes the command end with success even when the opener fails.
    EXPECT_EQ(AgentScreenRules::openDocsCommand(QStringLiteral("/usr/bin/xdg-open"), QStringLiteral("https://docs.openclaw.ai/cli/agents")),
              QStringLiteral("'/usr/bin/xdg-open' 'https://docs.openclaw.ai/cli/agents' || true"));
}

/*
 * Checks the texts, badges and counts of the Skills screen on records built in memory, with no
 * process and no JSON. The helpers make skills and expected badges, and each test hands them to
 * the SkillScreenRules functions and compares what comes back. Badges are read by position:
 * installation at 0, activity at 1 and readiness at 2, so their order is part of what is checked.
 * The tests share no state.
 */
#include "agents/SkillScreenRules.h"

#include <gtest/gtest.h>


namespace {

// An argument left as {} keeps the field unset, which is how a skill looks when the tool did not
// print that key. The order is disabled before eligible, and as both are optional booleans the
// compiler does not notice a swap.
OpenClawSkill skillOf(std::optional<bool> disabled, std::optional<bool> eligible, std::optional<bool> modelVisible = {},
                      std::optional<bool> commandVisible = {}, std::optional<SkillMissingRequirements> missing = {})
{
    OpenClawSkill skill;
    skill.name = QStringLiteral("skill");
    skill.disabled = disabled;
    skill.eligible = eligible;
    skill.modelVisible = modelVisible;
    skill.commandVisible = commandVisible;
    skill.missing = std::move(missing);
    return skill;
}

SkillScreenRules::Badge skillBadge(const char *label, const char *icon, const char *tint)
{
    return {QString::fromUtf8(label), QString::fromUtf8(icon), QString::fromUtf8(tint)};
}

SkillMissingRequirements emptySkillRequirements()
{
    // What OpenClaw prints for every skill: five empty lists.
    return {QStringList(), QStringList(), QStringList(), QStringList(), QStringList()};
}

} // namespace

TEST(SkillScreenRules, ReadinessActivityAndInstallBadges)
{
    // Text and symbol are decided apart. Disabled always gives "Needs setup", while eligible alone
    // gives the green seal, so a skill that is both shows that text with the seal. Among the
    // ineligible, disabled turns the tint from muted to orange.
    const struct
    {
        bool disabled, eligible;
        SkillScreenRules::Badge readiness;
    } readiness[] = {
        {true, true, skillBadge("Needs setup", "checkmark.seal.fill", "green")},
        {true, false, skillBadge("Needs setup", "info.circle", "orange")},
        {false, true, skillBadge("Ready", "checkmark.seal.fill", "green")},
        {false, false, skillBadge("Limited", "info.circle", "muted")},
    };
    for (const auto &c : readiness)
        EXPECT_EQ(SkillScreenRules::badges(false, false, c.disabled, c.eligible, false).at(2), c.readiness) << c.disabled << c.eligible;

    EXPECT_EQ(SkillScreenRules::badges(false, true, false, true, false).at(1), skillBadge("Active", "bolt.fill", "accent"));
    EXPECT_EQ(SkillScreenRules::badges(false, false, true, true, false).at(1), skillBadge("Inactive", "pause.circle", "muted"));
    // The text follows the origin, the symbol and colour the panel.
    EXPECT_EQ(SkillScreenRules::badges(true, false, false, false, false).at(0), skillBadge("Not installed", "checkmark.circle.fill", "green"));
    EXPECT_EQ(SkillScreenRules::badges(false, false, false, false, false).at(0), skillBadge("Installed", "checkmark.circle.fill", "green"));
    EXPECT_EQ(SkillScreenRules::badges(true, false, false, false, true).at(0), skillBadge("Not installed", "tray.and.arrow.down", "muted"));
}

TEST(SkillScreenRules, CountsUseTheWholeListAndIgnoreEmptyRequirementRecords)
{
    // Starts from the empty record, so that one binary is all that separates the last skill's
    // requirements from those of the fifth.
    SkillMissingRequirements lacking = emptySkillRequirements();
    lacking.bins = QStringList{QStringLiteral("gh")};
    const QList<OpenClawSkill> installed = {
        skillOf(true, true),                             // disabled though eligible: needs setup, never active
        skillOf({}, false),                              // neither
        skillOf({}, false, true),                        // active through the model
        skillOf(false, false, false, true),              // active through the command
        skillOf(false, true, {}, {}, emptySkillRequirements()), // the real tool's empty record: ready, active
        skillOf(false, false, {}, {}, lacking),          // lacks a binary: needs setup
    };
    // Six in all; the third, fourth and fifth are active; the first and the sixth need setup; the
    // 7 is passed through. Being ineligible does not count as needing setup here, although the
    // "Needs setup" filter of OpenClawSkill::visible shows such skills.
    EXPECT_EQ(SkillScreenRules::counts(installed, 7), (SkillScreenRules::Counts{6, 3, 2, 7}));
    EXPECT_EQ(SkillScreenRules::counts({}, 0), (SkillScreenRules::Counts{0, 0, 0, 0}));
}

TEST(SkillScreenRules, FooterTitlesAndEmptyTexts)
{
    // Neither disabled nor eligible is set and the footer still says "Ready": its second half
    // depends on the missing requirements.
    OpenClawSkill skill = skillOf({}, {});
    skill.source = QStringLiteral("openclaw-bundled");
    EXPECT_EQ(SkillScreenRules::footer(skill), QStringLiteral("Bundled · Ready"));
    skill.missing = emptySkillRequirements();
    EXPECT_EQ(SkillScreenRules::footer(skill), QStringLiteral("Bundled · Ready"));
    // One entry is enough to replace "Ready" with the summary, here "Missing env: GITHUB_TOKEN".
    skill.missing->env = QStringList{QStringLiteral("GITHUB_TOKEN")};
    EXPECT_EQ(SkillScreenRules::footer(skill), QStringLiteral("Bundled · ") + skill.missing->summary());

    for (const char *filter : {"Installed", "Ready", "Needs setup", "Broken"})
        EXPECT_EQ(SkillScreenRules::installedTitle(QString::fromUtf8(filter)), QString::fromUtf8(filter) + QStringLiteral(" skills"));
    EXPECT_EQ(SkillScreenRules::installedEmptyText(true), QStringLiteral("Loading skills..."));
    EXPECT_EQ(SkillScreenRules::installedEmptyText(false), QStringLiteral("No skill found for this filter."));

    // The two rules treat blanks differently. The empty text asks whether the query is empty as
    // typed, the button whether anything is left after trimming, so "   " has the text of a search
    // without hits and a disabled button.
    const struct
    {
        const char *query;
        const char *emptyText;
        bool searchable;
    } queries[] = {
        {"", "Search ClawHub to find new skills.", false},
        {"   ", "No ClawHub result yet.", false},
        {" github\n", "No ClawHub result yet.", true},
    };
    for (const auto &c : queries) {
        EXPECT_EQ(SkillScreenRules::clawHubEmptyText(QString::fromUtf8(c.query)), QString::fromUtf8(c.emptyText)) << c.query;
        EXPECT_EQ(SkillScreenRules::searchButtonEnabled(QString::fromUtf8(c.query)), c.searchable) << c.query;
    }
}

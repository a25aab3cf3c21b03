/*
 * Derives the texts, badges and counts of the Skills screen from values passed in, keeping no
 * state of its own. Readiness is not decided anew here: the counts and the footer rely on
 * OpenClawSkill's own tests and labels, so a change there shows up here as well.
 */
#include "agents/SkillScreenRules.h"

namespace SkillScreenRules {

QList<Badge> badges(bool clawHubOrigin, bool active, bool disabled, bool eligible, bool installPanel)
{
    Badge install{clawHubOrigin ? QStringLiteral("Not installed") : QStringLiteral("Installed"),
                  installPanel ? QStringLiteral("tray.and.arrow.down") : QStringLiteral("checkmark.circle.fill"),
                  installPanel ? QStringLiteral("muted") : QStringLiteral("green")};
    Badge activity = active ? Badge{QStringLiteral("Active"), QStringLiteral("bolt.fill"), QStringLiteral("accent")}
                            : Badge{QStringLiteral("Inactive"), QStringLiteral("pause.circle"), QStringLiteral("muted")};
    const QString sealed = QStringLiteral("checkmark.seal.fill");
    const QString info = QStringLiteral("info.circle");
    Badge readiness;
    // The disabled flag picks the text, and eligible picks the symbol. Not eligible gives orange
    // "Needs setup" when disabled, but muted "Limited" otherwise.
    if (disabled)
        readiness = eligible ? Badge{QStringLiteral("Needs setup"), sealed, QStringLiteral("green")}
                             : Badge{QStringLiteral("Needs setup"), info, QStringLiteral("orange")};
    else
        readiness = eligible ? Badge{QStringLiteral("Ready"), sealed, QStringLiteral("green")}
                             : Badge{QStringLiteral("Limited"), info, QStringLiteral("muted")};
    return {install, activity, readiness};
}

QString footer(const OpenClawSkill &skill)
{
    // For source "openclaw-bundled" and bins {git} this gives "Bundled · Missing bins: git".
    return skill.sourceLabel() + QStringLiteral(" · ") + (skill.missing ? skill.missing->summary() : QStringLiteral("Ready"));
}

Counts counts(const QList<OpenClawSkill> &installed, int clawHubResults)
{
    Counts result;
    result.installed = int(installed.size());
    result.clawHubResults = clawHubResults;
    for (const OpenClawSkill &skill : installed) {
        if (skill.isActive())
            ++result.active;
        // The two tallies are independent and need not add up to the installed total: an eligible,
        // enabled skill that lacks a binary raises both. This is the condition of the "Broken"
        // filter in OpenClawSkill::visible().
        if (skill.disabled.value_or(false) || skill.lacksRequirements())
            ++result.needsSetup;
    }
    return result;
}

QString installedTitle(const QString &filter)
{
    return filter + QStringLiteral(" skills");
}

QString installedEmptyText(bool loading)
{
    return loading ? QStringLiteral("Loading skills...") : QStringLiteral("No skill found for this filter.");
}

QString clawHubEmptyText(const QString &query)
{
    return query.isEmpty() ? QStringLiteral("Search ClawHub to find new skills.") : QStringLiteral("No ClawHub result yet.");
}

bool searchButtonEnabled(const QString &query)
{
    // Trims as searchClawHubSkills() does, so an enabled button means a query that will really be
    // sent.
    return !query.trimmed().isEmpty();
}

} // namespace SkillScreenRules

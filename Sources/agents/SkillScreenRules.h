#pragma once

#include "agents/AgentScreenRules.h"
#include "agents/OpenClawSkill.h"

#include <QtCore/QList>
#include <QtCore/QString>

// What the Skills screen shows of its skills: the counts, each row's three badges and footer, the
// panels' titles and empty texts. Colours are palette roles ("green", "orange", "accent", "muted").
// Pure, so that each is a table.
namespace SkillScreenRules {

using Badge = AgentScreenRules::Badge;

// A row's badges, left to right: install state, activity, readiness. The install badge's text
// follows the skill's origin, its symbol and colour the panel (results to install or installed).
// A flag OpenClaw left out is passed as false.
QList<Badge> badges(bool clawHubOrigin, bool active, bool disabled, bool eligible, bool installPanel);

// The source label, " · ", and what the skill still lacks, or "Ready".
QString footer(const OpenClawSkill &skill);

struct Counts
{
    int installed = 0;
    int active = 0;
    // Disabled, or lacking a requirement. OpenClaw prints an empty record of requirements for
    // every skill, which lacks nothing.
    int needsSetup = 0;
    int clawHubResults = 0;

    friend bool operator==(const Counts &, const Counts &) = default;
};
Counts counts(const QList<OpenClawSkill> &installed, int clawHubResults);

// The installed panel: "<filter> skills"; its empty text while loading and after.
QString installedTitle(const QString &filter);
QString installedEmptyText(bool loading);
// The ClawHub panel's empty text: an invitation before anything is typed (a blank text counts as
// typed), else that nothing was found yet.
QString clawHubEmptyText(const QString &query);
// The button searches only for a text with more than blanks; Return searches whatever it holds.
bool searchButtonEnabled(const QString &query);

} // namespace SkillScreenRules

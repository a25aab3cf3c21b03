/*
 * Turns decoded skill records into what the screens need: readiness tests, labels, reports, a
 * sorted list and its filtered view. An absent flag is read as false and an absent list of
 * requirements as empty. Searching takes two steps: searchTexts() builds one text per skill, then
 * visible() pairs skills and texts by index, so the texts must be rebuilt whenever the list
 * changes or is reordered.
 */
#include "agents/OpenClawSkill.h"

#include "platform/LocalizedOrder.h"

namespace {

QString yesNo(const std::optional<bool> &flag)
{
    return flag.value_or(false) ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

QString SkillMissingRequirements::summary() const
{
    // Absent and empty lists both add nothing. With bins {git, jq} and os {linux} the result is
    // "Missing bins: git, jq · OS: linux".
    QStringList parts;
    const auto add = [&parts](const char *label, const std::optional<QStringList> &entries) {
        if (entries && !entries->isEmpty())
            parts << QLatin1String(label) + entries->join(QStringLiteral(", "));
    };
    add("Missing bins: ", bins);
    add("Needs one of: ", anyBins);
    add("Missing env: ", env);
    add("Missing config: ", config);
    add("OS: ", os);
    return parts.isEmpty() ? QStringLiteral("Ready") : parts.join(QStringLiteral(" \u00B7 "));
}

bool SkillMissingRequirements::hasEntries() const
{
    // Looks at the same five lists as summary(). A list added to one must be added to the other,
    // or a record could count as lacking something while its summary says "Ready".
    for (const std::optional<QStringList> *list : {&bins, &anyBins, &env, &config, &os}) {
        if (*list && !(*list)->isEmpty())
            return true;
    }
    return false;
}

bool OpenClawSkill::isActive() const
{
    // Disabled outweighs the other flags. Otherwise one of the three is enough, so a skill that is
    // not eligible is still active when the model can see it.
    return !disabled.value_or(false)
        && (eligible.value_or(false) || modelVisible.value_or(false) || commandVisible.value_or(false));
}

QString OpenClawSkill::sourceLabel() const
{
    if (!source)
        return QStringLiteral("Unknown");
    QString label = *source;
    // The prefix has to go before hyphens become blanks, since its own hyphen is part of the
    // match: "openclaw-managed-tools" becomes "managed-tools", then "managed tools", and the loop
    // makes it "Managed Tools".
    label.remove(QStringLiteral("openclaw-"));
    label.replace(QLatin1Char('-'), QLatin1Char(' '));
    bool wordStart = true;
    for (QChar &character : label) {
        if (character == QLatin1Char(' ') || character == QLatin1Char('\t') || character == QLatin1Char('\n')
            || character == QLatin1Char('\r')) {
            wordStart = true;
            continue;
        }
        // Letters after the first are lowered too, so "ClawHub / owner" reads "Clawhub / Owner".
        character = wordStart ? character.toUpper() : character.toLower();
        wordStart = false;
    }
    return label;
}

bool OpenClawSkill::hasClawHubOrigin() const
{
    // Tests the raw source, because the match is case-sensitive and sourceLabel() changes the
    // capitals. asSkill() writes this prefix, so the two must change together.
    return source && source->startsWith(QLatin1String("ClawHub"));
}

QString OpenClawSkill::testReport() const
{
    const QString trimmedName = name.trimmed();
    // "Limited" remains for a skill neither disabled nor eligible, which includes one whose flags
    // are both absent.
    QString status = QStringLiteral("Limited");
    if (disabled.value_or(false))
        status = QStringLiteral("Needs setup");
    else if (eligible.value_or(false))
        status = QStringLiteral("Ready");
    const QString requirements = lacksRequirements() ? QStringLiteral("Missing: ") + missing->summary().trimmed()
                                                     : QStringLiteral("Requirements: OK");
    return QStringList{QStringLiteral("Skill: ") + trimmedName,
                       QStringLiteral("Status: ") + status,
                       QStringLiteral("Source: ") + sourceLabel(),
                       QStringLiteral("Visible to model: ") + yesNo(modelVisible),
                       QStringLiteral("User invocable: ") + yesNo(userInvocable),
                       QStringLiteral("Command visible: ") + yesNo(commandVisible),
                       requirements,
                       QStringLiteral("Used by: available to OpenClaw agents/chats when active")}
        .join(QLatin1Char('\n'));
}

void OpenClawSkill::sortInstalled(QList<OpenClawSkill> &skills)
{
    // The names are copied out first, so the order is worked out without touching the list that is
    // being moved.
    QStringList names;
    names.reserve(skills.size());
    for (const OpenClawSkill &skill : skills)
        names.append(skill.name);
    skills = platform::reordered(std::move(skills), platform::caseInsensitiveOrder(names));
}

QStringList OpenClawSkill::searchTexts(const QList<OpenClawSkill> &skills)
{
    // The fields apart by a character no search text holds, so that no match spans two of them.
    const QChar apart(u'\0');
    QStringList texts;
    texts.reserve(skills.size());
    // The lower-casing must stay the same as that of the query in visible(), or matches would be
    // lost.
    for (const OpenClawSkill &skill : skills)
        texts.append((skill.name + apart + skill.description.value_or(QString()) + apart + skill.source.value_or(QString()))
                         .toLower());
    return texts;
}

QList<OpenClawSkill> OpenClawSkill::visible(const QList<OpenClawSkill> &installed, const QStringList &texts,
                                            const QString &filter, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    const auto inFilter = [&filter](const OpenClawSkill &skill) {
        const bool disabled = skill.disabled.value_or(false);
        if (filter == QLatin1String("Ready"))
            return skill.isActive();
        // The filters overlap: a skill visible to the model but not eligible passes both "Ready"
        // and "Needs setup".
        if (filter == QLatin1String("Needs setup"))
            return disabled || !skill.eligible.value_or(false) || skill.lacksRequirements();
        if (filter == QLatin1String("Broken"))
            return disabled || skill.lacksRequirements();
        return true;
    };
    // Positions first, copies once: a list grown by copying long records would touch them twice.
    QList<qsizetype> kept;
    kept.reserve(installed.size());
    for (qsizetype index = 0; index < installed.size(); ++index) {
        if (!inFilter(installed.at(index)))
            continue;
        // value() gives an empty text for an index past the end, so a skill without a text fails
        // to match instead of reading out of range.
        if (!needle.isEmpty() && !texts.value(index).contains(needle))
            continue;
        kept.append(index);
    }
    QList<OpenClawSkill> shown;
    shown.reserve(kept.size());
    for (const qsizetype index : kept)
        shown.append(installed.at(index));
    return shown;
}

OpenClawSkill OpenClawHubSkill::asSkill() const
{
    // The slug has to be the name, since installSkill() hands the name to the install command. The
    // eligible, disabled and visibility flags stay absent, so a hit reads as inactive.
    OpenClawSkill skill;
    skill.name = slug;
    skill.description = summary;
    skill.userInvocable = true;
    skill.source = ownerHandle ? QStringLiteral("ClawHub / ") + *ownerHandle : QStringLiteral("ClawHub");
    skill.bundled = false;
    return skill;
}

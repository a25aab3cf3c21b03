#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

// The skills of OpenClaw as its `skills list --json` and `skills search --json` print them. Decoding
// is strict: keys match exactly, unknown keys are ignored, a missing or null optional is absent,
// and a missing required key or any listed key of the wrong JSON type fails the whole response.

// What OpenClaw reports a skill still lacks.
struct SkillMissingRequirements
{
    std::optional<QStringList> bins;
    std::optional<QStringList> anyBins;
    std::optional<QStringList> env;
    std::optional<QStringList> config;
    std::optional<QStringList> os;

    // "Missing bins: a, b · Needs one of: … · Missing env: … · Missing config: … · OS: …", each part
    // only for a list with entries; "Ready" when there is none.
    QString summary() const;
    // At least one list has an entry. OpenClaw 2026.9.6 prints a record of five empty lists for
    // every skill, which says nothing is missing.
    bool hasEntries() const;
    QJsonObject toJson() const;
};

// One skill, installed or a registry hit converted for the same rows.
struct OpenClawSkill
{
    QString name;
    std::optional<QString> description;
    std::optional<QString> emoji;
    std::optional<bool> eligible;
    std::optional<bool> disabled;
    std::optional<bool> modelVisible;
    std::optional<bool> userInvocable;
    std::optional<bool> commandVisible;
    std::optional<QString> source;
    std::optional<bool> bundled;
    std::optional<QString> homepage;
    std::optional<SkillMissingRequirements> missing;

    // Not disabled, and eligible, visible to the model or offered as a command.
    bool isActive() const;
    // The source without "openclaw-", hyphens as blanks, each word capitalised; "Unknown" without one.
    QString sourceLabel() const;
    // The source starts with "ClawHub".
    bool hasClawHubOrigin() const;
    // A missing-requirements record with at least one entry.
    bool lacksRequirements() const { return missing && missing->hasEntries(); }

    // The same keys as decoded; absent values are left out.
    QJsonObject toJson() const;

    // The readable diagnostic of the skill's Test button: eight lines, no final line end.
    QString testReport() const;

    // Name order in the user's locale without regard to letter case; equal names keep their order.
    static void sortInstalled(QList<OpenClawSkill> &skills);
    // What a search looks in, made once per list: the lower-cased name, description and source of
    // each skill, in one text each. Made right after the list, the texts lie side by side in
    // memory, so a search over thousands of skills reads them in one sweep.
    static QStringList searchTexts(const QList<OpenClawSkill> &skills);
    // The installed skills the Skills screen shows for a readiness filter ("Ready", "Needs setup",
    // "Broken"; any other text shows all) and a search text (trimmed, matched without regard to
    // letter case in the name, the description or the source), in the list's order. `texts` are
    // the list's searchTexts().
    static QList<OpenClawSkill> visible(const QList<OpenClawSkill> &installed, const QStringList &texts,
                                        const QString &filter, const QString &query);
};

// One ClawHub search hit.
struct OpenClawHubSkill
{
    QString slug;
    std::optional<QString> displayName;
    std::optional<QString> summary;
    std::optional<QString> version;
    std::optional<QString> ownerHandle;

    QJsonObject toJson() const;

    // The record the skill rows show: a user-invocable, not bundled skill from "ClawHub" (or
    // "ClawHub / <owner>").
    OpenClawSkill asSkill() const;
};

// What a decoding gives: the value, or a description of what was wrong.
template <typename Value>
using SkillDecoding = std::variant<Value, QString>;

struct OpenClawSkillsListResponse
{
    std::optional<QString> workspaceDir;
    std::optional<QString> managedSkillsDir;
    QList<OpenClawSkill> skills;

    static SkillDecoding<OpenClawSkillsListResponse> decode(const QByteArray &json);
    QJsonObject toJson() const;
};

struct OpenClawSkillsSearchResponse
{
    QList<OpenClawHubSkill> results;

    static SkillDecoding<OpenClawSkillsSearchResponse> decode(const QByteArray &json);
    QJsonObject toJson() const;
};

#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One OpenClaw agent as the agents listing (`openclaw agents list --json`) gives it; the goal comes
// from the workspace's IDENTITY.md. Built once, never changed.
struct AgentInfo
{
    QString id;
    QString identityName;
    std::optional<QString> identityEmoji;
    std::optional<QString> goal;
    std::optional<QString> workspace;
    std::optional<QString> agentDir;
    std::optional<QString> model;
    int bindings = 0;
    bool isDefault = false;

    // The record of one listing entry; none without a string "id". A key of another JSON type than
    // the field's counts as missing. The goal is left for the caller.
    static std::optional<AgentInfo> fromListingEntry(const QJsonObject &entry);

    // The identity name as stored when it is not blank, else the id.
    QString displayName() const;
    // "Runtime unknown", "Local LLM", "OAuth LLM", "Cloud LLM" or "Custom runtime", by the model's
    // provider prefix (letter case counts).
    QString runtimeLabel() const;
    // The colour role of the runtime label, which views map to their palette: "green" (local),
    // "purple" (sign-in), "accent" (cloud), "muted" (anything else).
    QString runtimeTint() const;
    // "Goal: … · Model: … · Bindings: n · Workspace: … · State: …", each part only when present
    // and not empty, the bindings always.
    QString detailSummary() const;
    // Default agents and more bindings are active.
    bool isActive() const { return isDefault || bindings > 0; }

    // Default agents first, then more bindings, then display names in the user's locale without
    // regard to letter case; agents equal in all three keep their order.
    static void sortForListing(QList<AgentInfo> &agents);
    // "1 active · 3 agents": no singular form.
    static QString inventoryStatus(const QList<AgentInfo> &agents);
};

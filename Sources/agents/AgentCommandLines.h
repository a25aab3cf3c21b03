#pragma once

#include <QtCore/QString>

// The `openclaw` command lines of the agents and skills features. Every value is one shell word
// (platform::shellQuote); standard errors are joined to the output.
namespace AgentCommandLines {

QString listAgents();
// mkdir -p '<workspace>' && openclaw --no-color agents add '<id>' --workspace '<workspace>'
// [--model '<model>'] --non-interactive --json 2>&1
QString addAgent(const QString &id, const QString &workspace, const QString &model);
// An empty name or emoji is left out.
QString setIdentity(const QString &id, const QString &name, const QString &emoji);
QString deleteAgent(const QString &id);
QString listSkills(const QString &agentID);
QString searchSkills(const QString &query);
QString installSkill(const QString &slug, const QString &agentID);

// A value the tool would take for an option: one that begins with "-".
bool looksLikeOption(const QString &value);

} // namespace AgentCommandLines

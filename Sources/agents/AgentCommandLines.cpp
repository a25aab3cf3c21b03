/*
 * Puts together the shell lines as text and runs none of them; AgentSaveChain, for one, passes the
 * results of addAgent and setIdentity to its runner. The command words are fixed here, and each
 * value from a caller goes through shellQuote before it joins the line.
 */
#include "agents/AgentCommandLines.h"

#include "platform/ShellQuote.h"

using platform::shellQuote;

namespace AgentCommandLines {

QString listAgents()
{
    return QStringLiteral("openclaw --no-color agents list --json 2>&1");
}

QString addAgent(const QString &id, const QString &workspace, const QString &model)
{
    // The folder is made first, and && keeps openclaw from running when that fails; -p accepts a
    // folder that already exists.
    QString line = QStringLiteral("mkdir -p ") + shellQuote(workspace) + QStringLiteral(" && ")
        + QStringLiteral("openclaw --no-color agents add ") + shellQuote(id) + QStringLiteral(" --workspace ")
        + shellQuote(workspace);
    // An empty model adds no option at all, rather than --model with an empty value.
    if (!model.isEmpty())
        line += QStringLiteral(" --model ") + shellQuote(model);
    return line + QStringLiteral(" --non-interactive --json 2>&1");
}

QString setIdentity(const QString &id, const QString &name, const QString &emoji)
{
    QString line = QStringLiteral("openclaw --no-color agents set-identity --agent ") + shellQuote(id);
    if (!name.isEmpty())
        line += QStringLiteral(" --name ") + shellQuote(name);
    if (!emoji.isEmpty())
        line += QStringLiteral(" --emoji ") + shellQuote(emoji);
    return line + QStringLiteral(" --json 2>&1");
}

QString deleteAgent(const QString &id)
{
    return QStringLiteral("openclaw --no-color agents delete ") + shellQuote(id) + QStringLiteral(" --force --json 2>&1");
}

QString listSkills(const QString &agentID)
{
    return QStringLiteral("openclaw --no-color skills list --json --agent ") + shellQuote(agentID)
        + QStringLiteral(" 2>&1");
}

QString searchSkills(const QString &query)
{
    return QStringLiteral("openclaw --no-color skills search --json --limit 12 ") + shellQuote(query)
        + QStringLiteral(" 2>&1");
}

QString installSkill(const QString &slug, const QString &agentID)
{
    return QStringLiteral("openclaw --no-color skills install ") + shellQuote(slug) + QStringLiteral(" --agent ")
        + shellQuote(agentID) + QStringLiteral(" 2>&1");
}

bool looksLikeOption(const QString &value)
{
    // Quoting does not cover this case: the shell strips the quotes, so a value such as "--force"
    // still reaches the tool looking like an option. An empty value gives false.
    return value.startsWith(QLatin1Char('-'));
}

} // namespace AgentCommandLines

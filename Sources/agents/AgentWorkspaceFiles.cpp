/*
 * Reads and writes two small files kept for an agent: IDENTITY.md in its workspace and .model with
 * its state. Reading goes from agentGoalFromWorkspace through goalFromIdentityText to
 * markdownIdentityField. writeAgentIdentityFile writes a fresh text when there is no file or the
 * present one ends with the managed marker, and otherwise merges the values into what is there.
 * Both writers replace their file atomically, with mode 0600, and report through Written.
 */
#include "agents/AgentWorkspaceFiles.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

using platform::FileSystem;

namespace {

const QString defaultGoal = QStringLiteral("Help with the work assigned to this agent.");
const QString defaultEmoji = QStringLiteral("\u26A1");

QString identityPath(const QString &workspace)
{
    // The path is expanded first because QDir takes "~" as an ordinary folder name.
    return QDir(AgentWorkspaceFiles::expandedHomePath(workspace)).filePath(QStringLiteral("IDENTITY.md"));
}

// Replaces the first "- **<field>:**" item of the text by `line`, or adds `line` at the end.
void putItem(QString &text, const QString &field, const QString &line, bool replaceExisting)
{
    // With MultilineOption, ^ and $ match at each line, and [^\n]* cannot run past the line's end,
    // so just that one line is found. The field is escaped to be taken literally, and letter case
    // is ignored: "- **name:** Scout" is an item for "Name".
    const QRegularExpression item(QStringLiteral("^- \\*\\*") + QRegularExpression::escape(field)
                                      + QStringLiteral(":\\*\\*[^\\n]*$"),
                                  QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = item.match(text);
    if (match.hasMatch()) {
        // An item that is present but not to be replaced stays as it is, and the return keeps a
        // second one from being added at the end.
        if (replaceExisting)
            text.replace(match.capturedStart(), match.capturedLength(), line);
        return;
    }
    // Without this break the new item would be glued to the last line, and the ^ in the pattern
    // above would not find it next time.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text += line + QLatin1Char('\n');
}

} // namespace

QString AgentWorkspaceFiles::expandedHomePath(const QString &path)
{
    // Only "~" alone and a leading "~/" are expanded: "~/work" becomes the home folder plus
    // "/work", while "~other/work" and an empty path come back merely trimmed.
    const QString trimmed = path.trimmed();
    if (trimmed == QLatin1String("~"))
        return platform::Paths::home();
    if (trimmed.startsWith(QLatin1String("~/")))
        return platform::Paths::home() + QLatin1Char('/') + trimmed.mid(2);
    return trimmed;
}

std::optional<QString> AgentWorkspaceFiles::markdownIdentityField(const QString &field, const QString &text)
{
    // The dot matches no line break, so the captured value ends with its line. Unlike the pattern
    // in putItem, this one is not tied to the start of a line, so an indented item is found too.
    const QRegularExpression pattern(QStringLiteral("- \\*\\*") + QRegularExpression::escape(field)
                                         + QStringLiteral(":\\*\\*\\s*(.+)"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch() || match.lastCapturedIndex() < 1)
        return std::nullopt;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Each run of white space becomes one space, so a value with several blanks or tabs between
    // its words reads as a single plain line. A value that ends up empty is reported as none.
    const QString value = match.captured(1).replace(blanks, QStringLiteral(" ")).trimmed();
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

std::optional<QString> AgentWorkspaceFiles::goalFromIdentityText(const QString &text)
{
    // The order here is the priority, not the order in the text: a "Goal" item wins over a
    // "Mission" item that stands above it.
    for (const char *field : {"Goal", "Mission", "Objective"}) {
        if (auto value = markdownIdentityField(QLatin1String(field), text))
            return value;
    }
    return std::nullopt;
}

std::optional<QString> AgentWorkspaceFiles::agentGoalFromWorkspace(const std::optional<QString> &workspace)
{
    // A blank workspace stops here, since the path built from it would point to IDENTITY.md in the
    // process's current folder.
    if (!workspace || workspace->trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QString> text = FileSystem::readTextFile(identityPath(*workspace), identityFileLimit);
    return text ? goalFromIdentityText(*text) : std::nullopt;
}

QString AgentWorkspaceFiles::managedIdentityText(const QString &agentID, const QString &name, const QString &emoji,
                                                 const QString &goal)
{
    const QString shownName = name.trimmed().isEmpty() ? agentID : name.trimmed();
    const QString shownGoal = goal.trimmed().isEmpty() ? defaultGoal : goal.trimmed();
    const QString shownEmoji = emoji.trimmed().isEmpty() ? defaultEmoji : emoji.trimmed();
    // The marker has to stay the last thing in this text, because writeAgentIdentityFile knows a
    // managed file by that ending. Anything but white space after it makes the file count as
    // someone else's, to be merged and not rewritten.
    return QStringLiteral("# IDENTITY.md - Who Am I?\n\n- **Name:** ") + shownName
        + QStringLiteral("\n- **Creature:** OpenClaw agent\n- **Vibe:** Focused, reliable, and goal-oriented.\n")
        + QStringLiteral("- **Goal:** ") + shownGoal + QStringLiteral("\n- **Emoji:** ") + shownEmoji
        + QStringLiteral("\n- **Avatar:** *(pending)*\n\n---\n") + QLatin1String(managedMarker);
}

QString AgentWorkspaceFiles::mergedIdentityText(const QString &existing, const QString &agentID, const QString &name,
                                                const QString &emoji, const QString &goal)
{
    QString text = existing;
    // The last argument is true only when a name was given, so the agent id fills in a missing
    // item but does not overwrite one. With "- **Name:** Scout" in the file, an empty name keeps
    // Scout and the name "Helper" replaces it. Emoji and goal follow the same rule with their
    // defaults.
    putItem(text, QStringLiteral("Name"),
            QStringLiteral("- **Name:** ") + (name.trimmed().isEmpty() ? agentID : name.trimmed()),
            !name.trimmed().isEmpty());
    putItem(text, QStringLiteral("Emoji"),
            QStringLiteral("- **Emoji:** ") + (emoji.trimmed().isEmpty() ? defaultEmoji : emoji.trimmed()),
            !emoji.trimmed().isEmpty());
    putItem(text, QStringLiteral("Goal"),
            QStringLiteral("- **Goal:** ") + (goal.trimmed().isEmpty() ? defaultGoal : goal.trimmed()),
            !goal.trimmed().isEmpty());
    return text;
}

AgentWorkspaceFiles::Written AgentWorkspaceFiles::writeAgentIdentityFile(const QString &agentID, const QString &name,
                                                                         const QString &emoji, const QString &goal,
                                                                         const QString &workspace, bool leaveForeignFile)
{
    const QString path = identityPath(workspace);
    QString text = managedIdentityText(agentID, name, emoji, goal);
    if (FileSystem::linkStatus(path)) {
        QString error;
        const std::optional<QByteArray> existing = FileSystem::readRegularFile(path, identityFileLimit, &error);
        // Something is at the path but its content could not be read, so the call ends with the
        // error instead of writing over it.
        if (!existing)
            return {false, error};
        const QString existingText = QString::fromUtf8(*existing);
        // Trimmed first, so line breaks after the marker do not matter. A managed file is rebuilt
        // from the arguments alone, which means that an empty goal puts the default goal into it.
        if (!existingText.trimmed().endsWith(QLatin1String(managedMarker))) {
            // Reports success with the path although nothing was written.
            if (leaveForeignFile)
                return {true, path};
            text = mergedIdentityText(existingText, agentID, name, emoji, goal);
        }
    }
    QString error;
    if (!FileSystem::writeFileAtomically(path, text.toUtf8(), 0600, &error))
        return {false, error};
    return {true, path};
}

AgentWorkspaceFiles::Written AgentWorkspaceFiles::writeAgentModelSelection(const QString &agentID, const QString &model,
                                                                           const std::optional<QString> &agentDir,
                                                                           const QString &selectedStatePath)
{
    const QString trimmed = model.trimmed();
    // Having no model to save counts as success; the message is then a note and not a path.
    if (trimmed.isEmpty())
        return {true, QStringLiteral("No model selected")};
    // path() drops the last part, so the file goes beside the agent's state folder: a folder
    // ending in "agents/work/agent" gives "agents/work". Without a listed folder the same kind of
    // place is built from the state path and the id, "agents/work" for the id "work".
    const QString folder = agentDir && !agentDir->trimmed().isEmpty()
        ? QFileInfo(expandedHomePath(*agentDir)).path()
        : QDir(selectedStatePath).filePath(QStringLiteral("agents/") + agentID);
    const QString path = QDir(folder).filePath(QStringLiteral(".model"));
    QString error;
    if (!FileSystem::writeFileAtomically(path, trimmed.toUtf8(), 0600, &error))
        return {false, error};
    return {true, path};
}

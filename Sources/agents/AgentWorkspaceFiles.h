#pragma once

#include <QtCore/QString>

#include <optional>

// The files of an agent that the application reads and writes itself: the workspace's IDENTITY.md
// (name, emoji and goal as Markdown list items) and the agent's ".model" selection file. Blocking;
// called on workers.
class AgentWorkspaceFiles
{
public:
    // What a write did: the file's path, or why it failed.
    struct Written
    {
        bool ok = false;
        QString message;
    };

    // The path trimmed; "~" and a leading "~/" stand for the home folder.
    static QString expandedHomePath(const QString &path);

    // The value of the first "- **<field>:** value" item in the text (field name in any letter
    // case), white space runs made single and trimmed; none when missing or empty. The blanks after
    // the colon may cross a line end, so an empty item takes the next line's text.
    static std::optional<QString> markdownIdentityField(const QString &field, const QString &text);
    // The goal of an IDENTITY.md text: its Goal, else its Mission, else its Objective.
    static std::optional<QString> goalFromIdentityText(const QString &text);
    // The goal from <workspace>/IDENTITY.md; none without a workspace or a readable file. The read
    // is bounded and never waits on a FIFO.
    static std::optional<QString> agentGoalFromWorkspace(const std::optional<QString> &workspace);

    // The IDENTITY.md the application manages: the name (else the id), the goal (else a general
    // one) and the emoji (else "⚡"), ending in "_Managed by Quillmere_" with no final line end.
    static QString managedIdentityText(const QString &agentID, const QString &name, const QString &emoji,
                                       const QString &goal);
    // The user's own IDENTITY.md with new values put in: the first Name, Emoji and Goal items are
    // replaced by those given (an empty value keeps the item as written), a missing item is added at
    // the end with the managed file's value. Everything else stays as written.
    static QString mergedIdentityText(const QString &existing, const QString &agentID, const QString &name,
                                      const QString &emoji, const QString &goal);

    // Writes <expanded workspace>/IDENTITY.md, creating the folder. A file the application did not
    // write (not ending in "_Managed by Quillmere_") keeps its text and gets the values merged in,
    // or, with `leaveForeignFile`, is not touched at all. An existing file that cannot be read is
    // never replaced.
    static Written writeAgentIdentityFile(const QString &agentID, const QString &name, const QString &emoji,
                                          const QString &goal, const QString &workspace, bool leaveForeignFile = false);

    // Writes the trimmed model into the ".model" file beside the agent's state folder (the parent
    // of `agentDir`), else into <state>/agents/<id>. An empty model writes nothing: ok with "No model
    // selected".
    static Written writeAgentModelSelection(const QString &agentID, const QString &model,
                                            const std::optional<QString> &agentDir, const QString &selectedStatePath);

    // What the application writes at the end of the identity files it manages.
    static constexpr const char *managedMarker = "_Managed by Quillmere_";
    // Identity files larger than this are not the kind the application reads or merges.
    static constexpr qint64 identityFileLimit = 1024 * 1024;
};

// The files of an agent the application reads and writes: IDENTITY.md and the ".model" selection.
#include "agents/AgentWorkspaceFiles.h"
#include "platform/FileSystem.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <sys/stat.h>

namespace {

// The marker for a file that cannot be opened keeps it apart from an empty file, which would
// otherwise give the same empty text.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<unreadable>");
}

// Creates the parent folders first, since opening a file for writing does not. The helper has to
// return void because ASSERT_TRUE leaves by a plain return; it leaves this helper, not the test
// that called it.
void write(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

// Surrounding whitespace goes first, then a lone "~" or a leading "~/" becomes the home folder.
// "~other/ws" names another user's home in a shell, but here it stays as written.
TEST(AgentWorkspaceFiles, HomePathsExpand)
{
    TemporaryHome home;
    EXPECT_EQ(AgentWorkspaceFiles::expandedHomePath(QStringLiteral(" ~ ")), home.path());
    EXPECT_EQ(AgentWorkspaceFiles::expandedHomePath(QStringLiteral("~/ws/a\n")), home.path() + QStringLiteral("/ws/a"));
    EXPECT_EQ(AgentWorkspaceFiles::expandedHomePath(QStringLiteral("~other/ws")), QStringLiteral("~other/ws"));
    EXPECT_EQ(AgentWorkspaceFiles::expandedHomePath(QStringLiteral(" /abs ")), QStringLiteral("/abs"));
}

TEST(AgentWorkspaceFiles, GoalRules)
{
    // The field name matches in any case, and runs of spaces and tabs in the value shrink to one
    // space. Mission and Objective stand in where no Goal is given. An empty Goal takes the text
    // of the next line, and with nothing after it there is no goal. Where the field occurs twice,
    // the first one counts. The field must be a list item with a bold name, so "Goal: not an item"
    // is ignored.
    const struct
    {
        const char *text;
        std::optional<const char *> goal;
    } cases[] = {
        {"- **Goal:** Help with the work assigned to this agent.", "Help with the work assigned to this agent."},
        {"# x\n- **goal:** lower-case field name\n", "lower-case field name"},
        {"- **Mission:**   Keep   the\tinbox  tidy   \n- **Vibe:** calm", "Keep the inbox tidy"},
        {"- **Objective:** last resort", "last resort"},
        {"- **Goal:**\nNext line becomes the goal\n", "Next line becomes the goal"},
        {"- **Goal:**   \n", std::nullopt},
        {"Goal: not an item", std::nullopt},
        {"- **Goal:** first\n- **Goal:** second", "first"},
    };
    for (const auto &testCase : cases) {
        const std::optional<QString> goal = AgentWorkspaceFiles::goalFromIdentityText(QString::fromUtf8(testCase.text));
        if (testCase.goal) {
            EXPECT_EQ(goal, QString::fromUtf8(*testCase.goal)) << testCase.text;
        } else {
            EXPECT_FALSE(goal) << testCase.text;
        }
    }
    // The field name is taken as literal text. As a pattern, "N.me" would match "Name" and return
    // "x".
    EXPECT_EQ(AgentWorkspaceFiles::markdownIdentityField(QStringLiteral("N.me"), QStringLiteral("- **Name:** x")), std::nullopt);
}

TEST(AgentWorkspaceFiles, GoalIsReadFromTheWorkspaceUnderHomeAndNeverWaitsOnAFifo)
{
    TemporaryHome home;
    write(home.path() + QStringLiteral("/ws/IDENTITY.md"), QStringLiteral("- **Goal:** Tidy"));
    EXPECT_EQ(AgentWorkspaceFiles::agentGoalFromWorkspace(QStringLiteral("~/ws")), QStringLiteral("Tidy"));
    // A blank path, no path and a folder that does not exist all mean no goal, rather than an
    // error or a read from the current folder.
    EXPECT_FALSE(AgentWorkspaceFiles::agentGoalFromWorkspace(QStringLiteral("  ")));
    EXPECT_FALSE(AgentWorkspaceFiles::agentGoalFromWorkspace(std::nullopt));
    EXPECT_FALSE(AgentWorkspaceFiles::agentGoalFromWorkspace(QStringLiteral("~/missing")));

    QDir().mkpath(home.path() + QStringLiteral("/fifo"));
    // Opening a fifo for reading normally blocks until someone opens it for writing, and here
    // nobody does. Mode 0600 lets the owner read it, so a refusal cannot be put down to
    // permissions.
    ASSERT_EQ(mkfifo(QFile::encodeName(home.path() + QStringLiteral("/fifo/IDENTITY.md")).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(AgentWorkspaceFiles::agentGoalFromWorkspace(home.path() + QStringLiteral("/fifo")));
    EXPECT_LT(clock.elapsed(), 30000) << "a reader waiting on the fifo would never return";
}

// The bytes are spelled out because the text is a fixed format. With no name the id takes its
// place, a blank emoji becomes the default one (the three escaped bytes), and the goal is trimmed.
// The text ends without a newline.
TEST(AgentWorkspaceFiles, ManagedIdentityFileByteForByte)
{
    TemporaryHome home;
    // "~/new/ws" does not exist yet, so the call has to create the folders as well. On success the
    // message holds the full path of the file, which the checks below use to read it back.
    const AgentWorkspaceFiles::Written written = AgentWorkspaceFiles::writeAgentIdentityFile(
        QStringLiteral("support"), QString(), QStringLiteral("  "), QStringLiteral(" Answer tickets "), QStringLiteral("~/new/ws"));
    ASSERT_TRUE(written.ok) << written.message.toStdString();
    EXPECT_EQ(written.message, home.path() + QStringLiteral("/new/ws/IDENTITY.md"));
    EXPECT_EQ(readAll(written.message).toUtf8(),
              QByteArray("# IDENTITY.md - Who Am I?\n\n- **Name:** support\n- **Creature:** OpenClaw agent\n"
                         "- **Vibe:** Focused, reliable, and goal-oriented.\n- **Goal:** Answer tickets\n"
                         "- **Emoji:** \xE2\x9A\xA1\n- **Avatar:** *(pending)*\n\n---\n_Managed by Quillmere_"));
    // The same template with other gaps: the name is trimmed, a given emoji is kept, and an empty
    // goal is filled with the general sentence.
    EXPECT_EQ(AgentWorkspaceFiles::managedIdentityText(QStringLiteral("a"), QStringLiteral(" Ada "), QStringLiteral("🦊"), QString()),
              QStringLiteral("# IDENTITY.md - Who Am I?\n\n- **Name:** Ada\n- **Creature:** OpenClaw agent\n"
                             "- **Vibe:** Focused, reliable, and goal-oriented.\n- **Goal:** Help with the work assigned to "
                             "this agent.\n- **Emoji:** 🦊\n- **Avatar:** *(pending)*\n\n---\n_Managed by Quillmere_"));

    // A managed file is the application's to replace.
    ASSERT_TRUE(AgentWorkspaceFiles::writeAgentIdentityFile(QStringLiteral("support"), QStringLiteral("Sam"), QString(),
                                                            QString(), QStringLiteral("~/new/ws")).ok);
    EXPECT_TRUE(readAll(written.message).startsWith(QStringLiteral("# IDENTITY.md - Who Am I?\n\n- **Name:** Sam\n")));
}

TEST(AgentWorkspaceFiles, AFileTheUserOrTheAgentWroteKeepsItsText)
{
    TemporaryHome home;
    const QString path = home.path() + QStringLiteral("/ws/IDENTITY.md");
    // This text lacks the closing line that marks a managed file, so only single fields in it may
    // be changed.
    const QString own = QStringLiteral("# Me\n\n- **Name:** Old\n- **Vibe:** dry wit\n- **Emoji:** 🐢\n\nNotes the agent kept.\n");
    write(path, own);

    // With nothing given, the ready-made file is not forced over it.
    ASSERT_TRUE(AgentWorkspaceFiles::writeAgentIdentityFile(QStringLiteral("a"), QStringLiteral("a"), QString(), QString(),
                                                            QStringLiteral("~/ws"), true).ok);
    // The name passed equals the id, which does not count as a name given here, so even "Old"
    // stays.
    EXPECT_EQ(readAll(path), own);

    ASSERT_TRUE(AgentWorkspaceFiles::writeAgentIdentityFile(QStringLiteral("a"), QStringLiteral("New"), QString(),
                                                            QStringLiteral("Ship it"), QStringLiteral("~/ws")).ok);
    // Name is replaced where it stands. The emoji was passed empty, so the turtle stays, and Vibe
    // is not touched. The file had no Goal line, so one is added at the end, after the notes.
    EXPECT_EQ(readAll(path), QStringLiteral("# Me\n\n- **Name:** New\n- **Vibe:** dry wit\n- **Emoji:** 🐢\n\n"
                                            "Notes the agent kept.\n- **Goal:** Ship it\n"));
    EXPECT_EQ(AgentWorkspaceFiles::agentGoalFromWorkspace(QStringLiteral("~/ws")), QStringLiteral("Ship it"));

    // A file that cannot be read is never replaced.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0000), 0);
    // A user such as root can read the file even with mode 0000. The refusal is then not expected,
    // so it is checked only where access is really denied.
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0) {
        EXPECT_FALSE(AgentWorkspaceFiles::writeAgentIdentityFile(QStringLiteral("a"), QStringLiteral("X"), QString(), QString(),
                                                                 QStringLiteral("~/ws")).ok);
    }
    // The owner's access is put back so that the text can be read and compared.
    chmod(QFile::encodeName(path).constData(), 0600);
    EXPECT_TRUE(readAll(path).contains(QStringLiteral("Notes the agent kept.")));
}

// The model goes into a ".model" file beside the agent's folder, not inside it:
// "agents/support/agent" leads to "agents/support/.model". The text is stored trimmed, and only
// the owner may read or write the file.
TEST(AgentWorkspaceFiles, ModelSelectionFile)
{
    TemporaryHome home;
    const QString state = home.path() + QStringLiteral("/.openclaw");
    const AgentWorkspaceFiles::Written beside = AgentWorkspaceFiles::writeAgentModelSelection(
        QStringLiteral("support"), QStringLiteral(" lmstudio/qwen3-8b\n"), state + QStringLiteral("/agents/support/agent"), state);
    ASSERT_TRUE(beside.ok);
    EXPECT_EQ(beside.message, state + QStringLiteral("/agents/support/.model"));
    EXPECT_EQ(readAll(beside.message), QStringLiteral("lmstudio/qwen3-8b"));
    EXPECT_EQ(platform::FileSystem::linkStatus(beside.message)->mode, 0600u);

    // With no agent folder known, the path is built from the state folder and the id, and gives
    // the same layout.
    const AgentWorkspaceFiles::Written unlisted =
        AgentWorkspaceFiles::writeAgentModelSelection(QStringLiteral("new"), QStringLiteral("openrouter/q"), std::nullopt, state);
    EXPECT_EQ(unlisted.message, state + QStringLiteral("/agents/new/.model"));

    // A blank model is not an error. The call succeeds, the message says so in place of a path,
    // and no file is left behind.
    const AgentWorkspaceFiles::Written none =
        AgentWorkspaceFiles::writeAgentModelSelection(QStringLiteral("x"), QStringLiteral("  "), std::nullopt, state);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.message, QStringLiteral("No model selected"));
    EXPECT_FALSE(QFileInfo::exists(state + QStringLiteral("/agents/x/.model")));
}

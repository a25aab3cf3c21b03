// The chat's memory: the project context and visible memory every turn carries, notes, summaries,
// pins, forgetting, editing and sending a message to a channel.
#include "StateObjectFixture.h"

namespace {

ChatMessage message(const QString &role, const QString &text, bool pinned = false)
{
    ChatMessage made = ChatMessage::make(role, text);
    made.pinned = pinned;
    return made;
}

// Keeps each copied text in call order, so comparing the whole list catches a second copy as well
// as a wrong text.
class RecordingClipboard : public TextClipboard
{
public:
    void setPlainText(const QString &text) override { copied.append(text); }
    QStringList copied;
};

} // namespace

// Each test starts with one project and a selected session that is not filed in it. The project
// member is a snapshot: its id stays good for lookups, but its title and brief do not follow later
// edits.
class ChatMemoryState : public StateObjectFixture
{
protected:
    ChatMemoryState() : state(makeState())
    {
        state->newChatProject();
        state->cancelEditingChatProject();
        project = state->chatProjects().first();
    }
    // The selected session, filed into the project.
    void fileSelectedSession() { state->moveChatSession(state->activeChatSessionID(), project.id); }
    void setNotes(const QStringList &notes)
    {
        // The setter takes the whole map, so the current one is copied, changed and written back
        // to keep other projects' entries. Insert replaces this project's notes; it does not
        // append to them.
        InstallerViewModel::ProjectMemories memories = state->chatProjectMemories();
        memories.insert(project.id, notes);
        state->setChatProjectMemories(memories);
    }
    void setMessages(const QList<ChatMessage> &messages) { state->setChatMessages(messages); }
    QStringList lastNotice() const { return {state->chatMessages().last().text}; }

    std::unique_ptr<InstallerViewModel> state;
    ChatProject project;
};

TEST_F(ChatMemoryState, ProjectContext)
{
    const QString current = state->activeChatSessionID();
    EXPECT_EQ(state->chatProjectContext(current), QString()); // in no project
    fileSelectedSession();
    const QString opening = QStringLiteral("Project context: Project 1\nThe current chat belongs to this Quillmere project. "
                                           "Treat chats in the same project as related work.");
    state->beginEditingChatProject(project);
    state->setEditingChatProjectBrief(QStringLiteral("   "));
    state->commitEditingChatProject();
    EXPECT_EQ(state->chatProjectContext(current), opening);
    EXPECT_EQ(state->chatProjectContext(QStringLiteral("nobody")), QString());

    // 10 notes give the last 8; 12 pins the first 8; 7 related discussions the 5 newest, one of
    // only errors without a colon.
    QStringList notes;
    for (int index = 1; index <= 10; ++index)
        notes.append(QStringLiteral("note %1").arg(index));
    setNotes(notes);
    QList<ChatMessage> pinned;
    for (int index = 1; index <= 12; ++index)
        pinned.append(message(QStringLiteral("assistant"), QStringLiteral("pin %1").arg(index), true));
    setMessages(pinned);
    QList<ChatSession> sessions = state->chatSessions();
    for (int index = 1; index <= 7; ++index) {
        ChatSession other = ChatSession::fresh(QStringLiteral("Other %1").arg(index));
        other.projectID = project.id;
        // The index doubles as the time, so Other 7 is newest. The five newest are 7, 6, 5, 4 and
        // 3; Other 1 and Other 2 fall out.
        other.updatedAt = {double(index)};
        other.messages = {message(QStringLiteral("user"), QStringLiteral("question %1\nmore").arg(index))};
        // An error is not quoted, so this discussion still takes one of the five places but shows
        // its title alone.
        if (index == 6)
            other.messages = {message(QStringLiteral("error"), QStringLiteral("boom"))};
        sessions.append(other);
    }
    state->setChatSessions(sessions);

    QStringList expected = opening.split(QLatin1Char('\n'));
    expected.append(QStringLiteral("Project memory notes:"));
    // Of ten notes the last eight remain, so the first one listed is 10 - 8 + 1 = 3.
    for (int index = 3; index <= 10; ++index)
        expected.append(QStringLiteral("- note %1").arg(index));
    expected.append(QStringLiteral("Pinned project messages:"));
    for (int index = 1; index <= 8; ++index)
        expected.append(QStringLiteral("- Main setup · OpenClaw: pin %1").arg(index));
    // Related discussions follow the pins without a heading of their own, newest first. The line
    // break inside each question has become a space.
    expected += QStringList{QStringLiteral("- Other 7: question 7 more"),
                            QStringLiteral("- Other 6"), QStringLiteral("- Other 5: question 5 more"),
                            QStringLiteral("- Other 4: question 4 more"), QStringLiteral("- Other 3: question 3 more")};
    EXPECT_EQ(state->chatProjectContext(current).split(QLatin1Char('\n')), expected);
    EXPECT_EQ(state->pinnedMessages(project.id).size(), 12);
}

TEST_F(ChatMemoryState, ClipsOfALongMessage)
{
    QString text;
    // Ten lines of 39 letters and a line break make 400 characters. Simplified, the breaks become
    // spaces and the last one goes, leaving 399 characters with a space at every 40th place.
    for (int line = 0; line < 10; ++line)
        text += QString(39, QLatin1Char('x')) + QLatin1Char('\n');
    fileSelectedSession();
    ChatSession other = ChatSession::fresh(QStringLiteral("Other"));
    other.projectID = project.id;
    other.messages = {message(QStringLiteral("assistant"), text)};
    state->setChatSessions(state->chatSessions() + QList<ChatSession>{other});
    setMessages({message(QStringLiteral("assistant"), text, true)});

    const QString context = state->chatProjectContext(state->activeChatSessionID());
    // The cut at 180 falls 20 characters past the space at 160, so it ends on a letter, trimming
    // removes nothing and the clip has its full length.
    EXPECT_TRUE(context.endsWith(QStringLiteral("- Other: ") + text.simplified().left(180).trimmed()));
    const QStringList lines = state->chatMemoryPreview();
    ASSERT_EQ(lines.size(), 2);
    // Pinned lines are clipped at 140 characters and recent ones at 110, not counting the label.
    // Both cuts land on a letter, 20 past the space at 120 and 30 past the one at 80, so trimming
    // cannot shorten them.
    EXPECT_EQ(lines[0].size(), QStringLiteral("Pinned · OpenClaw: ").size() + 140);
    EXPECT_EQ(lines[1].size(), QStringLiteral("OpenClaw: ").size() + 110);
}

TEST_F(ChatMemoryState, VisibleMemory)
{
    state->setChatSavedNotes({QStringLiteral("saved")});
    setMessages({message(QStringLiteral("user"), QStringLiteral("hi"))});
    EXPECT_EQ(state->chatMemoryPreview(), (QStringList{QStringLiteral("saved"), QStringLiteral("You: hi")}));
    EXPECT_EQ(state->activeMemoryScopeLabel(), QStringLiteral("Chat memory"));

    // In a project: its notes, never the saved ones; 3 notes, 2 pins and 4 recent lines keep the last 6.
    fileSelectedSession();
    setNotes({QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3")});
    setMessages({message(QStringLiteral("user"), QStringLiteral("u1"), true), message(QStringLiteral("assistant"), QStringLiteral("a1"), true),
                 message(QStringLiteral("error"), QStringLiteral("e")), message(QStringLiteral("user"), QStringLiteral("u2")),
                 message(QStringLiteral("assistant"), QStringLiteral("a2"))});
    EXPECT_EQ(state->activeMemoryScopeLabel(), QStringLiteral("Project memory · Project 1"));
    // The error gives no line, so the messages make four recent lines, and 3 + 2 + 4 = 9. Keeping
    // the last six removes exactly the three notes, which come first. A pinned message appears
    // twice, as a pin and as a recent line.
    EXPECT_EQ(state->chatMemoryPreview(),
              (QStringList{QStringLiteral("Pinned · You: u1"), QStringLiteral("Pinned · OpenClaw: a1"), QStringLiteral("You: u1"),
                           QStringLiteral("OpenClaw: a1"), QStringLiteral("You: u2"), QStringLiteral("OpenClaw: a2")}));
    EXPECT_EQ(state->activeProjectMemoryNotes().size(), 3);

    // Off: nothing visible, while the project context is still built.
    state->setChatMemoryEnabled(false);
    EXPECT_EQ(state->chatMemoryPreview(), QStringList{});
    // The context has its own limit of eight notes, so n3 is listed here although the six-line
    // preview had no room for it.
    EXPECT_TRUE(state->chatProjectContext(state->activeChatSessionID()).contains(QLatin1String("- n3")));
}

TEST_F(ChatMemoryState, NotesSummariesAndForgetting)
{
    const ChatMessage said = message(QStringLiteral("assistant"), QStringLiteral(" Remember\nthis "));
    setMessages({said});
    state->saveChatMessageAsNote(said);
    state->saveChatMessageAsNote(said);
    EXPECT_EQ(state->chatSavedNotes(), QStringList{QStringLiteral("Remember this")});
    EXPECT_EQ(state->chatMessages().size(), 2); // the same notice is posted once in a row
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("Saved to chat memory.")});
    state->saveChatMessageAsNote(message(QStringLiteral("assistant"), QStringLiteral(" \n ")));
    EXPECT_EQ(state->chatMessages().size(), 2);

    state->summarizeCurrentChatIntoProjectMemory();
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("Move this discussion into a project before saving a project summary.")});
    fileSelectedSession();
    // An error does not count as content, so a project session holding only this one is refused
    // too.
    setMessages({message(QStringLiteral("error"), QStringLiteral("failed"))});
    state->summarizeCurrentChatIntoProjectMemory();
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("No chat content to summarize yet.")});

    // The 31st note drops the oldest.
    QStringList thirty;
    for (int index = 1; index <= 30; ++index)
        thirty.append(QStringLiteral("old %1").arg(index));
    setNotes(thirty);
    setMessages({message(QStringLiteral("user"), QStringLiteral("plan")), message(QStringLiteral("assistant"), QStringLiteral("done"))});
    state->summarizeCurrentChatIntoProjectMemory();
    const QStringList notes = state->chatProjectMemories().value(project.id);
    ASSERT_EQ(notes.size(), 30);
    EXPECT_EQ(notes.first(), QStringLiteral("old 2"));
    EXPECT_EQ(notes.last(), QStringLiteral("Summary · Main setup: You: plan | OpenClaw: done"));
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("Summary saved to project memory.")});
    // The session is filed now, so the note goes to the project and not to the saved notes, cut
    // from 300 characters to 220.
    state->saveChatMessageAsNote(message(QStringLiteral("user"), QString(300, QLatin1Char('y'))));
    EXPECT_EQ(state->chatProjectMemories().value(project.id).last(), QString(220, QLatin1Char('y')));
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("Saved to project memory.")});

    // Forget clears only its own scope and pauses memory; pins stay.
    state->forgetChatMemory();
    // Forgetting empties the project's list but keeps its key. Both checks are needed, because
    // value() also returns an empty list for a missing key.
    EXPECT_TRUE(state->chatProjectMemories().contains(project.id));
    EXPECT_TRUE(state->chatProjectMemories().value(project.id).isEmpty());
    EXPECT_EQ(state->chatSavedNotes(), QStringList{QStringLiteral("Remember this")});
    EXPECT_FALSE(state->chatMemoryEnabled());
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("Project memory cleared and paused.")});
    // Pending writes must be finished before a second state object loads the same store.
    state->flushChatStore();
    const std::unique_ptr<InstallerViewModel> restored = makeState();
    EXPECT_FALSE(restored->chatMemoryEnabled());
    EXPECT_EQ(restored->chatSavedNotes(), QStringList{QStringLiteral("Remember this")});
    EXPECT_TRUE(restored->chatProjectMemories().value(project.id).isEmpty());
}

TEST_F(ChatMemoryState, PinEditAndSendToAChannel)
{
    ChatMessage withImage = message(QStringLiteral("user"), QStringLiteral("look"));
    withImage.imagePath = QStringLiteral("/tmp/shot.png");
    setMessages({withImage, message(QStringLiteral("assistant"), QStringLiteral("ok"))});
    // The local copy keeps pinned as false, so the second toggle below can only unpin by reading
    // the flag of the stored message, not that of the argument.
    state->toggleChatMessagePin(withImage);
    EXPECT_TRUE(state->chatMessages().first().pinned);
    state->toggleChatMessagePin(message(QStringLiteral("user"), QStringLiteral("elsewhere")));
    EXPECT_TRUE(state->chatMessages().first().pinned);
    state->toggleChatMessagePin(withImage);
    EXPECT_FALSE(state->chatMessages().first().pinned);

    state->setChatIsSending(true);
    state->editChatMessage(withImage);
    EXPECT_EQ(state->chatInput(), QString());
    state->setChatIsSending(false);
    state->editChatMessage(withImage);
    EXPECT_EQ(state->chatInput(), QStringLiteral("look"));
    EXPECT_EQ(state->chatImagePath(), QStringLiteral("/tmp/shot.png"));
    // The assistant's message has no image, so editing it must clear the path left by the previous
    // edit; otherwise the picture would go along with the wrong text.
    state->editChatMessage(state->chatMessages().last());
    EXPECT_EQ(state->chatImagePath(), QString());

    const auto clipboard = std::make_shared<RecordingClipboard>();
    state->clipboard = clipboard;
    state->sendChatMessageToChannel(withImage);
    EXPECT_EQ(clipboard->copied, QStringList{QStringLiteral("look")});
    // The call copies the text and opens channel setup; choosing the channel is left to the user,
    // as the notice says. The image path is not copied.
    EXPECT_EQ(state->core()->screen(), InstallerViewModel::Screen::ChannelSetup);
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("Message copied. Pick a connected channel to send it.")});
}

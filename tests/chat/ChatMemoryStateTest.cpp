// The chat's memory: the project context and visible memory every turn carries, notes, summaries,
// pins, forgetting, editing and sending a message to a channel.
#include "chat/ChatWorld.h"
#include "shell/StateObjectFixture.h"

namespace {

using Screen = ApplicationCore::Screen;

// Messages made here are separate from the transcript until setMessages() puts them there;
// PinEditAndSendToAChannel uses that for a message the chat doesn't hold.
ChatMessage message(const QString &role, const QString &text, bool pinned = false)
{
    ChatMessage made = ChatMessage::make(role, text);
    made.pinned = pinned;
    return made;
}

// Keeps each copied text in order instead of just the last one, so a second, unwanted copy would
// show as an extra entry.
class RecordingClipboard : public TextClipboard
{
public:
    void setPlainText(const QString &text) override { copied.append(text); }
    QStringList copied;
};

} // namespace

// The chat alone, and the root for what a restart restores of it.
class ChatMemoryState : public StateObjectFixture
{
protected:
    // Cancelling the edit leaves the new project in the list under its default name, "Project 1",
    // which the expected texts below contain. `project` is a copy taken at this point: its ID
    // stays usable, but later changes to the project don't reach it.
    ChatMemoryState()
    {
        world.chat.newChatProject();
        world.chat.cancelEditingChatProject();
        project = world.chat.chatProjects().first();
    }
    // The selected session, filed into the project.
    void fileSelectedSession() { world.chat.moveChatSession(world.chat.activeChatSessionID(), project.id); }
    // Reads the whole map, replaces this project's entry and writes the map back, so the notes of
    // other projects would survive.
    void setNotes(const QStringList &notes)
    {
        ChatController::ProjectMemories memories = world.chat.chatProjectMemories();
        memories.insert(project.id, notes);
        world.chat.setChatProjectMemories(memories);
    }
    void setMessages(const QList<ChatMessage> &messages) { world.chat.setChatMessages(messages); }
    // Looks at the newest message alone, so it has to be read before a further action posts its
    // own notice. The list form lets it be compared with a QStringList.
    QStringList lastNotice() const { return {world.chat.chatMessages().last().text}; }

    ChatWorld world;
    ChatProject project;
};

TEST_F(ChatMemoryState, ProjectContext)
{
    const QString current = world.chat.activeChatSessionID();
    EXPECT_EQ(world.chat.chatProjectContext(current), QString()); // in no project
    fileSelectedSession();
    const QString opening = QStringLiteral("Project context: Project 1\nThe current chat belongs to this Quillmere project. "
                                           "Treat chats in the same project as related work.");
    world.chat.beginEditingChatProject(project);
    // A brief of spaces counts as none: the context afterwards is exactly the two opening lines,
    // with no line for the brief.
    world.chat.setEditingChatProjectBrief(QStringLiteral("   "));
    world.chat.commitEditingChatProject();
    EXPECT_EQ(world.chat.chatProjectContext(current), opening);
    EXPECT_EQ(world.chat.chatProjectContext(QStringLiteral("nobody")), QString());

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
    // Read after setMessages(), so this copy of the sessions already holds the 12 pins; taken
    // earlier, writing it back below would lose them.
    QList<ChatSession> sessions = world.chat.chatSessions();
    for (int index = 1; index <= 7; ++index) {
        ChatSession other = ChatSession::fresh(QStringLiteral("Other %1").arg(index));
        other.projectID = project.id;
        // The times rise with the index while the list runs from oldest to newest. The expected
        // order, 7 down to 3, therefore comes from the update time and not from the position in
        // the list.
        other.updatedAt = {double(index)};
        // The line break must come out as a space, since an entry takes one line of the context:
        // "question 7\nmore" gives "- Other 7: question 7 more".
        other.messages = {message(QStringLiteral("user"), QStringLiteral("question %1\nmore").arg(index))};
        if (index == 6)
            other.messages = {message(QStringLiteral("error"), QStringLiteral("boom"))};
        sessions.append(other);
    }
    world.chat.setChatSessions(sessions);

    QStringList expected = opening.split(QLatin1Char('\n'));
    expected.append(QStringLiteral("Project memory notes:"));
    // Notes are cut from the front: of 10, the notes 3 to 10 remain. The pins below are cut from
    // the end, so 1 to 8 remain of 12.
    for (int index = 3; index <= 10; ++index)
        expected.append(QStringLiteral("- note %1").arg(index));
    expected.append(QStringLiteral("Pinned project messages:"));
    for (int index = 1; index <= 8; ++index)
        expected.append(QStringLiteral("- Main setup · OpenClaw: pin %1").arg(index));
    // The related discussions follow the pins without a heading of their own, and the current
    // session isn't listed among them.
    expected += QStringList{QStringLiteral("- Other 7: question 7 more"),
                            QStringLiteral("- Other 6"), QStringLiteral("- Other 5: question 5 more"),
                            QStringLiteral("- Other 4: question 4 more"), QStringLiteral("- Other 3: question 3 more")};
    EXPECT_EQ(world.chat.chatProjectContext(current).split(QLatin1Char('\n')), expected);
    // The limit of 8 applies to the context text; the list of pinned messages itself stays
    // complete.
    EXPECT_EQ(world.chat.pinnedMessages(project.id).size(), 12);
}

TEST_F(ChatMemoryState, ClipsOfALongMessage)
{
    QString text;
    // Ten lines of 39 letters and a break become 399 characters once simplified, with a space at
    // every 40th place. Cuts at 180, 140 and 110 all fall inside a run of letters (180 is 4 × 40 +
    // 20), so trimming takes nothing off and the lengths checked below are exact.
    for (int line = 0; line < 10; ++line)
        text += QString(39, QLatin1Char('x')) + QLatin1Char('\n');
    fileSelectedSession();
    ChatSession other = ChatSession::fresh(QStringLiteral("Other"));
    other.projectID = project.id;
    other.messages = {message(QStringLiteral("assistant"), text)};
    world.chat.setChatSessions(world.chat.chatSessions() + QList<ChatSession>{other});
    setMessages({message(QStringLiteral("assistant"), text, true)});

    const QString context = world.chat.chatProjectContext(world.chat.activeChatSessionID());
    EXPECT_TRUE(context.endsWith(QStringLiteral("- Other: ") + text.simplified().left(180).trimmed()));
    const QStringList lines = world.chat.chatMemoryPreview();
    // The one message gives two lines, first as a pin and then as a recent line, and the two have
    // different limits: 140 and 110 characters after the label.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), QStringLiteral("Pinned · OpenClaw: ").size() + 140);
    EXPECT_EQ(lines[1].size(), QStringLiteral("OpenClaw: ").size() + 110);
}

TEST_F(ChatMemoryState, VisibleMemory)
{
    world.chat.setChatSavedNotes({QStringLiteral("saved")});
    setMessages({message(QStringLiteral("user"), QStringLiteral("hi"))});
    EXPECT_EQ(world.chat.chatMemoryPreview(), (QStringList{QStringLiteral("saved"), QStringLiteral("You: hi")}));
    EXPECT_EQ(world.chat.activeMemoryScopeLabel(), QStringLiteral("Chat memory"));

    // In a project: its notes, never the saved ones; 3 notes, 2 pins and 4 recent lines keep the last 6.
    fileSelectedSession();
    setNotes({QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3")});
    // The error message gives no line of its own, which leaves four recent ones. Together with the
    // notes and pins that makes 3 + 2 + 4 = 9 lines; keeping the last 6 pushes out all three
    // notes, though they stay stored, as the count below shows.
    setMessages({message(QStringLiteral("user"), QStringLiteral("u1"), true), message(QStringLiteral("assistant"), QStringLiteral("a1"), true),
                 message(QStringLiteral("error"), QStringLiteral("e")), message(QStringLiteral("user"), QStringLiteral("u2")),
                 message(QStringLiteral("assistant"), QStringLiteral("a2"))});
    EXPECT_EQ(world.chat.activeMemoryScopeLabel(), QStringLiteral("Project memory · Project 1"));
    EXPECT_EQ(world.chat.chatMemoryPreview(),
              (QStringList{QStringLiteral("Pinned · You: u1"), QStringLiteral("Pinned · OpenClaw: a1"), QStringLiteral("You: u1"),
                           QStringLiteral("OpenClaw: a1"), QStringLiteral("You: u2"), QStringLiteral("OpenClaw: a2")}));
    EXPECT_EQ(world.chat.activeProjectMemoryNotes().size(), 3);

    // Off: nothing visible, while the project context is still built.
    world.chat.setChatMemoryEnabled(false);
    EXPECT_EQ(world.chat.chatMemoryPreview(), QStringList{});
    EXPECT_TRUE(world.chat.chatProjectContext(world.chat.activeChatSessionID()).contains(QLatin1String("- n3")));
}

TEST_F(ChatMemoryState, NotesSummariesAndForgetting)
{
    const ChatMessage said = message(QStringLiteral("assistant"), QStringLiteral(" Remember\nthis "));
    setMessages({said});
    world.chat.saveChatMessageAsNote(said);
    // Saving the same message again adds neither a second note nor a second notice. The transcript
    // therefore holds 2 messages: the original and one notice.
    world.chat.saveChatMessageAsNote(said);
    EXPECT_EQ(world.chat.chatSavedNotes(), QStringList{QStringLiteral("Remember this")});
    EXPECT_EQ(world.chat.chatMessages().size(), 2); // the same notice is posted once in a row
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("Saved to chat memory.")});
    // Text that is blank once simplified is ignored without a notice, so the transcript doesn't
    // grow.
    world.chat.saveChatMessageAsNote(message(QStringLiteral("assistant"), QStringLiteral(" \n ")));
    EXPECT_EQ(world.chat.chatMessages().size(), 2);

    world.chat.summarizeCurrentChatIntoProjectMemory();
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("Move this discussion into a project before saving a project summary.")});
    fileSelectedSession();
    // Errors don't count as content, so a transcript of errors alone is treated like an empty one
    // and no note is written.
    setMessages({message(QStringLiteral("error"), QStringLiteral("failed"))});
    world.chat.summarizeCurrentChatIntoProjectMemory();
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("No chat content to summarize yet.")});

    // The 31st note drops the oldest.
    QStringList thirty;
    for (int index = 1; index <= 30; ++index)
        thirty.append(QStringLiteral("old %1").arg(index));
    setNotes(thirty);
    setMessages({message(QStringLiteral("user"), QStringLiteral("plan")), message(QStringLiteral("assistant"), QStringLiteral("done"))});
    world.chat.summarizeCurrentChatIntoProjectMemory();
    const QStringList notes = world.chat.chatProjectMemories().value(project.id);
    ASSERT_EQ(notes.size(), 30);
    EXPECT_EQ(notes.first(), QStringLiteral("old 2"));
    EXPECT_EQ(notes.last(), QStringLiteral("Summary · Main setup: You: plan | OpenClaw: done"));
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("Summary saved to project memory.")});
    // The session is in a project by now, so the note goes to the project's list and not to the
    // saved notes. The message needn't be in the transcript, and its 300 characters are cut to
    // 220.
    world.chat.saveChatMessageAsNote(message(QStringLiteral("user"), QString(300, QLatin1Char('y'))));
    EXPECT_EQ(world.chat.chatProjectMemories().value(project.id).last(), QString(220, QLatin1Char('y')));
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("Saved to project memory.")});

    // Forget clears only its own scope and pauses memory; pins stay.
    world.chat.forgetChatMemory();
    // The project keeps its entry in the map with an empty list. The note saved before the session
    // joined the project is outside this scope and survives.
    EXPECT_TRUE(world.chat.chatProjectMemories().contains(project.id));
    EXPECT_TRUE(world.chat.chatProjectMemories().value(project.id).isEmpty());
    EXPECT_EQ(world.chat.chatSavedNotes(), QStringList{QStringLiteral("Remember this")});
    EXPECT_FALSE(world.chat.chatMemoryEnabled());
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("Project memory cleared and paused.")});
    // Written out before the second state is built, since that state can restore just what has
    // reached the store.
    world.chat.flushChatStore();
    const std::unique_ptr<InstallerViewModel> restored = makeState();
    EXPECT_FALSE(restored->chat()->chatMemoryEnabled());
    EXPECT_EQ(restored->chat()->chatSavedNotes(), QStringList{QStringLiteral("Remember this")});
    EXPECT_TRUE(restored->chat()->chatProjectMemories().value(project.id).isEmpty());
}

TEST_F(ChatMemoryState, PinEditAndSendToAChannel)
{
    ChatMessage withImage = message(QStringLiteral("user"), QStringLiteral("look"));
    withImage.imagePath = QStringLiteral("/tmp/shot.png");
    setMessages({withImage, message(QStringLiteral("assistant"), QStringLiteral("ok"))});
    world.chat.toggleChatMessagePin(withImage);
    EXPECT_TRUE(world.chat.chatMessages().first().pinned);
    world.chat.toggleChatMessagePin(message(QStringLiteral("user"), QStringLiteral("elsewhere")));
    EXPECT_TRUE(world.chat.chatMessages().first().pinned);
    // `withImage` still says unpinned here, as it is a copy from before the first toggle. The pin
    // comes off all the same, so the toggle must go by the stored message and not by the flag of
    // the one passed in.
    world.chat.toggleChatMessagePin(withImage);
    EXPECT_FALSE(world.chat.chatMessages().first().pinned);

    world.chat.setChatIsSending(true);
    // An edit is ignored while a message is being sent, so the input stays empty; the same call
    // works once sending is over.
    world.chat.editChatMessage(withImage);
    EXPECT_EQ(world.chat.chatInput(), QString());
    world.chat.setChatIsSending(false);
    world.chat.editChatMessage(withImage);
    EXPECT_EQ(world.chat.chatInput(), QStringLiteral("look"));
    EXPECT_EQ(world.chat.chatImagePath(), QStringLiteral("/tmp/shot.png"));
    // Editing a message without an image must also clear the path left by the edit before, or the
    // old picture would go out with the new text.
    world.chat.editChatMessage(world.chat.chatMessages().last());
    EXPECT_EQ(world.chat.chatImagePath(), QString());

    const auto clipboard = std::make_shared<RecordingClipboard>();
    world.core().clipboard = clipboard;
    // The text alone is copied, not the image path, and nothing is sent yet: the user is taken to
    // the channel screen with a notice on what to do next.
    world.chat.sendChatMessageToChannel(withImage);
    EXPECT_EQ(clipboard->copied, QStringList{QStringLiteral("look")});
    EXPECT_EQ(world.core().screen(), Screen::ChannelSetup);
    EXPECT_EQ(lastNotice(), QStringList{QStringLiteral("Message copied. Pick a connected channel to send it.")});
}

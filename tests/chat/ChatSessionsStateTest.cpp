// Discussions and projects: creating, titling, deleting, filing and the sidebar's lists, each
// change made in the chat alone and checked again in the application restored from what it stored.
#include "chat/ChatWorld.h"
#include "shell/StateObjectFixture.h"

#include "chat/ChatTextRules.h"
#include "engine/SecretRedactor.h"

namespace {

QStringList titles(const QList<ChatSession> &sessions)
{
    QStringList list;
    for (const ChatSession &session : sessions)
        list.append(session.title);
    return list;
}

// Takes an explicit time because the sidebar sorts by it. Without a project id the discussion is
// unfiled.
ChatSession session(const QString &title, double updatedAt, std::optional<QString> projectID = std::nullopt)
{
    ChatSession made = ChatSession::fresh(title);
    made.updatedAt = {updatedAt};
    made.projectID = std::move(projectID);
    return made;
}

} // namespace

class ChatSessionsState : public StateObjectFixture
{
protected:
    // The application restored from what the chat stored (its writes done, as at quit).
    std::unique_ptr<InstallerViewModel> restored(ChatController &chat)
    {
        // Pending writes must be finished before the second application reads the store, or it
        // would restore an older state.
        chat.flushChatStore();
        // The caller owns the new application. Used inside one expression it lives until the end
        // of that statement, so a test that needs several checks keeps it in a variable.
        return makeState();
    }
};

TEST_F(ChatSessionsState, NewSelectAndDelete)
{
    ChatWorld world;
    const ChatSession developer = ChatSession::developerFresh();
    // The developer session is added to show that it stays out of the normal list and out of the
    // numbering: with Main setup and this one stored, the next discussion is still number 2.
    world.chat.setChatSessions(world.chat.chatSessions() + QList<ChatSession>{developer});
    world.chat.newChatSession();
    EXPECT_EQ(titles(world.chat.normalChatSessions()), (QStringList{QStringLiteral("Discussion 2"), QStringLiteral("Main setup")}));
    world.chat.newChatSession();
    EXPECT_EQ(world.chat.chatSessions().first().title, QStringLiteral("Discussion 3"));
    // A new discussion goes to the front and becomes the active one straight away.
    EXPECT_EQ(world.chat.activeChatSessionID(), world.chat.chatSessions().first().id);

    // Selecting drops unsent text, also for the same discussion, and keeps an attached image.
    world.chat.setChatInput(QStringLiteral("unsent"));
    world.chat.setChatImagePath(QStringLiteral("/tmp/a.png"));
    world.chat.setChatStatus(QStringLiteral("Error"));
    // New discussions are put in front, so the last normal one is the original Main setup.
    const ChatSession mainSetup = world.chat.normalChatSessions().last();
    world.chat.selectChatSession(mainSetup);
    EXPECT_EQ(world.chat.chatInput(), QString());
    EXPECT_EQ(world.chat.chatImagePath(), QStringLiteral("/tmp/a.png"));
    // Selecting also clears the error status left by the discussion before.
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("Ready"));

    // One of three: the first left in stored order is selected, not the sidebar's neighbour.
    world.chat.deleteSelectedChatSession();
    EXPECT_EQ(titles(world.chat.normalChatSessions()), (QStringList{QStringLiteral("Discussion 3"), QStringLiteral("Discussion 2")}));
    EXPECT_EQ(world.chat.selectedChatSessionID(), world.chat.normalChatSessions().first().id);
    // The choice made by deleting has to be stored too, or the restart would open another
    // discussion.
    EXPECT_EQ(restored(world.chat)->chat()->selectedChatSessionID(), world.chat.selectedChatSessionID());

    // The last one: a new "Main setup" with a new id, developer sessions untouched.
    world.chat.deleteSelectedChatSession();
    // Read after the second deletion, when only Discussion 2 is left, so this is the id that the
    // replacement must not reuse.
    const QString lastID = world.chat.activeChatSessionID();
    world.chat.setChatInput(QStringLiteral("kept"));
    world.chat.deleteSelectedChatSession();
    ASSERT_EQ(world.chat.normalChatSessions().size(), 1);
    const ChatSession fresh = world.chat.normalChatSessions().first();
    EXPECT_EQ(fresh.title, QStringLiteral("Main setup"));
    EXPECT_NE(fresh.id, lastID);
    EXPECT_EQ(world.chat.selectedChatSessionID(), fresh.id);
    // Replacing the last discussion leaves unsent text alone, unlike selecting one, which cleared
    // it above.
    EXPECT_EQ(world.chat.chatInput(), QStringLiteral("kept"));
    ASSERT_EQ(world.chat.chatSessions().size(), 2);
    // The replacement stands behind the developer session in stored order, so code must not take
    // the first stored session for a normal one.
    EXPECT_EQ(world.chat.chatSessions().first().id, developer.id);
    EXPECT_EQ(titles(restored(world.chat)->chat()->normalChatSessions()), QStringList{QStringLiteral("Main setup")});
}

TEST_F(ChatSessionsState, AutomaticTitle)
{
    // Has the form of a provider key and a long run of one letter, so any part of it that leaks
    // into a title is easy to find.
    const QString key = QStringLiteral("sk-or-v1-") + QString(40, QLatin1Char('a'));
    // The messages of a row are applied in order and the expected title is the one after the last.
    // "Is the gateway up?" survives "Thanks" because it no longer looks like a default title,
    // whereas "Discussion of plans" still does and gives way to "Next".
    const struct
    {
        const char *what;
        QString title;
        QStringList messages;
        QString expected;
    } cases[] = {
        {"a short question, then no more", QStringLiteral("Discussion 3"),
         {QStringLiteral("Is the gateway up?"), QStringLiteral("Thanks")}, QStringLiteral("Is the gateway up?")},
        {"a title beginning with Discussion is replaced again", QStringLiteral("New discussion"),
         {QStringLiteral("Discussion of plans"), QStringLiteral("Next")}, QStringLiteral("Next")},
        {"an image alone", QStringLiteral("Main setup"), {QStringLiteral("Image attached")}, QStringLiteral("Image attached")},
        {"the redacted key, never the key", QStringLiteral("Discussion 1"), {SecretRedactor::redactConfigText(key)},
         ChatTextRules::automaticTitle(SecretRedactor::redactConfigText(key))},
        {"a user's own title stays", QStringLiteral("Budget"), {QStringLiteral("Hello")}, QStringLiteral("Budget")},
    };
    for (const auto &example : cases) {
        // A new world for each row keeps the title and subtitle of one example out of the next.
        ChatWorld world;
        // Local mode decides the subtitle that renaming writes, which is checked below as "Local
        // LLM".
        world.models().setInferenceMode(ModelsController::InferenceMode::Local);
        world.chat.updateSelectedChatSession([&example](ChatSession &changed) { changed.title = example.title; });
        // Remembered before any message arrives, to prove that a discussion with the user's own
        // title keeps its subtitle as well.
        const QString subtitle = world.chat.selectedChatSession()->subtitle;
        for (const QString &message : example.messages)
            world.chat.renameSelectedChatSession(message);
        const ChatSession titled = *world.chat.selectedChatSession();
        EXPECT_EQ(titled.title, example.expected) << example.what;
        // Eight letters of the key in a row would already count as a leak.
        EXPECT_FALSE(titled.title.contains(QLatin1String("aaaaaaaa"))) << example.what;
        EXPECT_EQ(titled.subtitle, example.title == QLatin1String("Budget") ? subtitle : QStringLiteral("Local LLM")) << example.what;
        EXPECT_EQ(restored(world.chat)->chat()->selectedChatSession()->title, example.expected) << example.what;
    }
}

TEST_F(ChatSessionsState, ProjectsNumberingAndEditing)
{
    ChatWorld world;
    world.chat.newChatProject();
    world.chat.newChatProject();
    world.chat.newChatProject();
    const ChatProject third = world.chat.chatProjects().last();
    // The number is the count of projects plus one.
    EXPECT_EQ(third.title, QStringLiteral("Project 3"));
    EXPECT_TRUE(world.chat.expandedChatProjectIDs().contains(third.id));
    EXPECT_EQ(world.chat.editingChatProjectID(), third.id);
    EXPECT_EQ(world.chat.editingChatProjectTitle(), QStringLiteral("Project 3"));
    // Presence is checked apart from emptiness, because value() returns an empty list for a
    // missing key too.
    EXPECT_TRUE(world.chat.chatProjectMemories().contains(third.id));
    EXPECT_TRUE(world.chat.chatProjectMemories().value(third.id).isEmpty());

    // Deleting Project 2 and creating another gives a second Project 3.
    world.chat.setChatProjectDeleteCandidateID(world.chat.chatProjects().at(1).id);
    // Deletion takes two steps: the candidate is marked first and this call removes it. Two
    // projects remain, so the next one is numbered 2 + 1 = 3 although a Project 3 exists. Titles
    // are therefore not unique, and code must go by id.
    world.chat.deletePendingChatProject();
    world.chat.newChatProject();
    QStringList projectTitles;
    for (const ChatProject &project : world.chat.chatProjects())
        projectTitles.append(project.title);
    EXPECT_EQ(projectTitles, (QStringList{QStringLiteral("Project 1"), QStringLiteral("Project 3"), QStringLiteral("Project 3")}));

    // The rows build on each other, since all of them edit the first project: the blank title in
    // the last row must leave the Garden of the row before, and its brief "lost" must not be
    // stored either.
    const struct
    {
        const char *what;
        QString title, brief;
        QString expectedTitle, expectedBrief;
    } edits[] = {
        {"50 characters keep 40, 2,000 keep 1,200", QString(50, QLatin1Char('t')), QString(2000, QLatin1Char('b')),
         QString(40, QLatin1Char('t')), QString(1200, QLatin1Char('b'))},
        {"trimmed, an empty brief allowed", QStringLiteral("  Garden \n"), QStringLiteral("  "), QStringLiteral("Garden"), QString()},
        {"a blank title discards the edit", QStringLiteral(" \n "), QStringLiteral("lost"), QStringLiteral("Garden"), QString()},
    };
    for (const auto &edit : edits) {
        // Begun anew for each row, because committing closes the editor, even when the edit is
        // discarded.
        world.chat.beginEditingChatProject(world.chat.chatProjects().first());
        world.chat.setEditingChatProjectTitle(edit.title);
        world.chat.setEditingChatProjectBrief(edit.brief);
        world.chat.commitEditingChatProject();
        EXPECT_EQ(world.chat.chatProjects().first().title, edit.expectedTitle) << edit.what;
        EXPECT_EQ(world.chat.chatProjects().first().brief, edit.expectedBrief) << edit.what;
        EXPECT_EQ(world.chat.editingChatProjectID(), QString()) << edit.what;
        EXPECT_EQ(world.chat.editingChatProjectTitle(), QString()) << edit.what;
    }
    EXPECT_EQ(restored(world.chat)->chat()->chatProjects().first().title, QStringLiteral("Garden"));

    // An empty optional means that the field stays as it is. The icon and the colour are set in
    // separate calls, and both must be there at the end.
    world.chat.updateChatProjectStyle(third.id, QStringLiteral("star"), std::nullopt);
    world.chat.updateChatProjectStyle(third.id, std::nullopt, QStringLiteral("teal"));
    // An unknown id must change nothing and must not create a project.
    world.chat.updateChatProjectStyle(QStringLiteral("nobody"), QStringLiteral("x"), QStringLiteral("y"));
    // Index 1 is the original third project: it moved up when Project 2 was deleted, and the newer
    // Project 3 follows it.
    EXPECT_EQ(restored(world.chat)->chat()->chatProjects().at(1).icon, QStringLiteral("star"));
    EXPECT_EQ(restored(world.chat)->chat()->chatProjects().at(1).colorName, QStringLiteral("teal"));

    // The project has been open since it was created, so the first toggle closes it and the second
    // opens it again.
    world.chat.toggleChatProject(third);
    EXPECT_FALSE(world.chat.expandedChatProjectIDs().contains(third.id));
    world.chat.toggleChatProject(third);
    EXPECT_TRUE(world.chat.expandedChatProjectIDs().contains(third.id));
}

TEST_F(ChatSessionsState, FilingListsAndDeletingAProject)
{
    ChatWorld world;
    world.chat.newChatProject();
    const ChatProject project = world.chat.chatProjects().first();
    // An id that belongs to no project, as a discussion might still carry after its project has
    // gone.
    const QString stale = QStringLiteral("quillmere-chat-project-gone");
    // Equal times keep their stored order; a stale project id counts as unfiled.
    world.chat.setChatSessions({session(QStringLiteral("a"), 100), session(QStringLiteral("b"), 300), session(QStringLiteral("c"), 100),
                                session(QStringLiteral("d"), 200, project.id), session(QStringLiteral("e"), 200, project.id),
                                session(QStringLiteral("f"), 500, stale), ChatSession::developerFresh()});
    // The developer session is given the project's id in a second step, to show that even a filed
    // one stays out of the project's list.
    world.chat.setChatSessions([&] {
        QList<ChatSession> sessions = world.chat.chatSessions();
        sessions.last().projectID = project.id; // developer sessions never show in the sidebar
        return sessions;
    }());
    // Newest first: f at 500, b at 300, then a and c, both at 100 and in the order they were
    // stored.
    EXPECT_EQ(titles(world.chat.unfiledChatSessions()),
              (QStringList{QStringLiteral("f"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(titles(world.chat.chatSessions(project)), (QStringList{QStringLiteral("d"), QStringLiteral("e")}));

    // Moving in puts it on top and opens the project; an unknown project gets a memory entry.
    world.chat.toggleChatProject(project);
    world.chat.moveChatSession(world.chat.chatSessions().at(2).id, project.id);
    // c was last changed at 100 and d and e at 200, so sorting by the old times would have put c
    // at the bottom.
    EXPECT_EQ(titles(world.chat.chatSessions(project)), (QStringList{QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}));
    EXPECT_TRUE(world.chat.expandedChatProjectIDs().contains(project.id));
    world.chat.moveChatSession(world.chat.chatSessions().at(0).id, QStringLiteral("quillmere-chat-project-new"));
    EXPECT_TRUE(world.chat.chatProjectMemories().contains(QStringLiteral("quillmere-chat-project-new")));
    // a now carries the id of a project that is not in the list, so it still shows as unfiled,
    // above f with its time of 500.
    EXPECT_EQ(world.chat.unfiledChatSessions().first().title, QStringLiteral("a"));
    // b was unfiled already, yet the move still brings it to the top.
    world.chat.moveChatSession(world.chat.chatSessions().at(1).id, std::nullopt);
    EXPECT_EQ(world.chat.unfiledChatSessions().first().title, QStringLiteral("b"));
    const QList<ChatSession> before = world.chat.chatSessions();
    world.chat.moveChatSession(QStringLiteral("no-such-session"), project.id);
    // Moving an unknown session must neither add one nor reorder the list.
    EXPECT_EQ(titles(world.chat.chatSessions()), titles(before));

    // Deleting the project being edited: its discussions stay, unfiled on top; notes and editor go.
    ChatController::ProjectMemories memories = world.chat.chatProjectMemories();
    // A note is stored first, so that its removal together with the project can be seen.
    memories.insert(project.id, {QStringLiteral("note")});
    world.chat.setChatProjectMemories(memories);
    // The editor is opened on the project about to be deleted; left open, it would point to a
    // project that no longer exists.
    world.chat.beginEditingChatProject(project);
    world.chat.setChatProjectDeleteCandidateID(project.id);
    world.chat.setChatProjectDeleteCandidateTitle(project.title);
    world.chat.deletePendingChatProject();
    EXPECT_TRUE(world.chat.chatProjects().isEmpty());
    // The three freed discussions are sorted by title before comparing: being on top is required,
    // their order among themselves is not.
    QStringList topThree = titles(world.chat.unfiledChatSessions()).first(3);
    std::sort(topThree.begin(), topThree.end());
    EXPECT_EQ(topThree, (QStringList{QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}));
    // The developer session loses the project id as well, although the sidebar never showed it
    // there.
    EXPECT_FALSE(world.chat.chatSessions().last().projectID);
    EXPECT_FALSE(world.chat.chatProjectMemories().contains(project.id));
    EXPECT_FALSE(world.chat.expandedChatProjectIDs().contains(project.id));
    EXPECT_EQ(world.chat.editingChatProjectID(), QString());
    EXPECT_EQ(world.chat.chatProjectDeleteCandidateID(), QString());
    EXPECT_EQ(world.chat.chatProjectDeleteCandidateTitle(), QString());
    // Kept in a variable because two checks read the same restored application: neither the
    // project nor its notes may come back after a restart.
    const std::unique_ptr<InstallerViewModel> again = restored(world.chat);
    EXPECT_TRUE(again->chat()->chatProjects().isEmpty());
    EXPECT_FALSE(again->chat()->chatProjectMemories().contains(project.id));
}

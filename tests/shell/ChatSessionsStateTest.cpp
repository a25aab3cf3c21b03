// Discussions and projects: creating, titling, deleting, filing and the sidebar's lists, each
// change checked again in a state object restored from what was stored.
#include "StateObjectFixture.h"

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

// A session with a chosen time, because the sidebar lists sort on it; without a project id it is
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
    // A state object restored from what the first one stored (its writes done, as at quit).
    std::unique_ptr<InstallerViewModel> restored(InstallerViewModel &first)
    {
        // The store must be complete before the second object reads it. The first object stays
        // alive, so a test can go on using it afterwards.
        first.flushChatStore();
        return makeState();
    }
};

TEST_F(ChatSessionsState, NewSelectAndDelete)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    const ChatSession developer = ChatSession::developerFresh();
    // The developer session is in the stored list but not among the normal ones, and the numbering
    // ignores it: with Main setup as the only normal session, the next is Discussion 2.
    state->setChatSessions(state->chatSessions() + QList<ChatSession>{developer});
    state->newChatSession();
    EXPECT_EQ(titles(state->normalChatSessions()), (QStringList{QStringLiteral("Discussion 2"), QStringLiteral("Main setup")}));
    state->newChatSession();
    EXPECT_EQ(state->chatSessions().first().title, QStringLiteral("Discussion 3"));
    EXPECT_EQ(state->activeChatSessionID(), state->chatSessions().first().id);

    // Selecting drops unsent text, also for the same discussion, and keeps an attached image.
    state->setChatInput(QStringLiteral("unsent"));
    state->setChatImagePath(QStringLiteral("/tmp/a.png"));
    state->setChatStatus(QStringLiteral("Error"));
    // Stored order is now Discussion 3, Discussion 2, Main setup and the developer session, so the
    // last normal one is Main setup.
    const ChatSession mainSetup = state->normalChatSessions().last();
    state->selectChatSession(mainSetup);
    EXPECT_EQ(state->chatInput(), QString());
    EXPECT_EQ(state->chatImagePath(), QStringLiteral("/tmp/a.png"));
    EXPECT_EQ(state->chatStatus(), QStringLiteral("Ready"));

    // One of three: the first left in stored order is selected, not the sidebar's neighbour.
    state->deleteSelectedChatSession();
    EXPECT_EQ(titles(state->normalChatSessions()), (QStringList{QStringLiteral("Discussion 3"), QStringLiteral("Discussion 2")}));
    EXPECT_EQ(state->selectedChatSessionID(), state->normalChatSessions().first().id);
    EXPECT_EQ(restored(*state)->selectedChatSessionID(), state->selectedChatSessionID());

    // The last one: a new "Main setup" with a new id, developer sessions untouched.
    state->deleteSelectedChatSession();
    // Deleting Discussion 3 has left Discussion 2 as the only normal session, so this is the id
    // that the replacement must not reuse.
    const QString lastID = state->activeChatSessionID();
    state->setChatInput(QStringLiteral("kept"));
    state->deleteSelectedChatSession();
    ASSERT_EQ(state->normalChatSessions().size(), 1);
    const ChatSession fresh = state->normalChatSessions().first();
    EXPECT_EQ(fresh.title, QStringLiteral("Main setup"));
    EXPECT_NE(fresh.id, lastID);
    EXPECT_EQ(state->selectedChatSessionID(), fresh.id);
    EXPECT_EQ(state->chatInput(), QStringLiteral("kept"));
    ASSERT_EQ(state->chatSessions().size(), 2);
    // The developer session is first, so the replacement was put after it, whereas newChatSession
    // puts a session at the front.
    EXPECT_EQ(state->chatSessions().first().id, developer.id);
    EXPECT_EQ(titles(restored(*state)->normalChatSessions()), QStringList{QStringLiteral("Main setup")});
}

TEST_F(ChatSessionsState, AutomaticTitle)
{
    const QString key = QStringLiteral("sk-or-v1-") + QString(40, QLatin1Char('a'));
    // Each row gives a starting title, the messages in order and the final title. In the first
    // row, Discussion 3 becomes the question, which no longer looks automatic, so Thanks changes
    // nothing. In the second, New discussion becomes Discussion of plans, which still counts as
    // automatic because of its first word, so Next replaces it.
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
        std::unique_ptr<InstallerViewModel> state = makeState();
        state->models()->setInferenceMode(InstallerViewModel::InferenceMode::Local);
        // All rows share the fixture's storage, so a new state can load what the previous row
        // saved. Setting the title here gives each row its own starting point.
        state->updateSelectedChatSession([&example](ChatSession &changed) { changed.title = example.title; });
        const QString subtitle = state->selectedChatSession()->subtitle;
        for (const QString &message : example.messages)
            state->renameSelectedChatSession(message);
        const ChatSession titled = *state->selectedChatSession();
        EXPECT_EQ(titled.title, example.expected) << example.what;
        EXPECT_FALSE(titled.title.contains(QLatin1String("aaaaaaaa"))) << example.what;
        // Subtitle and title change together: an automatic title also records the mode set above,
        // while a user's own title leaves both as they were.
        EXPECT_EQ(titled.subtitle, example.title == QLatin1String("Budget") ? subtitle : QStringLiteral("Local LLM")) << example.what;
        EXPECT_EQ(restored(*state)->selectedChatSession()->title, example.expected) << example.what;
    }
}

TEST_F(ChatSessionsState, ProjectsNumberingAndEditing)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->newChatProject();
    state->newChatProject();
    state->newChatProject();
    const ChatProject third = state->chatProjects().last();
    EXPECT_EQ(third.title, QStringLiteral("Project 3"));
    EXPECT_TRUE(state->expandedChatProjectIDs().contains(third.id));
    EXPECT_EQ(state->editingChatProjectID(), third.id);
    EXPECT_EQ(state->editingChatProjectTitle(), QStringLiteral("Project 3"));
    // value() also returns an empty list for a missing key, so contains is what proves that a new
    // project gets its entry.
    EXPECT_TRUE(state->chatProjectMemories().contains(third.id));
    EXPECT_TRUE(state->chatProjectMemories().value(third.id).isEmpty());

    // Deleting Project 2 and creating another gives a second Project 3.
    state->setChatProjectDeleteCandidateID(state->chatProjects().at(1).id);
    state->deletePendingChatProject();
    state->newChatProject();
    QStringList projectTitles;
    for (const ChatProject &project : state->chatProjects())
        projectTitles.append(project.title);
    // The number is the project count plus one, so two remaining projects give 3 again. Titles are
    // therefore not unique, and projects have to be told apart by id.
    EXPECT_EQ(projectTitles, (QStringList{QStringLiteral("Project 1"), QStringLiteral("Project 3"), QStringLiteral("Project 3")}));

    // The rows run in order on the same project. The last one expects Garden because the row
    // before it saved that title, so the order matters.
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
        state->beginEditingChatProject(state->chatProjects().first());
        state->setEditingChatProjectTitle(edit.title);
        state->setEditingChatProjectBrief(edit.brief);
        state->commitEditingChatProject();
        EXPECT_EQ(state->chatProjects().first().title, edit.expectedTitle) << edit.what;
        EXPECT_EQ(state->chatProjects().first().brief, edit.expectedBrief) << edit.what;
        EXPECT_EQ(state->editingChatProjectID(), QString()) << edit.what;
        EXPECT_EQ(state->editingChatProjectTitle(), QString()) << edit.what;
    }
    EXPECT_EQ(restored(*state)->chatProjects().first().title, QStringLiteral("Garden"));

    // nullopt means leave as is: the second call sets only the colour, and the star from the first
    // one survives. The third call has an unknown id and must not disturb either value.
    state->updateChatProjectStyle(third.id, QStringLiteral("star"), std::nullopt);
    state->updateChatProjectStyle(third.id, std::nullopt, QStringLiteral("teal"));
    state->updateChatProjectStyle(QStringLiteral("nobody"), QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(restored(*state)->chatProjects().at(1).icon, QStringLiteral("star"));
    EXPECT_EQ(restored(*state)->chatProjects().at(1).colorName, QStringLiteral("teal"));

    state->toggleChatProject(third);
    EXPECT_FALSE(state->expandedChatProjectIDs().contains(third.id));
    state->toggleChatProject(third);
    EXPECT_TRUE(state->expandedChatProjectIDs().contains(third.id));
}

TEST_F(ChatSessionsState, FilingListsAndDeletingAProject)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->newChatProject();
    const ChatProject project = state->chatProjects().first();
    const QString stale = QStringLiteral("quillmere-chat-project-gone");
    // Equal times keep their stored order; a stale project id counts as unfiled.
    state->setChatSessions({session(QStringLiteral("a"), 100), session(QStringLiteral("b"), 300), session(QStringLiteral("c"), 100),
                            session(QStringLiteral("d"), 200, project.id), session(QStringLiteral("e"), 200, project.id),
                            session(QStringLiteral("f"), 500, stale), ChatSession::developerFresh()});
    // The developer session is last in the list and is filed into the project on a copy, which is
    // then written back whole; the project's list must still show only d and e.
    state->setChatSessions([&] {
        QList<ChatSession> sessions = state->chatSessions();
        sessions.last().projectID = project.id; // developer sessions never show in the sidebar
        return sessions;
    }());
    EXPECT_EQ(titles(state->unfiledChatSessions()),
              (QStringList{QStringLiteral("f"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(titles(state->chatSessions(project)), (QStringList{QStringLiteral("d"), QStringLiteral("e")}));

    // Moving in puts it on top and opens the project; an unknown project gets a memory entry.
    state->toggleChatProject(project);
    // Index 2 is c. Its time of 100 was older than the 200 of d and e, so its place on top shows
    // that a move counts as fresh activity.
    state->moveChatSession(state->chatSessions().at(2).id, project.id);
    EXPECT_EQ(titles(state->chatSessions(project)), (QStringList{QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}));
    EXPECT_TRUE(state->expandedChatProjectIDs().contains(project.id));
    // Index 0 is a. No project has this id, so the session still counts as unfiled, yet it rises
    // to the top, ahead of f at 500.
    state->moveChatSession(state->chatSessions().at(0).id, QStringLiteral("quillmere-chat-project-new"));
    EXPECT_TRUE(state->chatProjectMemories().contains(QStringLiteral("quillmere-chat-project-new")));
    EXPECT_EQ(state->unfiledChatSessions().first().title, QStringLiteral("a"));
    state->moveChatSession(state->chatSessions().at(1).id, std::nullopt);
    EXPECT_EQ(state->unfiledChatSessions().first().title, QStringLiteral("b"));
    const QList<ChatSession> before = state->chatSessions();
    state->moveChatSession(QStringLiteral("no-such-session"), project.id);
    EXPECT_EQ(titles(state->chatSessions()), titles(before));

    // Deleting the project being edited: its discussions stay, unfiled on top; notes and editor go.
    InstallerViewModel::ProjectMemories memories = state->chatProjectMemories();
    memories.insert(project.id, {QStringLiteral("note")});
    state->setChatProjectMemories(memories);
    state->beginEditingChatProject(project);
    state->setChatProjectDeleteCandidateID(project.id);
    state->setChatProjectDeleteCandidateTitle(project.title);
    state->deletePendingChatProject();
    EXPECT_TRUE(state->chatProjects().isEmpty());
    QStringList topThree = titles(state->unfiledChatSessions()).first(3);
    // Only membership of the top three is checked; the order among the freed sessions is left
    // open, so they are sorted before comparing.
    std::sort(topThree.begin(), topThree.end());
    EXPECT_EQ(topThree, (QStringList{QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}));
    // This is the developer session, filed above, so deletion also clears the project id of a
    // session that the sidebar does not show.
    EXPECT_FALSE(state->chatSessions().last().projectID);
    EXPECT_FALSE(state->chatProjectMemories().contains(project.id));
    EXPECT_FALSE(state->expandedChatProjectIDs().contains(project.id));
    EXPECT_EQ(state->editingChatProjectID(), QString());
    EXPECT_EQ(state->chatProjectDeleteCandidateID(), QString());
    EXPECT_EQ(state->chatProjectDeleteCandidateTitle(), QString());
    const std::unique_ptr<InstallerViewModel> again = restored(*state);
    EXPECT_TRUE(again->chatProjects().isEmpty());
    EXPECT_FALSE(again->chatProjectMemories().contains(project.id));
}

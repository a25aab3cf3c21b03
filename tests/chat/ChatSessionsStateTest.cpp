// Discussions and projects: creating, titling, deleting, filing and the sidebar's lists, each
// change checked again in a state object restored from what was stored.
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
        first.chat()->flushChatStore();
        return makeState();
    }
};

TEST_F(ChatSessionsState, NewSelectAndDelete)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    const ChatSession developer = ChatSession::developerFresh();
    state->chat()->setChatSessions(state->chat()->chatSessions() + QList<ChatSession>{developer});
    state->chat()->newChatSession();
    EXPECT_EQ(titles(state->chat()->normalChatSessions()), (QStringList{QStringLiteral("Discussion 2"), QStringLiteral("Main setup")}));
    state->chat()->newChatSession();
    EXPECT_EQ(state->chat()->chatSessions().first().title, QStringLiteral("Discussion 3"));
    EXPECT_EQ(state->chat()->activeChatSessionID(), state->chat()->chatSessions().first().id);

    // Selecting drops unsent text, also for the same discussion, and keeps an attached image.
    state->chat()->setChatInput(QStringLiteral("unsent"));
    state->chat()->setChatImagePath(QStringLiteral("/tmp/a.png"));
    state->chat()->setChatStatus(QStringLiteral("Error"));
    const ChatSession mainSetup = state->chat()->normalChatSessions().last();
    state->chat()->selectChatSession(mainSetup);
    EXPECT_EQ(state->chat()->chatInput(), QString());
    EXPECT_EQ(state->chat()->chatImagePath(), QStringLiteral("/tmp/a.png"));
    EXPECT_EQ(state->chat()->chatStatus(), QStringLiteral("Ready"));

    // One of three: the first left in stored order is selected, not the sidebar's neighbour.
    state->chat()->deleteSelectedChatSession();
    EXPECT_EQ(titles(state->chat()->normalChatSessions()), (QStringList{QStringLiteral("Discussion 3"), QStringLiteral("Discussion 2")}));
    EXPECT_EQ(state->chat()->selectedChatSessionID(), state->chat()->normalChatSessions().first().id);
    EXPECT_EQ(restored(*state)->chat()->selectedChatSessionID(), state->chat()->selectedChatSessionID());

    // The last one: a new "Main setup" with a new id, developer sessions untouched.
    state->chat()->deleteSelectedChatSession();
    const QString lastID = state->chat()->activeChatSessionID();
    state->chat()->setChatInput(QStringLiteral("kept"));
    state->chat()->deleteSelectedChatSession();
    ASSERT_EQ(state->chat()->normalChatSessions().size(), 1);
    const ChatSession fresh = state->chat()->normalChatSessions().first();
    EXPECT_EQ(fresh.title, QStringLiteral("Main setup"));
    EXPECT_NE(fresh.id, lastID);
    EXPECT_EQ(state->chat()->selectedChatSessionID(), fresh.id);
    EXPECT_EQ(state->chat()->chatInput(), QStringLiteral("kept"));
    ASSERT_EQ(state->chat()->chatSessions().size(), 2);
    EXPECT_EQ(state->chat()->chatSessions().first().id, developer.id);
    EXPECT_EQ(titles(restored(*state)->chat()->normalChatSessions()), QStringList{QStringLiteral("Main setup")});
}

TEST_F(ChatSessionsState, AutomaticTitle)
{
    const QString key = QStringLiteral("sk-or-v1-") + QString(40, QLatin1Char('a'));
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
        state->chat()->updateSelectedChatSession([&example](ChatSession &changed) { changed.title = example.title; });
        const QString subtitle = state->chat()->selectedChatSession()->subtitle;
        for (const QString &message : example.messages)
            state->chat()->renameSelectedChatSession(message);
        const ChatSession titled = *state->chat()->selectedChatSession();
        EXPECT_EQ(titled.title, example.expected) << example.what;
        EXPECT_FALSE(titled.title.contains(QLatin1String("aaaaaaaa"))) << example.what;
        EXPECT_EQ(titled.subtitle, example.title == QLatin1String("Budget") ? subtitle : QStringLiteral("Local LLM")) << example.what;
        EXPECT_EQ(restored(*state)->chat()->selectedChatSession()->title, example.expected) << example.what;
    }
}

TEST_F(ChatSessionsState, ProjectsNumberingAndEditing)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->chat()->newChatProject();
    state->chat()->newChatProject();
    state->chat()->newChatProject();
    const ChatProject third = state->chat()->chatProjects().last();
    EXPECT_EQ(third.title, QStringLiteral("Project 3"));
    EXPECT_TRUE(state->chat()->expandedChatProjectIDs().contains(third.id));
    EXPECT_EQ(state->chat()->editingChatProjectID(), third.id);
    EXPECT_EQ(state->chat()->editingChatProjectTitle(), QStringLiteral("Project 3"));
    EXPECT_TRUE(state->chat()->chatProjectMemories().contains(third.id));
    EXPECT_TRUE(state->chat()->chatProjectMemories().value(third.id).isEmpty());

    // Deleting Project 2 and creating another gives a second Project 3.
    state->chat()->setChatProjectDeleteCandidateID(state->chat()->chatProjects().at(1).id);
    state->chat()->deletePendingChatProject();
    state->chat()->newChatProject();
    QStringList projectTitles;
    for (const ChatProject &project : state->chat()->chatProjects())
        projectTitles.append(project.title);
    EXPECT_EQ(projectTitles, (QStringList{QStringLiteral("Project 1"), QStringLiteral("Project 3"), QStringLiteral("Project 3")}));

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
        state->chat()->beginEditingChatProject(state->chat()->chatProjects().first());
        state->chat()->setEditingChatProjectTitle(edit.title);
        state->chat()->setEditingChatProjectBrief(edit.brief);
        state->chat()->commitEditingChatProject();
        EXPECT_EQ(state->chat()->chatProjects().first().title, edit.expectedTitle) << edit.what;
        EXPECT_EQ(state->chat()->chatProjects().first().brief, edit.expectedBrief) << edit.what;
        EXPECT_EQ(state->chat()->editingChatProjectID(), QString()) << edit.what;
        EXPECT_EQ(state->chat()->editingChatProjectTitle(), QString()) << edit.what;
    }
    EXPECT_EQ(restored(*state)->chat()->chatProjects().first().title, QStringLiteral("Garden"));

    state->chat()->updateChatProjectStyle(third.id, QStringLiteral("star"), std::nullopt);
    state->chat()->updateChatProjectStyle(third.id, std::nullopt, QStringLiteral("teal"));
    state->chat()->updateChatProjectStyle(QStringLiteral("nobody"), QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(restored(*state)->chat()->chatProjects().at(1).icon, QStringLiteral("star"));
    EXPECT_EQ(restored(*state)->chat()->chatProjects().at(1).colorName, QStringLiteral("teal"));

    state->chat()->toggleChatProject(third);
    EXPECT_FALSE(state->chat()->expandedChatProjectIDs().contains(third.id));
    state->chat()->toggleChatProject(third);
    EXPECT_TRUE(state->chat()->expandedChatProjectIDs().contains(third.id));
}

TEST_F(ChatSessionsState, FilingListsAndDeletingAProject)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->chat()->newChatProject();
    const ChatProject project = state->chat()->chatProjects().first();
    const QString stale = QStringLiteral("quillmere-chat-project-gone");
    // Equal times keep their stored order; a stale project id counts as unfiled.
    state->chat()->setChatSessions({session(QStringLiteral("a"), 100), session(QStringLiteral("b"), 300), session(QStringLiteral("c"), 100),
                            session(QStringLiteral("d"), 200, project.id), session(QStringLiteral("e"), 200, project.id),
                            session(QStringLiteral("f"), 500, stale), ChatSession::developerFresh()});
    state->chat()->setChatSessions([&] {
        QList<ChatSession> sessions = state->chat()->chatSessions();
        sessions.last().projectID = project.id; // developer sessions never show in the sidebar
        return sessions;
    }());
    EXPECT_EQ(titles(state->chat()->unfiledChatSessions()),
              (QStringList{QStringLiteral("f"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(titles(state->chat()->chatSessions(project)), (QStringList{QStringLiteral("d"), QStringLiteral("e")}));

    // Moving in puts it on top and opens the project; an unknown project gets a memory entry.
    state->chat()->toggleChatProject(project);
    state->chat()->moveChatSession(state->chat()->chatSessions().at(2).id, project.id);
    EXPECT_EQ(titles(state->chat()->chatSessions(project)), (QStringList{QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}));
    EXPECT_TRUE(state->chat()->expandedChatProjectIDs().contains(project.id));
    state->chat()->moveChatSession(state->chat()->chatSessions().at(0).id, QStringLiteral("quillmere-chat-project-new"));
    EXPECT_TRUE(state->chat()->chatProjectMemories().contains(QStringLiteral("quillmere-chat-project-new")));
    EXPECT_EQ(state->chat()->unfiledChatSessions().first().title, QStringLiteral("a"));
    state->chat()->moveChatSession(state->chat()->chatSessions().at(1).id, std::nullopt);
    EXPECT_EQ(state->chat()->unfiledChatSessions().first().title, QStringLiteral("b"));
    const QList<ChatSession> before = state->chat()->chatSessions();
    state->chat()->moveChatSession(QStringLiteral("no-such-session"), project.id);
    EXPECT_EQ(titles(state->chat()->chatSessions()), titles(before));

    // Deleting the project being edited: its discussions stay, unfiled on top; notes and editor go.
    ChatController::ProjectMemories memories = state->chat()->chatProjectMemories();
    memories.insert(project.id, {QStringLiteral("note")});
    state->chat()->setChatProjectMemories(memories);
    state->chat()->beginEditingChatProject(project);
    state->chat()->setChatProjectDeleteCandidateID(project.id);
    state->chat()->setChatProjectDeleteCandidateTitle(project.title);
    state->chat()->deletePendingChatProject();
    EXPECT_TRUE(state->chat()->chatProjects().isEmpty());
    QStringList topThree = titles(state->chat()->unfiledChatSessions()).first(3);
    std::sort(topThree.begin(), topThree.end());
    EXPECT_EQ(topThree, (QStringList{QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}));
    EXPECT_FALSE(state->chat()->chatSessions().last().projectID);
    EXPECT_FALSE(state->chat()->chatProjectMemories().contains(project.id));
    EXPECT_FALSE(state->chat()->expandedChatProjectIDs().contains(project.id));
    EXPECT_EQ(state->chat()->editingChatProjectID(), QString());
    EXPECT_EQ(state->chat()->chatProjectDeleteCandidateID(), QString());
    EXPECT_EQ(state->chat()->chatProjectDeleteCandidateTitle(), QString());
    const std::unique_ptr<InstallerViewModel> again = restored(*state);
    EXPECT_TRUE(again->chat()->chatProjects().isEmpty());
    EXPECT_FALSE(again->chat()->chatProjectMemories().contains(project.id));
}

#pragma once

#include "chat/ChatProject.h"
#include "chat/ChatSession.h"
#include "platform/Preferences.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <optional>

// The conversation store: sessions, the selected session, projects, project memories and saved
// notes, each written at every change (the sessions one by one) and read back once at start. Runs on the thread that
// owns the conversation state (the main thread).
//
// A restore reads element by element: a session, message, project or note that cannot be read is
// left out and the rest kept, and the stored bytes are copied aside first (StoredData), so the next
// write cannot lose them.
class ChatStore
{
public:
    ChatStore() = delete;

    static const platform::PreferenceKey<QByteArray> sessionsKey;
    static const platform::PreferenceKey<QString> selectedSessionKey;
    static const platform::PreferenceKey<QByteArray> projectsKey;
    static const platform::PreferenceKey<QByteArray> projectMemoriesKey;
    static const platform::PreferenceKey<QByteArray> savedNotesKey;

    // Each session a part of the stored list: where records are in a database, a session equal to its
    // namesake in `written` (the list as this caller last wrote it) is not coded or written again.
    static void persistChatSessions(platform::Preferences &preferences, const QList<ChatSession> &sessions,
                                    const QList<ChatSession> &written = {});
    static void persistSelectedChatSession(platform::Preferences &preferences, const QString &sessionID);
    static void persistChatProjects(platform::Preferences &preferences, const QList<ChatProject> &projects);
    static void persistChatProjectMemories(platform::Preferences &preferences,
                                           const QMap<QString, QStringList> &memories);
    static void persistChatSavedNotes(platform::Preferences &preferences, const QStringList &notes);

    struct RestoredSessions
    {
        QList<ChatSession> sessions;
        QString selectedSessionID; // already stored
    };
    // The sessions to show, given the ones the state holds before the restore (its one fresh "Main
    // setup"): the stored ones, developer sessions cleared of the continuation prompt, newest first;
    // a new "Main setup" appended when no normal session is left; the selection restored or moved to
    // the first normal session. Writes the list back when reading it changed anything (a default
    // filled in, an unknown key or a damaged element dropped, a message masked, the order), and the
    // selection always. The state restores projects and
    // memories just before.
    static RestoredSessions restoreChatSessions(platform::Preferences &preferences, QList<ChatSession> sessions);

    // Each none when nothing readable is stored (the state keeps its value); otherwise the value,
    // already written back. Projects come oldest first.
    static std::optional<QList<ChatProject>> restoreChatProjects(platform::Preferences &preferences);
    static std::optional<QMap<QString, QStringList>> restoreChatProjectMemories(platform::Preferences &preferences);
    static std::optional<QStringList> restoreChatSavedNotes(platform::Preferences &preferences);

    // The developer sessions without the user messages that only repeat the continuation prompt;
    // whether any was there.
    static bool removeContinuationPrompts(QList<ChatSession> &sessions);
};
